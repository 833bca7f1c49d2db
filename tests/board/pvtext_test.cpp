// The principal-variation text: SAN with move numbers, coordinate text, the continuation from
// the transposition table, and the position left as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/position.h"
#include "board/tables.h"
#include "engine/settings.h"
#include "eval/piecevalues.h"
#include "search/searcher.h"
#include "search/transposition.h"
#include "tests/support/chess_text.h"

namespace {

const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// After 1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O: Black to move at ply 9.
const char* const RuyFen = "r1bqkb1r/1ppp1ppp/p1n2n2/4p3/B3P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 5 5";

class PvTextTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { initBoardOnce(); }
  void SetUp() override {
    settings.gameVariant = Variant::Normal;
    settings.hashMB = 1;
    transpositionTable.allocate();
    transpositionTable.age = 1;
    searcher.iteration = 10;
    position.setFromFen(StartFen);
    std::memset(position.pvTable, 0, sizeof position.pvTable);
    std::memset(position.pvLength, 0, sizeof position.pvLength);
  }
  void TearDown() override { transpositionTable.clear(); }

  // Puts the line into row 1 of the variation table (checking each move is legal on the way).
  void setVariation(const std::vector<const char*>& line) {
    int32_t i = 1;
    for (const char* coordinate : line) {
      Move m = parseCoordinateMove(position, coordinate);
      ASSERT_NE(m, 0u) << coordinate;
      position.pvTable[1][i++] = m;
      position.makeMove(&m, 0);
    }
    for (size_t k = 0; k < line.size(); ++k) position.unmakeMove();
    position.pvLength[1] = i;
  }

  // Stores the continuation that follows the variation into the table.
  void storeAfterVariation(const std::vector<const char*>& variation,
                           const std::vector<const char*>& continuation) {
    int made = 0;
    for (const char* coordinate : variation) {
      Move m = parseCoordinateMove(position, coordinate);
      position.makeMove(&m, 0);
      ++made;
    }
    for (const char* coordinate : continuation) {
      Move m = parseCoordinateMove(position, coordinate);
      ASSERT_NE(m, 0u) << coordinate;
      transpositionTable.store(position.hashKey, 1, 0, Exact, m, false, 64);
      position.makeMove(&m, 0);
      ++made;
    }
    for (int i = 0; i < made; ++i) position.unmakeMove();
  }

  std::string text(int mode) {
    const std::string fen = position.positionToFen();
    const uint64_t key = position.hashKey;
    const int32_t ply = position.ply;
    std::string result = "old text";
    pvToText(position, result, mode);
    EXPECT_EQ(position.positionToFen(), fen);
    EXPECT_EQ(position.hashKey, key);
    EXPECT_EQ(position.ply, ply);
    return result;
  }
};

TEST_F(PvTextTest, SanWithMoveNumbersFromWhite) {
  setVariation({"e2e4", "e7e5", "g1f3"});
  EXPECT_EQ(text(0), "1. e4 e5 2. Nf3 ");
}

TEST_F(PvTextTest, SanWithBlackToMoveAtPly9) {
  position.setFromFen(RuyFen);
  ASSERT_EQ(position.ply, 9);
  setVariation({"f8e7", "f1e1", "b7b5", "a4b3"});
  EXPECT_EQ(text(0), "5. ... Be7 6. Re1 b5 7. Bb3 ");
}

TEST_F(PvTextTest, CoordinateMode) {
  position.setFromFen(RuyFen);
  setVariation({"f8e7", "f1e1", "b7b5"});
  EXPECT_EQ(text(1), "f8e7 f1e1 b7b5 ");
}

TEST_F(PvTextTest, TableContinuationInBothModes) {
  setVariation({"e2e4", "e7e5"});
  storeAfterVariation({"e2e4", "e7e5"}, {"g1f3", "b8c6", "f1b5", "a7a6", "b5a4"});
  searcher.iteration = 10;
  EXPECT_EQ(text(1), "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 ");
  EXPECT_EQ(text(0), "1. e4 e5 2. <Nf3>  <Nc6> 3. <Bb5>  <a6> 4. <Ba4> ");
  // The table adds at most iteration moves.
  searcher.iteration = 3;
  EXPECT_EQ(text(1), "e2e4 e7e5 g1f3 b8c6 f1b5 ");
  EXPECT_EQ(text(0), "1. e4 e5 2. <Nf3>  <Nc6> 3. <Bb5> ");
  searcher.iteration = 0;
  EXPECT_EQ(text(1), "e2e4 e7e5 ");
}

TEST_F(PvTextTest, ContinuationAfterABlackMoveAndEmptyVariation) {
  storeAfterVariation({}, {"e2e4", "e7e5", "g1f3"});
  position.pvLength[1] = 1;  // empty variation: only the table's line
  EXPECT_EQ(text(1), "e2e4 e7e5 g1f3 ");
  EXPECT_EQ(text(0), "1. <e4>  <e5> 2. <Nf3> ");
  position.pvLength[1] = 0;
  EXPECT_EQ(text(1), "e2e4 e7e5 g1f3 ");

  setVariation({"e2e4"});
  EXPECT_EQ(text(0), "1. e4  <e5> 2. <Nf3> ");
}

TEST_F(PvTextTest, OtherModesGiveAnEmptyText) {
  setVariation({"e2e4", "e7e5"});
  EXPECT_EQ(text(2), "");
  EXPECT_EQ(text(-1), "");
  // Nothing at all: an empty variation and an empty table.
  position.pvLength[1] = 1;
  EXPECT_EQ(text(0), "");
  EXPECT_EQ(text(1), "");
}

}  // namespace
