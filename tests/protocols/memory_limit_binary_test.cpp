// The brenvo program under an address-space limit (as "ulimit -v" sets it) that leaves no room
// for the table asked for: it still ends with exit code 1, but first says which table failed and
// its size on standard error, and to a UCI interface as an "info string" too.
//
// Registered in the plain builds only (see CMakeLists.txt): the address sanitizer reserves far
// more address space at start than any of these limits. The sanitizer build runs the same
// message path in process (tests/engine/table_failure_test.cpp).
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int WaitMs = 10000;
constexpr size_t Megabyte = 1048576;

std::string tables() { return BRENVO_GAVIOTA_TABLES; }

TEST(MemoryLimitBinary, TableThatCannotBeHadIsSaidBeforeTheExit) {
  const struct {
    const char* name;
    size_t limit;          // the child's address space
    std::string settings;  // brenvo.ini, or empty for none
    std::string sent;      // after the start
    const char* said;      // on standard error
    bool uci;              // said to the interface as well
  } cases[] = {
      // "ulimit -v 1000000", as an interface's wrapper might set it.
      {"UCI Hash", 1000000 * 1024, "", "uci\nsetoption name Hash value 1024\n",
       "Problem creating main hash table! (1024 MB)", true},
      {"UCI EvaluationHash", 256 * Megabyte, "", "uci\nsetoption name EvaluationHash value 512\n",
       "Problem creating evaluation hash table! (512 MB)", true},
      {"UCI PawnHash", 32 * Megabyte, "", "uci\nsetoption name PawnHash value 64\n",
       "Problem creating pawn hash table! (36 MB)", true},
      {"UCI NalimovCache", 32 * Megabyte, "",
       "uci\nsetoption name NalimovPath value " + tables() +
           "\nsetoption name NalimovCache value 64\n",
       "I couldn't allocate EGTB cache (64 MB)", true},
      // The xboard protocol reads the settings file as it starts, and allocates from it.
      {"brenvo.ini HashMB", 1000000 * 1024, "HashMB: 1024\n", "xboard\nprotover 2\n",
       "Problem creating main hash table! (1024 MB)", false},
      {"brenvo.ini EHashMB", 256 * Megabyte, "EHashMB: 512\n", "xboard\nprotover 2\n",
       "Problem creating evaluation hash table! (512 MB)", false},
      {"brenvo.ini PHashMB", 32 * Megabyte, "PHashMB: 64\n", "xboard\nprotover 2\n",
       "Problem creating pawn hash table! (36 MB)", false},
      {"brenvo.ini EGTBCacheMB", 32 * Megabyte, "EGTBDir: " + tables() + "\nEGTBCacheMB: 64\n",
       "xboard\nprotover 2\n", "I couldn't allocate EGTB cache (64 MB)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (!c.settings.empty()) {
      ASSERT_TRUE(writeWholeFile(dir.file("brenvo.ini"), c.settings));
    }
    ChildProcess engine;
    engine.limitAddressSpace(c.limit);
    engine.setStandardErrorFile(dir.file("stderr"));
    ASSERT_TRUE(engine.start(BRENVO_BINARY, dir.path()));
    engine.send(c.sent);  // the engine may be gone already
    const std::string output = engine.readToEnd(WaitMs);
    EXPECT_EQ(engine.waitExit(WaitMs), 1);
    EXPECT_EQ(readWholeFile(dir.file("stderr")), std::string(c.said) + "\n");
    const std::string told = "info string " + std::string(c.said) + "\n";
    EXPECT_EQ(output.find(told) != std::string::npos, c.uci) << output;
    if (c.uci) {
      EXPECT_NE(output.find("uciok\n"), std::string::npos);
      // The reason is the last thing the interface reads.
      ASSERT_GE(output.size(), told.size());
      EXPECT_EQ(output.substr(output.size() - told.size()), told);
    }
  }
}

}  // namespace
