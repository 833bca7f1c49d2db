// The piece-value table built from the settings.
#include <gtest/gtest.h>

#include "board/types.h"
#include "engine/settings.h"
#include "eval/piecevalues.h"

namespace {

// Checks that initPieceValues copies the piece values from the global settings into the table, and
// that later changes to the settings wait for the next call. The tests overwrite both globals, so
// the fixture keeps the old settings and puts them back afterwards, restoring them before it
// rebuilds the table.
class PieceValues : public ::testing::Test {
 protected:
  void SetUp() override { saved = settings; }
  void TearDown() override {
    settings = saved;
    initPieceValues();
  }
  Settings saved;
};

TEST_F(PieceValues, DefaultsByPieceCode) {
  settings = Settings();
  initPieceValues();
  // Needs 32 bits, as the king's 50000 is beyond a signed 16-bit value.
  const int32_t expected[13] = {0, 100, 100, 300, 300, 50000, 50000, 500, 500, 900, 900, 300, 300};
  for (int code = 0; code < 13; ++code) EXPECT_EQ(pieceValues[code], expected[code]) << code;
}

TEST_F(PieceValues, FollowTheSettingsWithTheirSign) {
  // With the sign lost in a 16-bit to 32-bit conversion, this would come out as 65535.
  settings.pawnValue = -1;
  settings.knightValue = 32767;
  settings.bishopValue = -32768;
  settings.rookValue = 480;
  settings.queenValue = 0;
  initPieceValues();
  EXPECT_EQ(pieceValues[WhitePawn], -1);
  EXPECT_EQ(pieceValues[BlackPawn], -1);
  EXPECT_EQ(pieceValues[WhiteKnight], 32767);
  EXPECT_EQ(pieceValues[BlackKnight], 32767);
  EXPECT_EQ(pieceValues[WhiteBishop], -32768);
  EXPECT_EQ(pieceValues[BlackBishop], -32768);
  EXPECT_EQ(pieceValues[WhiteRook], 480);
  EXPECT_EQ(pieceValues[BlackRook], 480);
  EXPECT_EQ(pieceValues[WhiteQueen], 0);
  EXPECT_EQ(pieceValues[BlackQueen], 0);
  EXPECT_EQ(pieceValues[WhiteKing], 50000);
  EXPECT_EQ(pieceValues[BlackKing], 50000);
  EXPECT_EQ(pieceValues[Empty], 0);
}

TEST_F(PieceValues, KeepTheirValuesUntilTheNextBuild) {
  settings = Settings();
  initPieceValues();
  settings.rookValue = 123;
  EXPECT_EQ(pieceValues[WhiteRook], 500);
  initPieceValues();
  EXPECT_EQ(pieceValues[WhiteRook], 123);
}

}  // namespace
