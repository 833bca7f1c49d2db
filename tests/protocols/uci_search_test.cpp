// The brenvo program searching under UCI: the reply of "go", "stop", "ponderhit", the replies
// held until the interface ends the wait, the commands taken and dropped during a search, the
// end of input, and the go arguments that must never search without end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/protocols/uci_support.h"

namespace {

class UciSearch : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(ui.start(dir.path())); }
  void TearDown() override {
    if (ui.child.running()) ui.quit();
  }
  TempDir dir;
  UciInterface ui;
};

TEST_F(UciSearch, GoWithAClockThenDepthOneThenMovetime) {
  const std::string pos = "startpos moves e2e4";
  ui.send("position " + pos + "\n");
  ASSERT_TRUE(ui.ready(5000));
  ui.send("go wtime 100000 btime 100000\n");
  std::vector<std::string> before;
  const std::string reply = ui.bestmove(20000 * SlowFactor, &before);
  ASSERT_FALSE(reply.empty());
  EXPECT_TRUE(legalReply(pos, reply));
  ASSERT_GE(before.size(), 3u);
  EXPECT_EQ(before[0], "## (Think) Left time: 10000 Thinking time: 333");
  EXPECT_EQ(before.back(), "");  // the empty line before the reply
  ASSERT_GE(before.size(), 3u);
  EXPECT_EQ(before[1].compare(0, 13, "info depth 3 "), 0) << before[1];
  for (size_t i = 1; i + 1 < before.size(); ++i)
    EXPECT_EQ(before[i].compare(0, 5, "info "), 0) << before[i];

  ui.send("go depth 1\n");
  const std::string shallow = ui.bestmove(5000 * SlowFactor, &before);
  EXPECT_TRUE(legalReply(pos, shallow));
  EXPECT_EQ(parseReply(shallow).ponder, "");
  EXPECT_EQ(shallow.back(), ' ');
  EXPECT_EQ(before, std::vector<std::string>{""});

  const auto t = UciInterface::Clock::now();
  ui.send("go movetime 1500\n");
  const std::string timed = ui.bestmove(10000 * SlowFactor, &before);
  const long ms = msSince(t);
  EXPECT_TRUE(legalReply(pos, timed));
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(before[0], "## (Think) Left time: 0 Thinking time: 150");
  EXPECT_GE(ms, 1000);
  EXPECT_LE(ms, 1500 + 2500 * SlowFactor);
}

TEST_F(UciSearch, StopEndsAnAnalysisAndAThink) {
  for (const char* go : {"go infinite\n", "go wtime 600000 btime 600000\n"}) {
    ui.send("position startpos\n");
    ui.send(go);
    EXPECT_TRUE(ui.quietFor(500)) << go;
    auto t = UciInterface::Clock::now();
    EXPECT_TRUE(ui.ready(1000 * SlowFactor)) << go;
    const long readyMs = msSince(t);
    t = UciInterface::Clock::now();
    ui.send("stop\n");
    const std::string reply = ui.bestmove(3000 * SlowFactor);
    const long stopMs = msSince(t);
    EXPECT_TRUE(legalReply("startpos", reply)) << go;
    EXPECT_LE(stopMs, 300 * SlowFactor * 2) << go;
    std::printf("%.*s: isready %ld ms, stop %ld ms\n", int(strlen(go)) - 1, go, readyMs, stopMs);
  }
}

TEST_F(UciSearch, PonderThenPonderhitOrStop) {
  const std::string pos = "startpos moves e2e4 e7e5 g1f3";
  ui.send("position " + pos + "\n");
  ui.send("go ponder wtime 20000 btime 20000\n");
  EXPECT_TRUE(ui.quietFor(1000));
  auto t = UciInterface::Clock::now();
  ui.send("ponderhit\n");
  std::string reply = ui.bestmove(4000 * SlowFactor);
  EXPECT_TRUE(legalReply(pos, reply));
  // The budget of 2000 cs over 30 is 66 cs, counted from the "go".
  EXPECT_LE(msSince(t), 2000 * SlowFactor);

  ui.send("position " + pos + "\ngo ponder wtime 20000 btime 20000\n");
  EXPECT_TRUE(ui.quietFor(1000));
  t = UciInterface::Clock::now();
  ui.send("stop\n");
  reply = ui.bestmove(3000 * SlowFactor);
  EXPECT_TRUE(legalReply(pos, reply));
  EXPECT_LE(msSince(t), 600 * SlowFactor);

  // With the Ponder option off, "go ponder" searches as a think, but the reply still waits.
  ui.send("setoption name Ponder value false\nposition " + pos +
          "\ngo ponder wtime 20000 btime 20000\n");
  EXPECT_TRUE(ui.quietFor(1500));
  ui.send("ponderhit\n");
  reply = ui.bestmove(3000 * SlowFactor);
  EXPECT_TRUE(legalReply(pos, reply));
  EXPECT_EQ(parseReply(reply).ponder, "");  // no ponder move with the option off
}

// Searches that end by themselves still answer only when the interface ends the wait.
TEST_F(UciSearch, HeldRepliesTable) {
  struct Case {
    const char* position;
    const char* go;
    const char* end;     // "stop" or "ponderhit"
    const char* answer;  // the expected move, or null for any legal move
  };
  const Case cases[] = {
      // One legal move while analysing.
      {"fen 7k/8/8/8/8/8/6q1/7K w - - 0 1", "go infinite", "stop", "h1g2"},
      // Mate in one.
      {"fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "go infinite", "stop", "a1a8"},
      {"fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "go ponder wtime 5000 btime 5000", "ponderhit",
       "a1a8"},
      // No legal move: UCI's null move.
      {"fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go infinite", "stop", "0000"},
      {"fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go ponder", "ponderhit", "0000"},
      // The depth reached.
      {"startpos", "go depth 2 infinite", "stop", nullptr},
      // Bare kings run through every iteration at once.
      {"fen 8/8/4k3/8/8/3K4/8/8 w - - 0 1", "go ponder", "ponderhit", nullptr},
      {"fen 8/8/4k3/8/8/3K4/8/8 w - - 0 1", "go ponder", "stop", nullptr},
  };
  for (const Case& c : cases) {
    ui.send(std::string("position ") + c.position + "\n" + c.go + "\n");
    EXPECT_TRUE(ui.quietFor(1000)) << c.position << " " << c.go;
    EXPECT_TRUE(ui.ready(1000 * SlowFactor)) << c.go;
    ui.send(std::string(c.end) + "\n");
    const std::string reply = ui.bestmove(2000 * SlowFactor);
    const Reply r = parseReply(reply);
    EXPECT_TRUE(r.wellFormed) << reply;
    if (c.answer) {
      EXPECT_EQ(r.move, c.answer) << c.position << " " << c.go;
    } else {
      EXPECT_TRUE(legalReply(c.position, reply)) << c.position;
    }
  }
  // A stalemate the other way round: nothing to stop when the mode is plain think.
  ui.send("position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1\ngo depth 3\n");
  EXPECT_EQ(ui.bestmove(2000 * SlowFactor), "bestmove 0000 ");
}

TEST_F(UciSearch, CommandsDuringASearch) {
  ui.send("setoption name NullMoveMin value 100\nposition startpos moves e2e4\n");
  ASSERT_TRUE(ui.ready(5000));
  const std::string before = ui.genmoves();
  ui.send("go infinite\n");
  EXPECT_TRUE(ui.quietFor(300));
  ui.send(
      "position startpos\ngo depth 1\nsetoption name NullMoveMin value 300\nucinewgame\n"
      "xboard\nuci\nponderhit\n");
  EXPECT_TRUE(ui.quietFor(500));
  EXPECT_TRUE(ui.ready(1000 * SlowFactor));
  ui.send("stop\n");
  EXPECT_TRUE(legalReply("startpos moves e2e4", ui.bestmove(3000 * SlowFactor)));
  // Nothing of it was taken: the position and the option are as before.
  EXPECT_EQ(ui.genmoves(), before);
  ui.send("stop\nponderhit\n");  // idle: nothing
  EXPECT_TRUE(ui.ready(1000 * SlowFactor));
  ui.send("xboard\nuci\n");
  std::vector<std::string> lines;
  ASSERT_TRUE(ui.readUntil("uciok", lines, 5000 * SlowFactor));
  bool found = false;
  for (const std::string& l : lines)
    if (l == "option name NullMoveMin type spin default 100 min 0 max 600") found = true;
  EXPECT_TRUE(found);
  // "ponderhit" while thinking does nothing: the think ends on its own depth.
  ui.send("position startpos\ngo depth 4\nponderhit\n");
  EXPECT_TRUE(legalReply("startpos", ui.bestmove(10000 * SlowFactor)));
}

// An interface may send its next position and go right behind "stop", without waiting for the
// stopped search's reply: both are taken after that reply, in order.
TEST_F(UciSearch, PositionAndGoRightBehindStop) {
  for (int round = 0; round < 5; ++round) {
    ui.send("position startpos\ngo infinite\n");
    EXPECT_TRUE(ui.quietFor(200));
    ui.send("stop\nposition startpos moves e2e4\ngo depth 2\n");
    EXPECT_TRUE(legalReply("startpos", ui.bestmove(3000 * SlowFactor)));
    EXPECT_TRUE(legalReply("startpos moves e2e4", ui.bestmove(3000 * SlowFactor)));
  }
  // An analysis started behind the stop still takes the next stop.
  ui.send("position startpos\ngo infinite\n");
  EXPECT_TRUE(ui.quietFor(200));
  ui.send("stop\nposition startpos moves d2d4\ngo infinite\n");
  EXPECT_TRUE(legalReply("startpos", ui.bestmove(3000 * SlowFactor)));
  EXPECT_TRUE(ui.quietFor(500));
  ui.send("stop\n");
  EXPECT_TRUE(legalReply("startpos moves d2d4", ui.bestmove(3000 * SlowFactor)));
  EXPECT_TRUE(ui.ready(1000 * SlowFactor));
}

// A stop already waiting when the search starts still gets a legal move, never UCI's null move
// while the position has one.
TEST_F(UciSearch, StopBeforeAnyIteration) {
  const char* positions[] = {
      "startpos", "startpos moves e2e4 e7e5 g1f3", "fen 7k/8/8/8/8/8/6q1/7K w - - 0 1",
      "fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"};
  for (const char* pos : positions)
    for (const char* go :
         {"go infinite", "go wtime 600000 btime 600000", "go ponder", "go depth 30"}) {
      ui.send(std::string("position ") + pos + "\n" + go + "\nstop\n");
      const std::string reply = ui.bestmove(3000 * SlowFactor);
      EXPECT_TRUE(legalReply(pos, reply)) << pos << " " << go << ": " << reply;
    }
}

TEST_F(UciSearch, QuitDuringASearch) {
  ui.send("position startpos\ngo infinite\n");
  EXPECT_TRUE(ui.quietFor(300));
  ui.send("quit\n");
  EXPECT_EQ(ui.child.waitExit(3000 * SlowFactor), 0);
  EXPECT_EQ(ui.child.readToEnd(1000).find("bestmove"), std::string::npos);
}

TEST_F(UciSearch, EndOfInputDuringALimitedSearchGivesItsReply) {
  ui.send("position startpos\ngo depth 6\n");
  ui.child.closeInput();
  const std::string rest = ui.child.readToEnd(30000 * SlowFactor);
  EXPECT_EQ(ui.child.waitExit(5000), 0);
  EXPECT_NE(rest.find("info depth 6 "), std::string::npos) << rest;
  EXPECT_EQ(rest.find("info depth 7 "), std::string::npos);
  const size_t at = rest.find("bestmove ");
  ASSERT_NE(at, std::string::npos);
  EXPECT_TRUE(legalReply("startpos", rest.substr(at, rest.find('\n', at) - at)));
}

TEST_F(UciSearch, EndOfInputDuringAnAnalysisStopsIt) {
  for (const char* go : {"go infinite", "go ponder wtime 600000 btime 600000", "go"}) {
    UciInterface other;
    TempDir folder;
    ASSERT_TRUE(other.start(folder.path()));
    other.send(std::string("position startpos moves d2d4\n") + go + "\n");
    EXPECT_TRUE(other.quietFor(300));
    const auto t = UciInterface::Clock::now();
    other.child.closeInput();
    const std::string rest = other.child.readToEnd(3000 * SlowFactor);
    EXPECT_LE(msSince(t), 1000 * SlowFactor) << go;
    EXPECT_EQ(other.child.waitExit(2000), 0) << go;
    const size_t at = rest.find("bestmove ");
    ASSERT_NE(at, std::string::npos) << go;
    EXPECT_TRUE(legalReply("startpos moves d2d4", rest.substr(at, rest.find('\n', at) - at)));
  }
  // A held reply ends the same way.
  ui.send("position fen 7k/8/8/8/8/8/6q1/7K w - - 0 1\ngo infinite\n");
  EXPECT_TRUE(ui.quietFor(300));
  ui.child.closeInput();
  const std::string rest = ui.child.readToEnd(3000 * SlowFactor);
  EXPECT_NE(rest.find("bestmove h1g2 "), std::string::npos);
  EXPECT_EQ(ui.child.waitExit(2000), 0);
}

TEST_F(UciSearch, EndOfInputAfterPonderhitLetsTheThinkRunOn) {
  // After the ponderhit the search is a think on the clock: it runs on to its budget (90 s over
  // 30: 3 s, of which two thirds pass before no new iteration begins).
  ui.send("position startpos moves e2e4\ngo ponder wtime 90000 btime 90000\n");
  EXPECT_TRUE(ui.quietFor(300));
  ui.send("ponderhit\n");
  const auto t = UciInterface::Clock::now();
  ui.child.closeInput();
  const std::string rest = ui.child.readToEnd(10000 * SlowFactor);
  EXPECT_EQ(ui.child.waitExit(2000), 0);
  const size_t at = rest.find("bestmove ");
  ASSERT_NE(at, std::string::npos);
  EXPECT_TRUE(legalReply("startpos moves e2e4", rest.substr(at, rest.find('\n', at) - at)));
  EXPECT_GE(msSince(t), 1000);
}

// "go depth N" searches N iterations: a ponder move comes only from the third on.
TEST_F(UciSearch, PonderMoveOnlyPastTheSecondIteration) {
  for (int depth : {1, 2, 3, 4}) {
    SCOPED_TRACE(depth);
    ui.send("position startpos moves e2e4\ngo depth " + std::to_string(depth) + "\n");
    const std::string reply = ui.bestmove(10000 * SlowFactor);
    EXPECT_TRUE(legalReply("startpos moves e2e4", reply));
    EXPECT_EQ(parseReply(reply).ponder.empty(), depth <= 2) << reply;
  }
}

// Clocks and times beyond what the engine stores print as stored: the largest unsigned 32-bit
// number of centiseconds, never a negative one.
TEST_F(UciSearch, ClocksTooLargeToStorePrintAsStored) {
  const struct {
    const char* go;
    const char* line;  // the time line, "#" for any number
  } cases[] = {
      {"go wtime 99999999999999999999 btime 99999999999999999999",
       "## (Think) Left time: 4294967295 Thinking time: #"},
      {"go movetime 1e400", "## (Think) Left time: 0 Thinking time: 4294967295"},
      {"go wtime 429496729500 btime 1000 winc 99999999999999",
       "## (Think) Left time: 4294967295 Thinking time: #"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.go);
    ui.send(std::string("position startpos\n") + c.go + "\n");
    std::vector<std::string> lines;
    ASSERT_TRUE(ui.readUntil("## (Think)", lines, 5000 * SlowFactor));
    const std::string& line = lines.back();
    const std::string pattern = c.line;
    const size_t hash = pattern.find('#', 3);
    if (hash == std::string::npos) {
      EXPECT_EQ(line, pattern);
    } else {
      EXPECT_EQ(line.substr(0, hash), pattern.substr(0, hash));
      const std::string number = line.substr(hash);
      EXPECT_FALSE(number.empty());
      EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << line;
    }
    ui.send("stop\n");
    EXPECT_TRUE(legalReply("startpos", ui.bestmove(5000 * SlowFactor)));
  }
}

// Every clock and limit of the walk answers; none searches without end.
TEST_F(UciSearch, GoArgumentsAlwaysAnswer) {
  const char* small = "fen 8/8/4k3/8/8/3K4/8/8 w - - 0 1";
  struct Case {
    const char* position;
    const char* go;
    int withinMs;
  };
  const Case cases[] = {
      {"startpos", "go wtime 9 btime 9", 3000},
      {"startpos", "go wtime 0 btime 0", 3000},
      {"startpos", "go wtime -100 btime -100 winc -5 binc -5", 3000},
      {"startpos", "go wtime abc btime abc", 3000},
      {"startpos", "go wtime btime 500", 3000},
      {"startpos", "go movetime 5", 3000},
      {"startpos", "go movetime 0", 3000},
      {"startpos", "go movetime -20", 3000},
      {"startpos", "go depth 0", 3000},
      {"startpos", "go depth -3", 3000},
      {"startpos", "go nodes 20000", 5000},
      {"startpos", "go depth 3 movestogo 1", 5000},
      {"startpos moves e2e4", "go wtime 900 btime 800", 3000},
      {"startpos", "go wtime 995 btime 150.9", 3000},
      {small, "go depth 99", 10000},
      {small, "go wtime 1e12 btime 1e12", 10000},
      {small, "go movestogo 99999999999 nodes 99999999999 depth", 10000},
  };
  for (const Case& c : cases) {
    ui.send(std::string("position ") + c.position + "\n" + c.go + "\n");
    const auto t = UciInterface::Clock::now();
    const std::string reply = ui.bestmove(c.withinMs * SlowFactor);
    EXPECT_FALSE(reply.empty()) << c.go << " did not answer within " << c.withinMs << " ms";
    if (reply.empty()) {
      ui.send("stop\n");
      ui.bestmove(3000);
      continue;
    }
    EXPECT_TRUE(legalReply(c.position, reply)) << c.go;
    (void)t;
  }
}

}  // namespace
