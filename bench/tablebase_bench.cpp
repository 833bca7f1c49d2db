// brenvo-bench tablebases FOLDER [CALLS]: probeTablebases calls per second over the Gaviota
// tables of FOLDER (the Debian set will do), default 2000000 calls per measurement:
//   none    material without a table (six men: the probe stops at the material lookup);
//   nofile  a table with no registered file (KRRK: the probe stops at the descriptor);
//   cached  a KQK position whose answer the library's cache holds after the first call.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench/bench.h"
#include "board/position.h"
#include "tablebases/tablebaseaccess.h"

namespace {

double callsPerSecond(const char* fen, long calls, int64_t& checksum) {
  position.setFromFen(fen);
  int32_t score = 0;
  tablebases.probeTablebases(position, 1, score);  // fills the cache
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < calls; ++i) {
    if (tablebases.probeTablebases(position, 1, score)) checksum += score;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return double(calls) / seconds;
}

int runTablebases(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: brenvo-bench tablebases FOLDER [CALLS]\n");
    return 2;
  }
  const long calls = argc > 2 ? std::atol(argv[2]) : 2000000;
  tablebases.initTablebases(argv[1], 1048576);
  if (tablebases.maxMen == 0) {
    std::fprintf(stderr, "brenvo-bench: no tablebases in %s\n", argv[1]);
    return 1;
  }
  int64_t checksum = 0;
  const double none = callsPerSecond("4k3/8/8/8/8/8/8/RQBNK3 w - - 0 1", calls, checksum);
  const double noFile = callsPerSecond("4k3/8/8/8/8/8/8/R3K2R w - - 0 1", calls, checksum);
  const double cached = callsPerSecond("4k3/8/8/8/8/8/8/3QK3 w - - 0 1", calls, checksum);
  std::printf(
      "tablebase probes per second: no table %.0f, no file %.0f, cached KQK %.0f "
      "(hits %llu, checksum %lld)\n",
      none, noFile, cached, (unsigned long long)tablebases.hits, (long long)checksum);
  return 0;
}

}  // namespace

BRENVO_BENCH_COMMAND(tablebasesCommand, "tablebases", runTablebases,
                     "tablebases FOLDER [CALLS]  tablebase probes per second");
