// brenvo-bench memory [ROUNDS] [SEED]: what resizing the hash tables costs in resident memory.
//
// Each round gives the transposition table, the evaluation cache and the pawn hash sizes drawn
// at random from 1 to 31 MB (default 200 rounds; SEED, default 1, picks the sizes) and
// allocates them anew one after the other, as the UCI options "Hash", "EvaluationHash" and
// "PawnHash" do. Printed: the tables' own size (now and the largest at any moment) beside the
// process's resident memory (at the start, now, and its peak) and the part of it in huge pages.
// Only the tables grow here, so a peak far above their largest size is memory that released
// tables did not give back.
#include <cstdint>
#include <cstdio>

#include "bench/bench.h"
#include "engine/settings.h"
#include "eval/evalcache.h"
#include "eval/pawnhash.h"
#include "platform/residentmemory.h"
#include "search/transposition.h"

namespace {

constexpr long MaxRounds = 100000;
constexpr uint32_t LargestMB = 31;

double megabytes(size_t bytes) { return bytes / 1048576.0; }

size_t tableBytes() {
  return size_t(transpositionTable.bucketCount) * sizeof(HashEntry) +
         size_t(evalCache.count) * sizeof(EvalCacheEntry) +
         size_t(pawnHash.count) * sizeof(PawnHashEntry);
}

// A size from 1 to LargestMB; a fixed generator, so a seed gives the same sizes on every build.
uint32_t nextSize(uint64_t& state) {
  state = state * 6364136223846793005u + 1442695040888963407u;
  return static_cast<uint32_t>((state >> 33) % LargestMB) + 1;
}

int runMemoryBench(int argc, char** argv) {
  long rounds = 200;
  long seed = 1;
  if (argc > 3 || (argc > 1 && !readBenchNumber(argv[1], 1, MaxRounds, rounds)) ||
      (argc > 2 && !readBenchNumber(argv[2], 0, 1000000000, seed))) {
    std::fprintf(stderr, "usage: brenvo-bench memory [ROUNDS] [SEED]\n");
    return 2;
  }
  ResidentMemory start;
  if (!readResidentMemory(start)) {
    std::fprintf(stderr, "brenvo-bench memory: the resident memory cannot be read here\n");
    return 1;
  }

  uint64_t state = static_cast<uint64_t>(seed);
  size_t largestTables = 0;
  size_t largestResident = 0;
  for (long round = 0; round < rounds; ++round) {
    settings.hashMB = nextSize(state);
    transpositionTable.allocate();
    if (tableBytes() > largestTables) largestTables = tableBytes();
    settings.evalHashMB = nextSize(state);
    evalCache.allocate();
    if (tableBytes() > largestTables) largestTables = tableBytes();
    settings.pawnHashMB = nextSize(state);
    pawnHash.allocate();
    if (tableBytes() > largestTables) largestTables = tableBytes();
    ResidentMemory now;
    readResidentMemory(now);
    if (now.now > largestResident) largestResident = now.now;
  }

  ResidentMemory end;
  readResidentMemory(end);
  // The kernel updates the peak now and then; a figure read after a round may be above it.
  const size_t peak = end.peak > largestResident ? end.peak : largestResident;
  std::printf(
      "memory bench: %ld rounds, the three tables resized to 1-%u MB at random (seed %ld)\n",
      rounds, LargestMB, seed);
  std::printf("tables    now %7.1f MB  largest %7.1f MB\n", megabytes(tableBytes()),
              megabytes(largestTables));
  std::printf("resident  now %7.1f MB  peak    %7.1f MB  (%.1f MB before the tables)\n",
              megabytes(end.now), megabytes(peak), megabytes(start.now));
  std::printf("huge pages now %6.1f MB\n", megabytes(end.hugePages));
  std::printf("peak beyond the start and the largest tables %.1f MB\n",
              megabytes(peak) - megabytes(start.now) - megabytes(largestTables));
  return 0;
}

}  // namespace

BRENVO_BENCH_COMMAND(memoryCommand, "memory", runMemoryBench,
                     "memory [ROUNDS] [SEED]  resident memory over random resizes of the tables")
