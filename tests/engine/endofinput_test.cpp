// The end of input while a search runs: pollInput tells the protocol once, the protocol decides,
// and the reading loop ends the process with code 0 after the reply.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/driver.h"
#include "engine/engine.h"
#include "protocols/protocol.h"
#include "tests/support/stdin_pipe.h"

namespace {

using testing::ExitedWithCode;

std::vector<std::string> seen;

// Records its lines and the end notice, and finishes its run on "end".
class ListeningProtocol : public Protocol {
 public:
  explicit ListeningProtocol(Engine* engine) : Protocol(engine) {}
  void command(const char* line) override {
    seen.push_back(line);
    if (std::string(line) == "end\n") finished = 1;
  }
  void run() override { readLoop(finished); }
  void inputEnded() override { seen.push_back("<end>"); }
  uint8_t finished = 0;
};

// Leaves the default: the end of input ends the process at once.
class PlainProtocol : public Protocol {
 public:
  explicit PlainProtocol(Engine* engine) : Protocol(engine) {}
  void command(const char*) override {}
  void run() override {}
};

class EndOfInput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(input.ok());
    seen.clear();
    engine = new Engine();
  }
  void TearDown() override {
    delete engine;
    engine = nullptr;
  }
  StdinPipe input;
};

TEST_F(EndOfInput, TheProtocolHearsItOnceAfterTheLastLine) {
  engine->protocol = new ListeningProtocol(engine);
  input.write("isready\nstop");  // the last line without its newline
  input.closeWriter();
  EXPECT_FALSE(inputHasEnded());
  EXPECT_TRUE(pollInput());
  EXPECT_TRUE(pollInput());
  EXPECT_TRUE(inputHasEnded());
  EXPECT_TRUE(pollInput());   // the notice
  EXPECT_FALSE(pollInput());  // and never again: the search goes on as the protocol chose
  EXPECT_FALSE(pollInput());
  EXPECT_EQ(seen, (std::vector<std::string>{"isready\n", "stop", "<end>"}));
  std::string line = "left over";
  EXPECT_FALSE(tryReadInputLine(line));
  EXPECT_EQ(line, "");
}

TEST_F(EndOfInput, TheReadingLoopThenEndsWithCodeZero) {
  engine->protocol = new ListeningProtocol(engine);
  input.closeWriter();
  EXPECT_TRUE(pollInput());
  EXPECT_EXIT(engine->protocol->run(), ExitedWithCode(0), "");
}

TEST_F(EndOfInput, TheDefaultEndsTheProcessAtOnce) {
  engine->protocol = new PlainProtocol(engine);
  input.closeWriter();
  EXPECT_EXIT(pollInput(), ExitedWithCode(0), "");
}

TEST_F(EndOfInput, WithoutAProtocolTheProcessEnds) {
  input.closeWriter();
  EXPECT_EXIT(pollInput(), ExitedWithCode(0), "");
}

TEST_F(EndOfInput, LinesPutBackComeAgainInTheirOrder) {
  engine->protocol = new ListeningProtocol(engine);
  input.write("one\nfour\n");
  std::string line;
  ASSERT_TRUE(tryReadInputLine(line));
  EXPECT_EQ(line, "one\n");
  unreadInputLines({"two\n", "three\n"});
  EXPECT_TRUE(pollInput());
  ASSERT_TRUE(tryReadInputLine(line));
  EXPECT_EQ(line, "three\n");
  ASSERT_TRUE(tryReadInputLine(line));
  EXPECT_EQ(line, "four\n");
  EXPECT_EQ(seen, std::vector<std::string>{"two\n"});
}

}  // namespace
