// What the engine says before it ends on a table it cannot allocate: the log's note as ever,
// the note and the size on standard error, and under UCI an "info string" to the interface.
// The exit itself is called here without a memory limit, so this runs in every build; the
// failing allocations themselves are in the tests of each table and in the binary tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/engine.h"
#include "tests/support/allocation_failure.h"

namespace {

TEST(TableFailure, TextNamesTheTableAndTheSize) {
  const struct {
    const char* note;
    uint64_t bytes;
    const char* text;
  } cases[] = {
      {"Problem creating main hash table!", uint64_t(1) << 30,
       "Problem creating main hash table! (1024 MB)"},
      {"Problem creating main hash table!", uint64_t(4095) << 20,
       "Problem creating main hash table! (4095 MB)"},
      {"Problem creating evaluation hash table!", 1048576,
       "Problem creating evaluation hash table! (1 MB)"},
      {"Problem creating pawn hash table!", 37748736, "Problem creating pawn hash table! (36 MB)"},
      {"I couldn't allocate EGTB cache", 16, "I couldn't allocate EGTB cache (16 bytes)"},
      {"I couldn't allocate EGTB cache", 1048577, "I couldn't allocate EGTB cache (1048577 bytes)"},
      {"I couldn't allocate EGTB cache", 0, "I couldn't allocate EGTB cache (0 bytes)"},
  };
  for (const auto& c : cases) EXPECT_EQ(tableFailureText(c.note, c.bytes), c.text);
}

TEST(TableFailure, SaidOnStandardErrorAndToAUciInterface) {
  const std::string said = "Problem creating main hash table! (1024 MB)\n";
  const struct {
    ProtocolKind kind;
    bool uci;
  } cases[] = {
      {ProtocolKind::None, false},
      {ProtocolKind::Extra, false},
      {ProtocolKind::UCI, true},
      {ProtocolKind::WB, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(unsigned(c.kind));
    const ChildRun run = runInChild(
        [] { tableAllocationFailed("Problem creating main hash table!", uint64_t(1) << 30); },
        c.kind);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.standardError, said);
    EXPECT_EQ(run.standardOutput, c.uci ? "info string " + said : "");
    // The log keeps its note; under UCI it copies what the interface was told.
    EXPECT_EQ(run.log,
              "## Problem creating main hash table!\n" + (c.uci ? "info string " + said : ""));
  }
}

}  // namespace
