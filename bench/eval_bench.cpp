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
#include "board/position.h"
#include "engine/settings.h"
#include "eval/evalcache.h"
#include "eval/evaluate.h"
#include "eval/pawnhash.h"
#include "search/searcher.h"

namespace {

const char* const benchPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R b KQkq - 2 5",
    "rnb1k2r/ppppqppp/5n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 6 5",
    "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r2q1rk1/pb1nbppp/1p2pn2/2pp4/3P4/1PNBPN2/PB3PPP/R2Q1RK1 w - - 0 11",
    "2rq1rk1/pp1bppbp/3p1np1/8/3NP3/1BN1BP2/PPPQ2PP/2KR3R w - - 0 13",
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3BPP2/2N2B2/PPP3PP/R2Q1R1K w - - 0 14",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "3r1rk1/p4ppp/1qp1bn2/4p3/4P3/1BN2Q1P/PPP2PP1/3R1RK1 w - - 0 17",
    "4rrk1/pp3ppp/3q4/3p4/3Pn3/3QBN2/PP3PPP/R4RK1 b - - 0 18",
    "2r3k1/1q3pp1/4p2p/3pP3/1p1P4/1P3Q1P/5PP1/2R3K1 w - - 0 30",
    "r5k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 30",
    "6k1/5pp1/7p/8/8/6PP/5PK1/3R4 w - - 0 40",
    "8/pp3pk1/2p3p1/3p4/3P1P2/2P3P1/PP4K1/8 w - - 0 35",
    "8/5k2/3b4/8/1B6/8/3K4/8 w - - 0 50",
    "8/8/4k3/3p4/3P1K2/8/8/8 w - - 0 60",
    "8/3k4/8/2KP4/8/8/8/8 w - - 0 70",
};
constexpr int benchPositionCount = sizeof(benchPositions) / sizeof(benchPositions[0]);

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
