// The limits of a search: a stop waiting before it starts, the node limit, depth limits beyond
// the iteration records and below one, fixed times, a depth-limited search with a clock, and a
// stale game result. Every answer is a legal move of the root.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/search/search_fixture.h"
#include "tests/support/playout.h"

namespace {

using searchtest::SearchTest;
using searchtest::ThinkOutcome;

const char* const middlegame =
    "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8";

bool isLegalRootMove(const std::string& fen, Move move) {
  position.setFromFen(fen.c_str());
  for (Move m : legalMovesOf(position)) {
    if (m == move) return true;
  }
  return false;
}

double secondsOf(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST_F(SearchTest, StopCommandsWaitingBeforeTheSearchStillGiveALegalMove) {
  for (ProtocolKind kind : {ProtocolKind::UCI, ProtocolKind::WB, ProtocolKind::Extra}) {
    for (const char* line : {"stop\n", "?\n", "exit\n"}) {
      SCOPED_TRACE(line);
      useProtocol(kind);
      ASSERT_TRUE(input.write(line));
      const auto start = std::chrono::steady_clock::now();
      const ThinkOutcome out = thinkOn(middlegame, 40);
      EXPECT_LT(secondsOf(start), 5.0);
      EXPECT_TRUE(searcher.stop);
      EXPECT_EQ(out.iteration, 1u);
      EXPECT_TRUE(isLegalRootMove(middlegame, out.move));
    }
  }
}

TEST_F(SearchTest, NodeLimitLetsTheFirstIterationFinish) {
  for (uint32_t limit : {1u, 5000u, 60000u}) {
    SCOPED_TRACE(limit);
    searcher.nodeLimit = limit;
    const ThinkOutcome out = thinkOn(middlegame, 40);
    EXPECT_TRUE(searcher.stop);
    EXPECT_GE(out.iteration, 2u);
    EXPECT_GE(out.nodes, limit);
    // Stopped at the first search node at or past the limit, or at the end of iteration 1;
    // what lies between two search nodes is a few quiescence nodes.
    EXPECT_LE(out.nodes, std::max<uint64_t>(limit, searcher.nodesAtIteration[1]) + 1000);
    EXPECT_TRUE(isLegalRootMove(middlegame, out.move));
  }
}

TEST_F(SearchTest, DepthZeroAnswersALegalMove) {
  const ThinkOutcome out = thinkOn(middlegame, 0);
  EXPECT_TRUE(isLegalRootMove(middlegame, out.move));
}

TEST_F(SearchTest, DepthsBeyondTheIterationRecordsRunFortyIterationsAtMost) {
  // While pondering the root declares no draw, and every child of this root is a draw at once.
  const char* const drawn = "8/8/4k3/8/3B4/8/8/4K3 w - - 0 1";
  for (uint32_t depth : {41u, 100u, 4294967295u}) {
    SCOPED_TRACE(depth);
    searcher.mode = SearchMode::Ponder;
    const ThinkOutcome out = thinkOn(drawn, depth);
    EXPECT_EQ(out.iteration, 40u);
    EXPECT_LT(out.nodes, 100000u);
    EXPECT_TRUE(isLegalRootMove(drawn, out.move));
  }
  // The depth cap holds in a timed search too.
  searcher.mode = SearchMode::Think;
  searcher.depthCap = 3;
  setFen(middlegame);
  timeControl.setFixedTime(100000);
  const ThinkOutcome capped = runThink(40);
  EXPECT_EQ(capped.iteration, 3u);
  EXPECT_TRUE(isLegalRootMove(middlegame, capped.move));
}

TEST_F(SearchTest, FixedTimesAreKept) {
  setFen(middlegame);
  timeControl.setFixedTime(1);
  auto start = std::chrono::steady_clock::now();
  ThinkOutcome out = runThink(40);
  EXPECT_LT(secondsOf(start), 1.0);
  EXPECT_TRUE(isLegalRootMove(middlegame, out.move));

  // A fixed time goes on past two thirds of itself.
  setFen(middlegame);
  timeControl.setFixedTime(50);
  start = std::chrono::steady_clock::now();
  out = runThink(40);
  const double taken = secondsOf(start);
  EXPECT_GE(taken, 0.49);
  EXPECT_LT(taken, 5.0);
  EXPECT_TRUE(isLegalRootMove(middlegame, out.move));
}

TEST_F(SearchTest, DepthLimitedSearchNeverStopsOnTime) {
  setFen(middlegame);
  timeControl.setFixedTime(1);
  const ThinkOutcome out = runThink(5);
  EXPECT_FALSE(searcher.stop);
  EXPECT_EQ(out.iteration, 5u);
  EXPECT_EQ(timeControl.budget, 0u);
}

TEST_F(SearchTest, StaleGameResultDoesNotShortenTheSearch) {
  setFen(middlegame);
  searcher.gameResult = GameResult::WhiteMates;
  const ThinkOutcome out = runThink(4);
  EXPECT_EQ(out.iteration, 4u);
  EXPECT_EQ(out.result, GameResult::None);
}

}  // namespace
