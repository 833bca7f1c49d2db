#pragma once
// brenvo-bench: the benchmark program. Subcommands register themselves from their own files:
//
//   static int runMine(int argc, char** argv);   // argv[0] is the subcommand word
//   BRENVO_BENCH_COMMAND(mineCommand, "mine", runMine, "mine ARGS...  what it measures");
//
// The main routine parses the global options (`--frc` selects Fischer random chess), builds the
// board tables and the piece values, and dispatches on the first remaining word.

struct BenchCommand {
  const char* name;                   // the subcommand word
  int (*run)(int argc, char** argv);  // argv[0] is the subcommand word; returns the exit code
  const char* usage;                  // one line for the usage text
};

// Adds a subcommand to the table (at most 16); false when the table is full.
bool registerBenchCommand(const BenchCommand& command);

// The registered subcommands, in registration order.
int benchCommandCount();
const BenchCommand& benchCommand(int index);

// Reads a whole decimal number in [low, high] from text: digits only after an optional sign,
// nothing after them ("1e3" and "5 x" are refused, so is a value out of range). False when the
// text is no such number.
bool readBenchNumber(const char* text, long low, long high, long& value);

#define BRENVO_BENCH_COMMAND(id, name, fn, usage)                                   \
  namespace {                                                                       \
  const bool id##Registered = registerBenchCommand(BenchCommand{name, fn, usage}); \
  }
