// brenvo-bench perft DEPTH [FEN...] and divide DEPTH [FEN...]: the perft and divide reports of
// the position (the start position when no FEN is given), then the leaves per second.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench.h"
#include "board/position.h"
#include "search/searcher.h"

namespace {

// Sets the global position from the FEN words argv[2..], or the start position. False when the
// depth word is missing or not a number.
bool setUp(int argc, char** argv, int32_t& depth) {
  if (argc < 2) return false;
  long value = 0;
  if (!readBenchNumber(argv[1], -1000000, 1000000, value)) return false;
  depth = (int32_t)(value < -1 ? -1 : (value > 99 ? 99 : value));
  if (argc > 2) {
    std::string fen;
    for (int i = 2; i < argc; ++i) {
      if (i > 2) fen += ' ';
      fen += argv[i];
    }
    position.setFromFen(fen.c_str());
  } else {
    position.newGame();
  }
  return true;
}

void printRate(int32_t depth, double seconds) {
  if (depth < 0 || depth > 15) return;
  const uint64_t leaves = searcher.perftCounts[depth];
  std::printf("Leaves: %llu  Seconds: %.3f  Leaves per second: %.0f\n",
              (unsigned long long)leaves, seconds, seconds > 0 ? leaves / seconds : 0.0);
}

template <bool Divide>
int runReport(int argc, char** argv) {
  int32_t depth = 0;
  if (!setUp(argc, argv, depth)) {
    std::fprintf(stderr, "usage: brenvo-bench [--frc] %s DEPTH [FEN...]\n", argv[0]);
    return 2;
  }
  if (depth < 0 || depth > 15) {
    std::fprintf(stderr, "brenvo-bench: depth must be 0 to 15\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  if (Divide) {
    searcher.runDivide(position, depth);
  } else {
    searcher.runPerft(position, depth);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fflush(stdout);
  printRate(depth, seconds);
  return 0;
}

int runPerftCommand(int argc, char** argv) { return runReport<false>(argc, argv); }
int runDivideCommand(int argc, char** argv) { return runReport<true>(argc, argv); }

}  // namespace

BRENVO_BENCH_COMMAND(perftCommand, "perft", runPerftCommand,
                     "perft DEPTH [FEN...]   perft report of the position (start position without FEN)")
BRENVO_BENCH_COMMAND(divideCommand, "divide", runDivideCommand,
                     "divide DEPTH [FEN...]  divide report of the position")
