// brenvo-bench search DEPTH [HASHMB]: a fixed-depth search of every bench position.
//
// Each position starts from emptied tables (a transposition table of HASHMB megabytes, default
// 16, the evaluation cache and the pawn hash) and is searched by think to DEPTH iterations in
// mode Think, book off, thinking output off, with no engine object (the console protocol's
// behaviour). Standard input is a pipe the bench holds open: the stop test polls it, and an
// ended input would end the process in the middle of the run.
//
// Per position: the move, its score, the nodes, the seconds to depth and the nodes per second;
// then the totals. The node total is deterministic for a given build of the engine.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "bench/bench_positions.h"
#include "board/position.h"
#include "engine/settings.h"
#include "eval/evalcache.h"
#include "eval/pawnhash.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "search/searcher.h"
#include "search/transposition.h"

namespace {

// Replaces standard input by a pipe whose writing end stays open for the whole run.
bool holdStandardInput() {
  int ends[2];
  if (pipe(ends) != 0) return false;
  if (dup2(ends[0], 0) < 0) return false;
  close(ends[0]);
  // ends[1] is never closed: the stop test sees an input that waits forever.
  resetStandardInput();
  return true;
}

int runSearchBench(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: brenvo-bench search DEPTH [HASHMB]\n");
    return 2;
  }
  const long depth = std::strtol(argv[1], nullptr, 10);
  if (depth < 1 || depth > 40) {
    std::fprintf(stderr, "brenvo-bench search: DEPTH must be 1 to 40\n");
    return 2;
  }
  long hashMB = 16;
  if (argc > 2) {
    hashMB = std::strtol(argv[2], nullptr, 10);
    if (hashMB < 1 || hashMB > 4095) {
      std::fprintf(stderr, "brenvo-bench search: HASHMB must be 1 to 4095\n");
      return 2;
    }
  }
  if (!holdStandardInput()) {
    std::fprintf(stderr, "brenvo-bench search: cannot replace standard input\n");
    return 1;
  }

  settings.hashMB = static_cast<uint32_t>(hashMB);
  settings.ownBook = false;
  transpositionTable.allocate();
  evalCache.allocate();
  pawnHash.allocate();

  std::vector<const char*> fens(benchPositions, benchPositions + benchPositionCount);
  fens.insert(fens.end(), extraSearchPositions, extraSearchPositions + extraSearchPositionCount);

  std::printf("search bench: %zu positions, depth %ld, hash %ld MB\n", fens.size(), depth, hashMB);
  std::printf("%3s  %-7s %7s %12s %9s %12s\n", "#", "move", "score", "nodes", "seconds", "nps");
  uint64_t totalNodes = 0;
  double totalSeconds = 0;
  for (size_t i = 0; i < fens.size(); ++i) {
    position.setFromFen(fens[i]);
    transpositionTable.clear();
    evalCache.clear();
    pawnHash.clear();
    searcher.mode = SearchMode::Think;
    searcher.maxDepth = static_cast<uint32_t>(depth);
    searcher.nodeLimit = 0;
    searcher.post = 0;
    searcher.rootMoveCount = 0;
    timeControl.clear();
    searcher.startTime = currentTime();
    Move move = 0;
    const auto start = std::chrono::steady_clock::now();
    searcher.think(move, position);
    const auto stop = std::chrono::steady_clock::now();
    searcher.mode = SearchMode::Idle;
    const double seconds = std::chrono::duration<double>(stop - start).count();
    const uint64_t nodes = searchStats.nodes;
    totalNodes += nodes;
    totalSeconds += seconds;
    std::printf("%3zu  %-7s %7d %12llu %9.3f %12.0f\n", i + 1, moveToCoordinate(move).c_str(),
                searcher.score, static_cast<unsigned long long>(nodes), seconds,
                seconds > 0 ? nodes / seconds : 0.0);
  }
  std::printf("total nodes %llu  seconds %.3f  nps %.0f\n",
              static_cast<unsigned long long>(totalNodes), totalSeconds,
              totalSeconds > 0 ? totalNodes / totalSeconds : 0.0);
  return 0;
}

}  // namespace

BRENVO_BENCH_COMMAND(searchCommand, "search", runSearchBench,
                     "search DEPTH [HASHMB]   fixed-depth search of the bench positions")
