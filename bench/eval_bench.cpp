// brenvo-bench eval [REPS]: evaluations per second over a fixed set of positions.
//
// Each position is set up once and evaluated REPS times (default 20000) in three ways:
//   cold   both caches miss on every call: the position's evaluation-cache entry and pawn-hash
//          entry are emptied before each call, as right after the caches were cleared;
//   pawns  only the evaluation-cache entry is emptied: the pawn structure comes from the hash;
//   cached every call answers from the evaluation cache.
// The lazy exit is off (the default setting), so every miss is a full evaluation.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/bench.h"
#include "bench/bench_positions.h"
#include "board/position.h"
#include "engine/settings.h"
#include "eval/evalcache.h"
#include "eval/evaluate.h"
#include "eval/pawnhash.h"
#include "search/searcher.h"

namespace {


enum class Mode { Cold, Pawns, Cached };

// The most repetitions: far beyond any timing need, and REPS x positions stays far inside 64 bits.
constexpr long MaxReps = 1000000000;

// Evaluations of every position REPS times in the given mode; returns the seconds taken and adds
// each position's score once to the checksum (so it does not depend on REPS). False in agrees
// when a repeated evaluation gave another score than the first.
double runPass(Mode mode, long reps, long long& checksum, long long& fullEvals,
               long long& pawnStores, bool& agrees) {
  double seconds = 0;
  for (int i = 0; i < benchPositionCount; ++i) {
    position.setFromFen(benchPositions[i]);
    evalCache.clear();
    pawnHash.clear();
    const int32_t score = evaluate(position, -32767, 32767);  // fills both entries for the warm modes
    EvalCacheEntry& cacheEntry = evalCache.entryFor(position.hashKey);
    PawnHashEntry& pawnEntry = pawnHash.entryFor(position.pawnKey);
    const SearchStats before = searchStats;
    long long sum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (long r = 0; r < reps; ++r) {
      if (mode != Mode::Cached) cacheEntry.key = 0;
      if (mode == Mode::Cold) pawnEntry.pawnKey = ~position.pawnKey;
      sum += evaluate(position, -32767, 32767);
    }
    const auto stop = std::chrono::steady_clock::now();
    seconds += std::chrono::duration<double>(stop - start).count();
    checksum += score;
    if (sum != static_cast<long long>(score) * reps) agrees = false;
    fullEvals += searchStats.fullEvals - before.fullEvals;
    pawnStores += searchStats.pawnHashStores - before.pawnHashStores;
  }
  return seconds;
}

bool placementTaken(const char* fen) {
  const std::string written = position.positionToFen();
  const char* space = std::strchr(fen, ' ');
  const size_t length = space ? size_t(space - fen) : std::strlen(fen);
  return written.compare(0, written.find(' '), fen, length) == 0;
}

int runEvalBench(int argc, char** argv) {
  long reps = 20000;
  if (argc > 2 || (argc == 2 && !readBenchNumber(argv[1], 1, MaxReps, reps))) {
    std::fprintf(stderr, "brenvo-bench eval: REPS must be a number from 1 to %ld\n", MaxReps);
    return 2;
  }
  evalCache.allocate();
  pawnHash.allocate();
  for (int i = 0; i < benchPositionCount; ++i) {
    position.setFromFen(benchPositions[i]);
    if (!placementTaken(benchPositions[i])) {
      std::fprintf(stderr, "brenvo-bench eval: position %d was not set up: %s\n", i,
                   benchPositions[i]);
      return 1;
    }
  }
  const long long evaluations = reps * static_cast<long long>(benchPositionCount);
  std::printf("eval bench: %d positions x %ld evaluations, lazy exit %s\n", benchPositionCount,
              reps, settings.lazyEval ? "on" : "off");
  const struct {
    Mode mode;
    const char* label;
  } passes[] = {{Mode::Cold, "cold (both caches miss)"},
                {Mode::Pawns, "pawn hash hit, cache miss"},
                {Mode::Cached, "evaluation cache hit"}};
  long long checksums[3] = {0, 0, 0};
  bool agrees = true;
  for (int i = 0; i < 3; ++i) {
    const auto& pass = passes[i];
    searchStats.clear();
    long long fullEvals = 0, pawnStores = 0;
    const double seconds = runPass(pass.mode, reps, checksums[i], fullEvals, pawnStores, agrees);
    std::printf("  %-28s %12.0f evaluations/s  (%.3f s; timed: %lld full, %lld pawn stores)\n",
                pass.label, evaluations / seconds, seconds, fullEvals, pawnStores);
  }
  if (!agrees || checksums[1] != checksums[0] || checksums[2] != checksums[0]) {
    std::printf("  checksums differ: %lld %lld %lld\n", checksums[0], checksums[1], checksums[2]);
    return 1;
  }
  // The sum of the positions' scores: the same for every REPS.
  std::printf("  checksum %lld\n", checksums[0]);
  return 0;
}

}  // namespace

BRENVO_BENCH_COMMAND(evalCommand, "eval", runEvalBench,
                     "eval [REPS]   evaluations per second over fixed positions, caches missed")
