/*
 * Holds the one record of search counters, with its reset and its summing. think clears it as a
 * search begins, the search raises the counters node by node, and add folds one record into
 * another.
 */
#include "search/searcher.h"

SearchStats searchStats;

// The zeros come from the member initialisers, so a new counter needs no line here. With nodes and
// nextPoll both 0, the first counted node already passes the mark and polls the input.
void SearchStats::clear() { *this = SearchStats(); }

void SearchStats::add(SearchStats other) {
  // Summed field by field: a counter new to the struct needs its own line here, or totals miss it.
  ttStores += other.ttStores;
  ttProbes += other.ttProbes;
  ttHits += other.ttHits;
  evalCacheStores += other.evalCacheStores;
  evalCacheProbes += other.evalCacheProbes;
  evalCacheHits += other.evalCacheHits;
  pawnHashStores += other.pawnHashStores;
  pawnHashProbes += other.pawnHashProbes;
  pawnHashHits += other.pawnHashHits;
  nullTriesMin += other.nullTriesMin;
  nullTriesMax += other.nullTriesMax;
  nullCutsMin += other.nullCutsMin;
  nullCutsMax += other.nullCutsMax;
  seeCuts += other.seeCuts;
  aspirationResearches += other.aspirationResearches;
  iidSearches += other.iidSearches;
  futilityCuts += other.futilityCuts;
  razorReductions += other.razorReductions;
  deltaCuts += other.deltaCuts;
  qsearchChecks += other.qsearchChecks;
  qsearchEvasions += other.qsearchEvasions;
  extCheck += other.extCheck;
  extOneReply += other.extOneReply;
  extMateThreat += other.extMateThreat;
  extRecapture += other.extRecapture;
  extPawnPush += other.extPawnPush;
  extPawnEnding += other.extPawnEnding;
  fullEvals += other.fullEvals;
  lazyEvals += other.lazyEvals;
  firstMoveFailHighs += other.firstMoveFailHighs;
  failHighs += other.failHighs;
  scoutSearches += other.scoutSearches;
  pvsResearches += other.pvsResearches;
  fullWindowSearches += other.fullWindowSearches;
  nodes += other.nodes;
  qNodes += other.qNodes;
  // nextPoll is a mark of the running search, not a statistic: not added.
}
