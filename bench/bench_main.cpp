// brenvo-bench main: global options, board set-up, dispatch over the table of subcommands.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/bench.h"
#include "board/tables.h"
#include "engine/settings.h"
#include "eval/piecevalues.h"

namespace {

// Command files add their entries to one fixed table during static initialization. The main
// routine then steps over the leading options and hands the remaining words to the first entry
// whose name matches; that handler's return value becomes the exit code. Wrong usage prints the
// usage lines to standard error and returns 2.
constexpr int MaxCommands = 16;

struct CommandTable {
  BenchCommand commands[MaxCommands];
  int count = 0;
};

// Built on first use, so that registrations from any file's static objects find it ready.
CommandTable& table() {
  static CommandTable instance;
  return instance;
}

void printUsage() {
  std::fprintf(stderr, "usage: brenvo-bench [--frc] COMMAND ARGS...\n");
  for (int i = 0; i < table().count; ++i) {
    std::fprintf(stderr, "  %s\n", table().commands[i].usage);
  }
}

}  // namespace

bool registerBenchCommand(const BenchCommand& command) {
  CommandTable& t = table();
  if (t.count >= MaxCommands) return false;
  t.commands[t.count++] = command;
  return true;
}

bool readBenchNumber(const char* text, long low, long high, long& value) {
  const char* p = text;
  if (*p == '+' || *p == '-') ++p;
  // Needed because strtoll skips leading blanks: this refuses " 5", "+-5" and the empty text.
  if (*p < '0' || *p > '9') return false;
  errno = 0;
  char* end = nullptr;
  const long long read = std::strtoll(text, &end, 10);
  // Anything left after the digits refuses the text: "1e3" stops at the e.
  if (errno == ERANGE || end == text || *end != '\0') return false;
  // On failure value stays untouched, so a caller's default survives.
  if (read < low || read > high) return false;
  value = static_cast<long>(read);
  return true;
}

int benchCommandCount() { return table().count; }
const BenchCommand& benchCommand(int index) { return table().commands[index]; }

int main(int argc, char** argv) {
  int next = 1;
  bool fischerRandom = false;
  while (next < argc && argv[next][0] == '-' && argv[next][1] == '-') {
    if (std::strcmp(argv[next], "--frc") == 0) {
      fischerRandom = true;
    } else {
      std::fprintf(stderr, "brenvo-bench: unknown option %s\n", argv[next]);
      printUsage();
      return 2;
    }
    ++next;
  }
  if (next >= argc) {
    printUsage();
    return 2;
  }
  initBoardTables();
  initPieceValues();
  if (fischerRandom) settings.gameVariant = Variant::FischerRandom;
  for (int i = 0; i < table().count; ++i) {
    if (std::strcmp(table().commands[i].name, argv[next]) == 0) {
      // For "brenvo-bench --frc perft 4", next is 2 and the handler gets argc 2 with argv[0]
      // "perft".
      return table().commands[i].run(argc - next, argv + next);
    }
  }
  std::fprintf(stderr, "brenvo-bench: unknown command %s\n", argv[next]);
  printUsage();
  return 2;
}
