// The statistics block written into the log after a search and after a test suite: the
// counters of the search with their ratios, then the counters of the features that ran.
#include "board/position.h"
#include "engine/engine.h"
#include "search/output.h"
#include "search/searcher.h"
#include "tablebases/tablebaseaccess.h"

using searchoutput::percentage;

void SearchStats::printStatistics(Position& pos, int kind) {
  (void)pos;  // the block describes the counters alone
  if (kind != 0) return;
  using ul = unsigned long;

  logMessage(engine, "Nodes: %lu Qnodes: %lu (%3.3f%%) Ordering efficiency: %3.3f%%\n", ul(nodes),
             ul(qNodes), percentage(qNodes, nodes), percentage(firstMoveFailHighs, failHighs));
  logMessage(engine, "Transposition Hash: (S/P/H): %lu/%lu/%lu (%3.3f%%)\n", ul(ttStores),
             ul(ttProbes), ul(ttHits), percentage(ttHits, ttProbes));
  logMessage(engine, "Pawn Hash: (S/P/H): %lu/%lu/%lu (%3.3f%%)\n", ul(pawnHashStores),
             ul(pawnHashProbes), ul(pawnHashHits), percentage(pawnHashHits, pawnHashProbes));
  logMessage(engine, "Evaluation Hash: (S/P/H): %lu/%lu/%lu (%3.3f%%)\n", ul(evalCacheStores),
             ul(evalCacheProbes), ul(evalCacheHits), percentage(evalCacheHits, evalCacheProbes));
  const uint64_t tbProbes = tablebases.probes;
  const uint64_t tbHits = tablebases.hits;
  logMessage(engine, "EGTB: (P/H): %ld/%ld (%3.3f%%)\n", static_cast<long>(tbProbes),
             static_cast<long>(tbHits), percentage(tbHits, tbProbes));
  // The sums are formed in 64 bits, so two large counters cannot wrap.
  logMessage(
      engine, "Null-Move: (TMin/TMax/CMin/CMax): %lu/%lu/%lu/%lu (%3.3f%%)\n", ul(nullTriesMin),
      ul(nullTriesMax), ul(nullCutsMin), ul(nullCutsMax),
      percentage(uint64_t(nullCutsMin) + nullCutsMax, uint64_t(nullTriesMin) + nullTriesMax));
  logMessage(engine, "Extensions: (C/OR/RC/T/PP/EC): %lu/%lu/%lu/%lu/%lu/%lu\n", ul(extCheck),
             ul(extOneReply), ul(extRecapture), ul(extMateThreat), ul(extPawnPush),
             ul(extPawnEnding));
  logMessage(engine, "Evaluations: (F/L): %lu/%lu\n", ul(fullEvals), ul(lazyEvals));

  // Each of these only when its counter is not 0; every one reads "<label>: <count>".
  struct Optional {
    const char* label;
    uint32_t value;
  };
  const Optional optional[] = {
      {"Re-searchs", aspirationResearches},
      {"IID", iidSearches},
      {"SEE cuts", seeCuts},
      {"Fut.Cuts", futilityCuts},
      {"Raz.Reduc", razorReductions},
      {"Delta Cuts", deltaCuts},
      {"QSearch checks", qsearchChecks},
      {"QSearch evasions", qsearchEvasions},
  };
  for (const Optional& line : optional) {
    if (line.value != 0) logMessage(engine, "%s: %lu\n", line.label, ul(line.value));
  }
}
