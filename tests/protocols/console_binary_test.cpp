// The brenvo program driven through pipes, as a chess interface starts it, in the console mode.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

class ConsoleBinary : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(engine.start(BRENVO_BINARY, dir.path())); }
  TempDir dir;
  ChildProcess engine;
};

TEST_F(ConsoleBinary, PrintsNothingAtStartUp) {
  EXPECT_EQ(engine.readFor(300), "");
  EXPECT_TRUE(engine.stillRunningAfter(0));
  ASSERT_TRUE(engine.send("quit\n"));
  EXPECT_EQ(engine.waitExit(5000), 0);
  EXPECT_EQ(engine.readToEnd(1000), "");
}

TEST_F(ConsoleBinary, QuitAmongSeveralLinesInOneWrite) {
  ASSERT_TRUE(engine.send("hello\n\n   \nquit\nuci\n"));
  EXPECT_EQ(engine.waitExit(5000), 0);
  EXPECT_EQ(engine.readToEnd(1000), "");
}

TEST_F(ConsoleBinary, QuitCompletedByALaterWrite) {
  ASSERT_TRUE(engine.send("qu"));
  EXPECT_TRUE(engine.stillRunningAfter(150));
  ASSERT_TRUE(engine.send("it\n"));
  EXPECT_EQ(engine.waitExit(5000), 0);
}

TEST_F(ConsoleBinary, QuitWithAWindowsLineEnd) {
  ASSERT_TRUE(engine.send("quit\r\n"));
  EXPECT_EQ(engine.waitExit(5000), 0);
}

TEST_F(ConsoleBinary, CapitalQuitIsIgnored) {
  ASSERT_TRUE(engine.send("Quit\nQUIT\nquit\t\n"));  // a tab makes it another word
  EXPECT_TRUE(engine.stillRunningAfter(300));
  ASSERT_TRUE(engine.send("quit extra words\n"));
  EXPECT_EQ(engine.waitExit(5000), 0);
}

TEST_F(ConsoleBinary, LongLineThenQuit) {
  std::string line(10000, 'x');
  for (size_t i = 7; i < line.size(); i += 8) line[i] = ' ';
  // Cut after 4095 characters, the rest would begin with the word "quit" and end the program.
  line.replace(4095, 6, " quit ");
  ASSERT_TRUE(engine.send(line + "\n"));
  EXPECT_TRUE(engine.stillRunningAfter(300));
  ASSERT_TRUE(engine.send("quit\n"));
  EXPECT_EQ(engine.waitExit(5000), 0);
}

TEST_F(ConsoleBinary, EndOfInputExitsWithZero) {
  ASSERT_TRUE(engine.send("something\n"));
  engine.closeInput();
  EXPECT_EQ(engine.waitExit(5000), 0);
}

TEST_F(ConsoleBinary, EndOfInputInTheMiddleOfALineExitsWithZero) {
  ASSERT_TRUE(engine.send("qui"));
  engine.closeInput();
  EXPECT_EQ(engine.waitExit(5000), 0);
}

TEST_F(ConsoleBinary, ProtocolSwitchRequestsDoNotCrash) {
  // Until the UCI and WinBoard classes are built in, the engine stays in the console mode.
  ASSERT_TRUE(engine.send("uci\nxboard\nuci extra words\n"));
  EXPECT_TRUE(engine.stillRunningAfter(300));
  ASSERT_TRUE(engine.send("quit\n"));
  EXPECT_EQ(engine.waitExit(5000), 0);
}

TEST_F(ConsoleBinary, WritesNoLogInTheConsoleMode) {
  ASSERT_TRUE(engine.send("quit\n"));
  EXPECT_EQ(engine.waitExit(5000), 0);
  EXPECT_FALSE(folderExists(dir.file("logs")));
  EXPECT_FALSE(fileExists(dir.file("brenvolog.txt")));
}

}  // namespace
