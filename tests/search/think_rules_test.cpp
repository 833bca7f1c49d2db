// Smaller rules of think: the resignation test, when a ponder move is given, the ponder set-up
// outside UCI, the only move (answered at once unless pondering), the time line, the moves to
// go, the book move and the pruning switches.
#include <gtest/gtest.h>

#include <string>

#include "tests/search/search_fixture.h"
#include "tests/support/book_writer.h"
#include "tests/support/playout.h"
#include "tests/support/temp_dir.h"

namespace {

using searchtest::SearchTest;
using searchtest::ThinkOutcome;

const char* const middlegame =
    "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8";

bool isLegalHere(Move move) {
  for (Move m : legalMovesOf(position)) {
    if (m == move) return true;
  }
  return false;
}

TEST_F(SearchTest, ResignOnlyWhenLostClearlyDeepEnoughWithTimeAndNotInCheck) {
  const char* const quiet = "6k1/5ppp/8/8/8/3q4/5PPP/6K1 w - - 0 1";
  const char* const checked = "6k1/5ppp/8/8/8/8/5PPP/6qK w - - 0 1";
  const struct {
    const char* fen;
    int32_t score;
    uint32_t iteration;
    uint32_t opponentTime;
    bool inCheck;
    bool resign;
  } cases[] = {
      {quiet, -850, 6, 20000, false, true},
      {quiet, -849, 6, 20000, false, false},
      {quiet, -32267, 6, 20000, false, true},
      {quiet, -32268, 6, 20000, false, false},  // being mated never resigns
      {quiet, -2000, 5, 20000, false, false},
      {quiet, -2000, 6, 19999, false, false},
      {checked, -2000, 6, 20000, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.score);
    setFen(c.fen);
    ASSERT_EQ(position.isInCheck(), c.inCheck);
    searcher.score = c.score;
    searcher.iteration = c.iteration;
    timeControl.opponentTime = c.opponentTime;
    EXPECT_EQ(searcher.shouldResign(), c.resign);
  }
}

TEST_F(SearchTest, PonderMoveOnlyWhenPonderingDeepEnoughAndNoMate) {
  ThinkOutcome out = thinkOn(middlegame, 5);
  ASSERT_NE(out.ponderMove, 0u);
  position.makeMove(&out.move, 0);
  EXPECT_TRUE(isLegalHere(out.ponderMove));
  position.unmakeMove();

  searcher.ponderEnabled = 0;
  EXPECT_EQ(thinkOn(middlegame, 5).ponderMove, 0u);
  searcher.ponderEnabled = 1;
  // Stopped in iteration 2 (the node limit lets iteration 1 finish).
  searcher.nodeLimit = 1;
  out = thinkOn(middlegame, 40);
  searcher.nodeLimit = 0;
  EXPECT_EQ(out.iteration, 2u);
  EXPECT_EQ(out.ponderMove, 0u);
  // A mate in two: the score is a mate score.
  out = thinkOn("6k1/5ppp/8/8/8/8/1r3PPP/R5K1 w - - 0 1", 5);
  EXPECT_GT(out.score, 32267);
  EXPECT_EQ(out.ponderMove, 0u);
}

// A search that runs every iteration its limit allows ends on the last one searched: the
// ponder move (given only past iteration 2) and the resignation test (from iteration 6) read it.
TEST_F(SearchTest, DepthLimitsEndOnTheLastIterationSearched) {
  const char* const drawn = "k7/8/P7/8/8/8/8/K7 w - - 0 1";
  const struct {
    uint32_t maxDepth;
    bool ponderMove;
  } cases[] = {{1, false}, {2, false}, {3, true}, {5, true}, {40, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.maxDepth);
    emptyTables();
    const ThinkOutcome out = thinkOn(drawn, c.maxDepth);
    EXPECT_FALSE(searcher.stop);
    EXPECT_EQ(out.iteration, c.maxDepth);
    EXPECT_EQ(out.ponderMove != 0, c.ponderMove);
  }
  // A queen down: resigned after six iterations, not after five.
  const char* const lost = "6k1/5ppp/8/8/8/3q4/5PPP/6K1 w - - 0 1";
  for (uint32_t depth : {5u, 6u}) {
    SCOPED_TRACE(depth);
    const ThinkOutcome out = thinkOn(lost, depth);
    ASSERT_LE(out.score, settings.resignValue);
    timeControl.opponentTime = 20000;
    EXPECT_EQ(searcher.shouldResign(), depth >= 6);
  }
}

TEST_F(SearchTest, OnlyMoveIsAnsweredAtOnceUnlessPondering) {
  const char* const only = "7k/8/8/8/8/8/6q1/7K w - - 0 1";
  ThinkOutcome out = thinkOn(only, 40);
  EXPECT_EQ(moveToCoordinate(out.move), "h1g2");
  EXPECT_EQ(out.nodes, 0u);
  EXPECT_EQ(out.ponderMove, 0u);

  searcher.mode = SearchMode::Ponder;
  out = thinkOn(only, 3);
  EXPECT_EQ(moveToCoordinate(out.move), "h1g2");
  EXPECT_GT(out.nodes, 0u);
}

TEST_F(SearchTest, PonderingOutsideUciPlaysTheExpectedReplyFirst) {
  useProtocol(ProtocolKind::WB);
  setFen(middlegame);
  const Move expected = parseCoordinateMove(position, "d4c5");
  ASSERT_NE(expected, 0u);
  const int32_t plyBefore = position.ply;
  searcher.mode = SearchMode::Ponder;
  searcher.ponderMove = expected;
  const std::string before = logText();
  const ThinkOutcome out = runThink(3);
  const std::string text = logText().substr(before.size());
  EXPECT_NE(text.find("Hint: dxc5\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("(Think)"), std::string::npos) << "no time line while pondering";
  // The reply stays made: the answer is a move of the position after it.
  EXPECT_EQ(position.ply, plyBefore + 1);
  EXPECT_TRUE(isLegalHere(out.move));
  EXPECT_EQ(out.ponderMove, 0u);
}

TEST_F(SearchTest, TimedSearchPrintsItsBudget) {
  useProtocol(ProtocolKind::Extra);
  setFen(middlegame);
  timeControl.setFixedTime(20);
  const std::string before = logText();
  const ThinkOutcome out = runThink(40);
  const std::string text = logText().substr(before.size());
  EXPECT_NE(text.find("## (Think) Left time: 0 Thinking time: 20\n"), std::string::npos) << text;
  EXPECT_TRUE(isLegalHere(out.move));
}

TEST_F(SearchTest, PruningSwitchesPruneAndKeepTheMoveLegal) {
  settings.futility = true;
  settings.deltaPrune = true;
  const char* const fens[] = {
      middlegame,
      "2r3k1/1q3pp1/4p2p/3pP3/1p1P4/1P3Q1P/5PP1/2R3K1 w - - 0 30",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
  };
  uint64_t futility = 0, razor = 0, delta = 0;
  for (const char* fen : fens) {
    emptyTables();
    const ThinkOutcome out = thinkOn(fen, 7);
    EXPECT_TRUE(isLegalHere(out.move)) << fen;
    futility += searchStats.futilityCuts;
    razor += searchStats.razorReductions;
    delta += searchStats.deltaCuts;
  }
  EXPECT_GT(futility, 0u);
  EXPECT_GT(razor, 0u);
  EXPECT_GT(delta, 0u);
}

TEST_F(SearchTest, WinBoardMovesPerPeriodCountsTheMovesToGoFromThePly) {
  // Move 11 (ply 20) under 40 moves in 5 minutes: 30 moves to go, 30000 / 30 x 0.9 = 900.
  for (ProtocolKind kind : {ProtocolKind::WB, ProtocolKind::Extra}) {
    SCOPED_TRACE(static_cast<int>(kind));
    useProtocol(kind);
    setFen("r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 11");
    ASSERT_EQ(position.ply, 20);
    timeControl.setMovesPerPeriod(40, 30000);  // 5 minutes in centiseconds
    timeControl.movesToGo = 7;
    ASSERT_TRUE(input.write("?\n"));  // ends the search at its first poll
    const std::string before = logText();
    const ThinkOutcome out = runThink(40);
    const std::string text = logText().substr(before.size());
    EXPECT_TRUE(isLegalHere(out.move));
    if (kind == ProtocolKind::WB) {
      EXPECT_EQ(timeControl.movesToGo, 30u);
      EXPECT_NE(text.find("## (Think) Left time: 30000 Thinking time: 900\n"), std::string::npos)
          << text;
    } else {
      // Other protocols count no moves to go: the whole period is the divisor.
      EXPECT_EQ(timeControl.movesToGo, 0u);
      EXPECT_NE(text.find("## (Think) Left time: 30000 Thinking time: 675\n"), std::string::npos)
          << text;
    }
  }
}

}  // namespace

namespace {

TEST_F(SearchTest, BookMoveIsPlayedWithoutASearchWhileTheGateHolds) {
  TempDir folder;
  BookWriter book;
  book.addLine("e2e4", 10, 0, 0);
  ASSERT_TRUE(book.write(folder.file("tiny.bin")));
  const std::string savedBook = settings.bookFile;
  settings.bookFile = folder.file("tiny.bin");
  settings.ownBook = true;
  useProtocol(ProtocolKind::WB);

  // A new game opens the gate: the book answers, nothing is searched.
  position.newGame();
  timeControl.clear();
  std::string before = logText();
  ThinkOutcome out = runThink(40);
  std::string text = logText().substr(before.size());
  EXPECT_EQ(moveToCoordinate(out.move), "e2e4");
  EXPECT_EQ(searcher.bookMove, 1);
  EXPECT_EQ(out.nodes, 0u);
  EXPECT_NE(text.find("0 1 0 0 e4 (Book move)\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("Nodes:"), std::string::npos) << "no statistics after a book move";
  EXPECT_EQ(text.find("(Think)"), std::string::npos) << text;

  // Analysing never asks the book; nor does a search with the book file missing.
  position.newGame();
  timeControl.clear();
  searcher.mode = SearchMode::Analyse;
  out = runThink(3);
  EXPECT_EQ(searcher.bookMove, 0);
  EXPECT_GT(out.nodes, 0u);
  EXPECT_TRUE(isLegalHere(out.move));

  searcher.mode = SearchMode::Think;
  settings.bookFile = folder.file("missing.bin");
  position.newGame();
  timeControl.clear();
  out = runThink(3);
  EXPECT_EQ(searcher.bookMove, 0);
  EXPECT_GT(out.nodes, 0u);
  EXPECT_TRUE(isLegalHere(out.move));

  settings.bookFile = savedBook;
  settings.ownBook = false;
}

}  // namespace
