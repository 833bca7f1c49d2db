// The stop test: when it polls the input, what a line read by the poll does, when it looks at the
// clock, and the one-time extension of the budget with its log lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "platform/clock.h"
#include "protocols/protocol.h"
#include "search/searcher.h"
#include "tests/support/captured_log.h"
#include "tests/support/stdin_pipe.h"

namespace {

// Stands in for the running protocol: records each line; "stop" sets the stop flag as the UCI
// and WinBoard protocols do.
struct RecordingProtocol : Protocol {
  explicit RecordingProtocol(Engine* e) : Protocol(e) {}
  void command(const char* line) override {
    lines.push_back(line);
    if (strncmp(line, "stop", 4) == 0) searcher.stop = 1;
  }
  void run() override {}
  std::vector<std::string> lines;
};

class CheckStop : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(input.ok());
    capture = std::make_unique<CapturedLog>(ProtocolKind::UCI);
    protocol = new RecordingProtocol(engine);
    engine->protocol = protocol;
    ASSERT_TRUE(capture->ok());

    searchStats.clear();
    timeControl.clear();
    searcher.stop = 0;
    searcher.mode = SearchMode::Think;
    searcher.iteration = 5;
    searcher.maxDepth = 40;
    searcher.mayExtendTime = 0;
    searcher.rootFailLow = 0;
    searcher.startTime = currentTime();
  }

  void TearDown() override {
    capture.reset();  // deletes the engine object with its protocol
    searcher.stop = 0;
    searcher.mode = SearchMode::Idle;
    searchStats.clear();
    timeControl.clear();
  }

  // What the log holds so far.
  std::string logText() { return capture->textSinceStart(); }

  // A spent budget: the search started 1000 centiseconds ago with 10 to spend.
  void spendBudget() {
    searcher.startTime = currentTime() - 1000;
    timeControl.budget = 10;
  }

  // Runs the stop test at the given node count.
  bool at(uint64_t nodes) {
    searchStats.nodes = nodes;
    return searcher.checkStop();
  }

  StdinPipe input;
  RecordingProtocol* protocol = nullptr;
  std::unique_ptr<CapturedLog> capture;  // the engine object and its log
};

TEST_F(CheckStop, FirstPollAtTheFirstNodeThenEvery20000) {
  EXPECT_FALSE(at(0));
  EXPECT_EQ(searchStats.nextPoll, 0u);
  EXPECT_FALSE(at(1));
  EXPECT_EQ(searchStats.nextPoll, 20000u);
  EXPECT_FALSE(at(20000));
  EXPECT_EQ(searchStats.nextPoll, 20000u);
  EXPECT_FALSE(at(20001));
  EXPECT_EQ(searchStats.nextPoll, 40000u);
  // The step goes onto the old mark, not onto the node count.
  EXPECT_FALSE(at(55555));
  EXPECT_EQ(searchStats.nextPoll, 60000u);

  // A waiting line is read only at a poll.
  input.write("isready\n");
  EXPECT_FALSE(at(60000));
  EXPECT_TRUE(protocol->lines.empty());
  EXPECT_FALSE(at(60001));
  ASSERT_EQ(protocol->lines.size(), 1u);
  EXPECT_EQ(protocol->lines[0], "isready\n");
  EXPECT_EQ(searchStats.nextPoll, 80000u);  // a handled line that does not stop goes on
  EXPECT_FALSE(searcher.stop);
}

TEST_F(CheckStop, PonderingPollsEvery5000) {
  searcher.mode = SearchMode::Ponder;
  EXPECT_FALSE(at(1));
  EXPECT_EQ(searchStats.nextPoll, 5000u);
  EXPECT_FALSE(at(5001));
  EXPECT_EQ(searchStats.nextPoll, 10000u);
  input.write("ponderhit\n");
  EXPECT_FALSE(at(9000));
  EXPECT_TRUE(protocol->lines.empty());
  EXPECT_FALSE(at(10001));
  EXPECT_EQ(protocol->lines.size(), 1u);
}

TEST_F(CheckStop, StopReadByThePollStopsTheSearch) {
  input.write("stop\n");
  EXPECT_TRUE(at(1));
  EXPECT_TRUE(searcher.stop);
  ASSERT_EQ(protocol->lines.size(), 1u);
  EXPECT_EQ(protocol->lines[0], "stop\n");
  EXPECT_EQ(searchStats.nextPoll, 0u);  // returned before moving the mark
}

TEST_F(CheckStop, PollingGoesOnPast32BitsOfNodes) {
  searchStats.nextPoll = 0xFFFFF000ull;
  EXPECT_FALSE(at(0xFFFFF001ull));
  EXPECT_EQ(searchStats.nextPoll, 0xFFFFF000ull + 20000);
  EXPECT_FALSE(at(0x100000000ull));  // 2^32 nodes: below the mark, no poll
  input.write("stop\n");
  EXPECT_TRUE(at(0xFFFFF000ull + 20001));
  EXPECT_TRUE(searcher.stop);
}

TEST_F(CheckStop, StopsWhenTheBudgetIsSpent) {
  spendBudget();
  EXPECT_TRUE(at(1));
  EXPECT_TRUE(searcher.stop);
  EXPECT_EQ(logText(), "");  // no extension asked for: no log lines
}

TEST_F(CheckStop, IdleIsTreatedLikeThink) {
  searcher.mode = SearchMode::Idle;  // the EPD runner searches in Idle mode
  spendBudget();
  EXPECT_TRUE(at(1));
}

TEST_F(CheckStop, BudgetNotSpentGoesOn) {
  timeControl.budget = 100000;
  EXPECT_FALSE(at(1));
  EXPECT_FALSE(searcher.stop);
}

TEST_F(CheckStop, NoTimeTestWhenItDoesNotApply) {
  struct Case {
    const char* what;
    uint32_t iteration, maxDepth, budget;
    SearchMode mode;
  } cases[] = {
      {"iteration 1, budget 0", 1, 40, 0, SearchMode::Think},
      {"iteration 2, depth-limited", 2, 8, 10, SearchMode::Think},
      {"iteration 1, pondering", 1, 40, 10, SearchMode::Ponder},
      {"budget 0: no time limit", 5, 40, 0, SearchMode::Think},
      {"depth-limited search", 5, 8, 10, SearchMode::Think},
      {"pondering", 5, 40, 10, SearchMode::Ponder},
  };
  for (const Case& c : cases) {
    searchStats.clear();
    searcher.stop = 0;
    searcher.iteration = c.iteration;
    searcher.maxDepth = c.maxDepth;
    searcher.mode = c.mode;
    searcher.startTime = currentTime() - 1000;
    timeControl.budget = c.budget;
    EXPECT_FALSE(at(1)) << c.what;
    EXPECT_FALSE(searcher.stop) << c.what;
  }
  // Iteration 3 is the first with a time test.
  searchStats.clear();
  searcher.iteration = 3;
  searcher.maxDepth = 40;
  searcher.mode = SearchMode::Think;
  spendBudget();
  EXPECT_TRUE(at(1));
}

// The first two iterations look at the clock only once the whole budget is behind them, and
// then stop without asking for the extension; from the third on the budget itself is the mark.
TEST_F(CheckStop, TheFirstTwoIterationsStopOnlyPastTheWholeBudget) {
  // The first poll of a search in the given iteration, so many centiseconds after its start,
  // with 10 to spend.
  auto firstPoll = [this](uint32_t iteration, uint32_t elapsed) {
    const uint32_t start = 50000;
    ClockHold clock(start + elapsed);
    searchStats.clear();
    searcher.stop = 0;
    searcher.iteration = iteration;
    searcher.startTime = start;
    timeControl.budget = 10;
    return at(1);
  };
  struct Case {
    uint32_t iteration, elapsed;
    bool stops;
  } cases[] = {
      {1, 10, false}, {1, 11, true}, {2, 10, false}, {2, 11, true}, {3, 10, true}, {3, 9, false},
  };
  for (const Case& c : cases) {
    const std::string what =
        "iteration " + std::to_string(c.iteration) + ", " + std::to_string(c.elapsed) + " cs";
    EXPECT_EQ(firstPoll(c.iteration, c.elapsed), c.stops) << what;
    EXPECT_EQ(searcher.stop != 0, c.stops) << what;
  }

  // A root move that has just failed low does not lengthen them.
  timeControl.ownTime = 100000;
  searcher.mayExtendTime = 1;
  searcher.rootFailLow = 1;
  EXPECT_TRUE(firstPoll(2, 1000));
  EXPECT_TRUE(searcher.stop);
  EXPECT_EQ(timeControl.budget, 10u);
  EXPECT_TRUE(searcher.mayExtendTime);
  EXPECT_EQ(logText(), "");
}

TEST_F(CheckStop, ExtensionGrantedOnceWithItsLogLines) {
  spendBudget();
  timeControl.ownTime = 10000;  // no moves per period: need max(2 * 10, 6000)
  searcher.mayExtendTime = 1;
  searcher.rootFailLow = 1;
  EXPECT_FALSE(at(1));
  EXPECT_FALSE(searcher.stop);
  EXPECT_EQ(timeControl.budget, 20u);
  EXPECT_FALSE(searcher.mayExtendTime);
  const std::regex granted(
      "## Intento extender el tiempo de b\xC3\xBAsqueda\n"
      "## Tiempo usado: (100[0-9])\n"
      "## Tiempo disponible: ([89][0-9]{3})\n"
      "## Nuevo tiempo de b\xC3\xBAsqueda: 20\n");
  std::smatch m;
  const std::string text = logText();
  ASSERT_TRUE(std::regex_match(text, m, granted)) << text;
  // Each elapsed value is read anew: the two may differ by a tick.
  EXPECT_NEAR(std::stoi(m[1]) + std::stoi(m[2]), 10000, 1);

  // Spent again: no second extension, the search stops without more lines.
  EXPECT_TRUE(at(20001));
  EXPECT_TRUE(searcher.stop);
  EXPECT_EQ(logText(), text);
}

TEST_F(CheckStop, ExtensionRefusedStopsTheSearch) {
  spendBudget();
  timeControl.ownTime = 5000;  // below the 6000 needed
  searcher.mayExtendTime = 1;
  searcher.rootFailLow = 1;
  EXPECT_TRUE(at(1));
  EXPECT_TRUE(searcher.stop);
  EXPECT_EQ(timeControl.budget, 10u);
  const std::regex refused(
      "## Intento extender el tiempo de b\xC3\xBAsqueda\n"
      "## Tiempo usado: 100[0-9]\n"
      "## Tiempo disponible: 40[0-9]{2}\n"
      "## Tiempo de b\xC3\xBAsqueda no extendido. B\xC3\xBAsqueda terminada\n");
  const std::string text = logText();
  EXPECT_TRUE(std::regex_match(text, refused)) << text;
}

TEST_F(CheckStop, NoExtensionWithoutAFailLow) {
  spendBudget();
  timeControl.ownTime = 100000;
  searcher.mayExtendTime = 1;
  searcher.rootFailLow = 0;
  EXPECT_TRUE(at(1));
  EXPECT_EQ(logText(), "");
  EXPECT_EQ(timeControl.budget, 10u);
}

}  // namespace
