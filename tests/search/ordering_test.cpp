// Move ordering and the search helpers: scores by hash move, exchange value, killers, history and
// root nodes; selection best first; the variation table; history, killers; the extension cap.
#include "search/ordering.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "board/position.h"
#include "board/tables.h"
#include "engine/settings.h"
#include "eval/piecevalues.h"
#include "search/searcher.h"
#include "tests/support/chess_text.h"

namespace {

using namespace ordering;

// White: Ka1, Pa4, Ne4, Qh3. Black: Kh8, Pg7, Nf6, Ph6, Nb5.
// axb5 wins a knight (+300), Nxf6 gxf6 is even (0), Qxh6 gxh6 loses the queen for a pawn (-800).
const char* const CaptureFen = "7k/6p1/5n1p/1n6/P3N3/7Q/8/K7 w - - 0 1";

class OrderingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { initBoardOnce(); }
  void SetUp() override {
    settings.gameVariant = Variant::Normal;
    searcher.position = &position;
    searcher.followPV = 0;
    searcher.iteration = 1;
    std::memset(searcher.rootMoveNodes, 0, sizeof searcher.rootMoveNodes);
    setFen(CaptureFen);
  }

  void setFen(const char* fen) {
    position.setFromFen(fen);
    std::memset(position.history, 0, sizeof position.history);
    std::memset(position.killer1, 0, sizeof position.killer1);
    std::memset(position.killer2, 0, sizeof position.killer2);
    std::memset(position.pvTable, 0, sizeof position.pvTable);
    std::memset(position.pvLength, 0, sizeof position.pvLength);
    position.generateAllMoves(moves);
    count = static_cast<int32_t>(position.moveCount);
  }

  int32_t indexOf(const char* coordinate) const {
    for (int32_t i = 0; i < count; ++i)
      if (moveToCoordinate(moves[i]) == coordinate) return i;
    ADD_FAILURE() << "no move " << coordinate;
    return 0;
  }
  Move move(const char* coordinate) const { return moves[indexOf(coordinate)]; }
  int32_t& history(const char* coordinate) {
    const Move m = move(coordinate);
    return position.history[position.board[Origen(m)]][Destino(m)];
  }
  void order(Move hashMove, int32_t ply) {
    searcher.orderMoves(moves, scores, exchange, count, hashMove, ply);
  }
  int32_t score(const char* coordinate) const { return scores[indexOf(coordinate)]; }
  int32_t exchangeOf(const char* coordinate) const { return exchange[indexOf(coordinate)]; }

  // The moves in the order pickNextMove hands them out.
  std::vector<std::string> picked() {
    std::vector<std::string> result;
    Move m;
    int32_t index;
    while (searcher.pickNextMove(m, index, moves, scores, count) != 0) {
      EXPECT_EQ(m, moves[index]);
      result.push_back(moveToCoordinate(m));
    }
    EXPECT_EQ(index, NoIndex);
    EXPECT_EQ(m, 0u);
    return result;
  }

  Move moves[256];
  int32_t scores[256];
  int32_t exchange[256];
  int32_t count = 0;
};

TEST_F(OrderingTest, CapturesScoredByExchangeValue) {
  order(0, 3);
  struct Case {
    const char* move;
    int32_t exchange;
    int32_t score;
  };
  const Case cases[] = {
      {"a4b5", 300, 10000300}, {"e4f6", 0, 10000000},
      {"h3h6", -800, -800},  // a losing capture ranks below every quiet move
      {"a1b2", 0, 0},        // quiet moves: no exchange part
      {"h3d7", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(exchangeOf(c.move), c.exchange) << c.move;
    EXPECT_EQ(score(c.move), c.score) << c.move;
  }
}

TEST_F(OrderingTest, NormalModeBonusesAndPickOrder) {
  history("h3h6") = 3;   // losing capture
  history("e4f6") = 40;  // even capture
  history("a1a2") = 25;  // quiet, also the hash move
  history("h3g4") = 90;
  history("h3h5") = 60;
  history("a1b2") = 7;  // quiet, second killer
  position.killer1[5] = move("e4d6");
  position.killer2[5] = move("a1b2");
  position.killer1[4] = move("h3g3");  // another ply's killers do not count
  order(move("a1a2"), 5);

  EXPECT_EQ(score("a1a2"), HashMoveBonus + 25);  // the hash move also collects its history
  EXPECT_EQ(score("a4b5"), CaptureBonus + 300);
  EXPECT_EQ(score("e4f6"), CaptureBonus + 0 + 40);
  EXPECT_EQ(score("e4d6"), Killer1Bonus);
  EXPECT_EQ(score("a1b2"), Killer2Bonus + 7);
  EXPECT_EQ(score("h3g4"), 90);
  EXPECT_EQ(score("h3h5"), 60);
  EXPECT_EQ(score("h3g3"), 0);
  EXPECT_EQ(score("h3h6"), -800 + 3);

  const std::vector<std::string> order = picked();
  ASSERT_EQ(static_cast<int32_t>(order.size()), count);
  const std::vector<std::string> head = {"a1a2", "a4b5", "e4f6", "e4d6", "a1b2", "h3g4", "h3h5"};
  EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 7), head);
  EXPECT_EQ(order.back(), "h3h6");
  // Every score is marked taken.
  for (int32_t i = 0; i < count; ++i) EXPECT_EQ(scores[i], TakenScore);
}

TEST_F(OrderingTest, KillersAndHashOnCapturesToo) {
  position.killer1[2] = move("a4b5");
  position.killer2[2] = move("h3h6");
  order(move("e4f6"), 2);
  EXPECT_EQ(score("a4b5"), CaptureBonus + 300 + Killer1Bonus);
  EXPECT_EQ(score("h3h6"), -800 + Killer2Bonus);
  EXPECT_EQ(score("e4f6"), HashMoveBonus + CaptureBonus);
}

TEST_F(OrderingTest, VariationModeAwayFromTheRoot) {
  history("h3g4") = 90;
  history("e4d6") = 11;
  history("a1a2") = 25;
  position.killer1[3] = move("a1b1");
  position.pvTable[1][3] = move("e4d6");
  searcher.followPV = 1;
  order(move("a1a2"), 3);
  EXPECT_EQ(searcher.followPV, 1);               // the node holds the variation's move
  EXPECT_EQ(score("e4d6"), HashMoveBonus + 11);  // variation move: bonus, then history
  EXPECT_EQ(score("a1a2"), HashMoveBonus);       // hash move: nothing beyond the bonus
  EXPECT_EQ(score("a4b5"), CaptureBonus + 300);
  EXPECT_EQ(score("a1b1"), Killer1Bonus);
  EXPECT_EQ(score("h3g4"), 90);

  // Without the variation's move in the list the flag stays clear.
  position.pvTable[1][3] = makeMoveWord(0, 1, BlackRook);
  searcher.followPV = 1;
  order(0, 3);
  EXPECT_EQ(searcher.followPV, 0);
  EXPECT_EQ(score("e4d6"), 11);
  // Once clear, the normal mode runs and the variation table is not consulted.
  position.pvTable[1][3] = move("e4d6");
  order(0, 3);
  EXPECT_EQ(searcher.followPV, 0);
  EXPECT_EQ(score("e4d6"), 11);
}

TEST_F(OrderingTest, VariationMoveThatIsAlsoTheHashMoveGetsTwoBonuses) {
  position.pvTable[1][1] = move("a4b5");
  searcher.followPV = 1;
  searcher.iteration = 5;
  order(move("a4b5"), 1);
  EXPECT_EQ(score("a4b5"), 2 * HashMoveBonus + CaptureBonus + 300);
}

TEST_F(OrderingTest, RootOrderedByNodesFromTheSecondIteration) {
  history("h3g4") = 90;
  position.killer1[1] = move("a1b1");
  searcher.rootMoveNodes[indexOf("h3g4")] = 250;
  searcher.rootMoveNodes[indexOf("a1a2")] = 123456;
  searcher.rootMoveNodes[indexOf("e4d6")] = 99;
  searcher.rootMoveNodes[indexOf("e4c5")] = 5000;
  position.pvTable[1][1] = move("e4c5");

  searcher.iteration = 2;
  searcher.followPV = 1;
  order(move("h3h5"), 1);
  EXPECT_EQ(score("h3g4"), 2);  // 250 / 100; no history
  EXPECT_EQ(score("a1a2"), 1234);
  EXPECT_EQ(score("e4d6"), 0);
  EXPECT_EQ(score("a1b1"), 0);                   // no killers either
  EXPECT_EQ(score("e4c5"), HashMoveBonus + 50);  // the variation move and its nodes
  EXPECT_EQ(score("h3h5"), HashMoveBonus);
  EXPECT_EQ(score("a4b5"), CaptureBonus + 300);
  EXPECT_EQ(searcher.followPV, 1);

  // The first iteration uses history and killers (the nodes are not yet known).
  searcher.iteration = 1;
  searcher.followPV = 1;
  order(0, 1);
  EXPECT_EQ(score("h3g4"), 90);
  EXPECT_EQ(score("a1b1"), Killer1Bonus);
  EXPECT_EQ(score("a1a2"), 0);
}

TEST_F(OrderingTest, SaturatedHistoryKeepsScoresInRange) {
  history("a1a2") = HistoryLimit;
  position.killer1[6] = move("a1a2");
  history("a4b5") = HistoryLimit;
  position.killer2[6] = move("a4b5");
  order(move("a4b5"), 6);
  EXPECT_EQ(score("a1a2"), HistoryLimit + Killer1Bonus);
  EXPECT_EQ(score("a4b5"), HashMoveBonus + CaptureBonus + 300 + HistoryLimit + Killer2Bonus);
  EXPECT_GT(score("a4b5"), 0);
}

TEST(PickNextMove, EmptyTakenTiesAndTheTakenMark) {
  Searcher& s = searcher;
  const Move list[4] = {11, 22, 33, 44};
  Move m = 99;
  int32_t index = 5;
  int32_t scores[4] = {5, 9, 9, -999999};
  EXPECT_EQ(s.pickNextMove(m, index, list, scores, 0), 0u);  // empty list
  EXPECT_EQ(index, NoIndex);
  EXPECT_EQ(m, 0u);

  const int32_t expected[4] = {1, 2, 0, 3};  // the tie goes to the lower index first
  for (int32_t e : expected) {
    EXPECT_EQ(s.pickNextMove(m, index, list, scores, 4), list[e]);
    EXPECT_EQ(index, e);
    EXPECT_EQ(m, list[e]);
    EXPECT_EQ(scores[e], TakenScore);
  }
  EXPECT_EQ(s.pickNextMove(m, index, list, scores, 4), 0u);  // all taken
  EXPECT_EQ(index, NoIndex);
  int32_t below[2] = {-1000001, TakenScore};  // nothing above the mark is left
  EXPECT_EQ(s.pickNextMove(m, index, list, below, 2), 0u);
}

// The order of the lists against a plain reading of the rule (the first index with the highest
// score above TakenScore), for every length up to 70 and many ties, marks and scores below the
// mark.
TEST(PickNextMove, OrderOfRandomListsFollowsTheRule) {
  Searcher& s = searcher;
  std::mt19937 random(1234);
  Move list[70];
  for (int32_t i = 0; i < 70; ++i) list[i] = Move(100 + i);
  const int32_t values[] = {TakenScore - 1, TakenScore,       -5, 0, 0, 3, 3, 7,
                            CaptureBonus,   HashMoveBonus + 1};
  for (int round = 0; round < 3000; ++round) {
    const int32_t count = round % 71;
    int32_t scores[70];
    int32_t reference[70];
    for (int32_t i = 0; i < count; ++i) {
      scores[i] = round % 3 == 0 ? int32_t(random() % 50) - 20 : values[random() % 10];
      reference[i] = scores[i];
    }
    for (;;) {
      int32_t expected = NoIndex;
      for (int32_t i = 0; i < count; ++i)
        if (reference[i] > TakenScore &&
            (expected == NoIndex || reference[i] > reference[expected]))
          expected = i;
      Move m = 1;
      int32_t index = 0;
      const Move got = s.pickNextMove(m, index, list, scores, count);
      ASSERT_EQ(index, expected) << "round " << round;
      if (expected == NoIndex) {
        ASSERT_EQ(got, 0u);
        break;
      }
      ASSERT_EQ(got, list[expected]);
      reference[expected] = TakenScore;
      for (int32_t i = 0; i < count; ++i) ASSERT_EQ(scores[i], reference[i]);
    }
  }
}

class HelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    searcher.position = &position;
    std::memset(position.history, 0, sizeof position.history);
    std::memset(position.killer1, 0, sizeof position.killer1);
    std::memset(position.killer2, 0, sizeof position.killer2);
    std::memset(position.pvTable, 0, sizeof position.pvTable);
    std::memset(position.pvLength, 0, sizeof position.pvLength);
    std::memset(position.board, 0, sizeof position.board);
  }
};

TEST_F(HelperTest, UpdatePvCopiesTheChildRow) {
  // Child row 4 holds a, b, c in columns 4..6.
  position.pvTable[4][4] = 101;
  position.pvTable[4][5] = 102;
  position.pvTable[4][6] = 103;
  position.pvLength[4] = 7;
  position.pvTable[3][7] = 555;  // beyond the new length: left alone
  searcher.updatePv(3, 100);
  EXPECT_EQ(position.pvLength[3], 7);
  const Move expected[4] = {100, 101, 102, 103};
  for (int j = 0; j < 4; ++j) EXPECT_EQ(position.pvTable[3][3 + j], expected[j]) << j;
  EXPECT_EQ(position.pvTable[3][7], 555u);

  // An empty child row leaves a row of one move.
  position.pvLength[9] = 9;
  searcher.updatePv(8, 200);
  EXPECT_EQ(position.pvLength[8], 9);
  EXPECT_EQ(position.pvTable[8][8], 200u);
}

TEST_F(HelperTest, UpdateHistoryAddsWholePliesAndSaturates) {
  const Move m = makeMoveWord(62, 45, WhiteKnight);  // g1f3
  position.board[62] = WhiteKnight;
  int32_t& counter = position.history[WhiteKnight][45];
  struct Case {
    int32_t depth;
    int32_t after;
  };
  const Case cases[] = {{16, 1}, {40, 3}, {15, 3}, {160, 13}, {-17, 12}};
  for (const Case& c : cases) {
    searcher.updateHistory(m, c.depth);
    EXPECT_EQ(counter, c.after) << c.depth;
  }
  // The counter is found by the piece on the from square.
  position.board[62] = WhiteRook;
  searcher.updateHistory(m, 32);
  EXPECT_EQ(position.history[WhiteRook][45], 2);
  position.board[62] = WhiteKnight;

  // An analysis of hours: the counter stops at its limit instead of overflowing.
  counter = HistoryLimit - 1;
  searcher.updateHistory(m, 16 * 40);
  EXPECT_EQ(counter, HistoryLimit);
  for (int i = 0; i < 1000; ++i) searcher.updateHistory(m, 0x7FFFFFF0);
  EXPECT_EQ(counter, HistoryLimit);
}

TEST_F(HelperTest, UpdateKillers) {
  const int ply = 7;
  searcher.updateKillers(10, ply);
  EXPECT_EQ(position.killer1[ply], 10u);
  EXPECT_EQ(position.killer2[ply], 0u);
  searcher.updateKillers(20, ply);
  EXPECT_EQ(position.killer1[ply], 20u);
  EXPECT_EQ(position.killer2[ply], 10u);
  searcher.updateKillers(20, ply);  // the first killer again: nothing changes
  EXPECT_EQ(position.killer1[ply], 20u);
  EXPECT_EQ(position.killer2[ply], 10u);
  searcher.updateKillers(10, ply);  // the second killer comes first again
  EXPECT_EQ(position.killer1[ply], 10u);
  EXPECT_EQ(position.killer2[ply], 20u);
  EXPECT_EQ(position.killer1[ply + 1], 0u);
}

TEST(LimitExtension, CapAndFading) {
  struct Case {
    uint32_t iteration;
    int32_t ply;
    int32_t extension;
    int32_t result;
  };
  const Case cases[] = {
      {3, 1, 16, 16}, {3, 6, 16, 16},   {3, 6, 24, 16},  {3, 4, 12, 12},
      {3, 7, 16, 13},  // 5 * 16 / 6
      {3, 9, 16, 8},  {3, 9, 12, 6},    {3, 11, 16, 2},  {3, 12, 16, 0},
      {3, 13, 16, 0}, {3, 40, 16, 0},   {3, 9, -16, -8}, {3, 10, -12, -4},
      {3, 8, 0, 0},   {10, 20, 40, 16}, {10, 30, 16, 8}, {1, 3, 16, 8},
      {0, 1, 16, 0},  // before any iteration nothing is extended
  };
  for (const Case& c : cases) {
    searcher.iteration = c.iteration;
    int32_t extension = c.extension;
    searcher.limitExtension(extension, c.ply);
    EXPECT_EQ(extension, c.result)
        << "iteration " << c.iteration << " ply " << c.ply << " extension " << c.extension;
  }
}

}  // namespace
