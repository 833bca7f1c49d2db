// The position check: each kind of damage to the record is named, a sound record passes, and
// with the BRENVO_CHECKS option a make that leaves a damaged record stops the program.
#include <gtest/gtest.h>

#include <string>

#include "board/consistency.h"
#include "tests/support/record_helpers.h"

namespace {

class PositionCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    initBoardOnce();
    position.setFromFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  }
};

TEST_F(PositionCheck, NamesEachDamagedField) {
  EXPECT_EQ(positionInconsistency(position), "");
  struct Case {
    const char* what;
    void (*damage)(Position&);
  };
  const Case cases[] = {
      {"material", [](Position& p) { p.material[1] += 1; }},
      {"pawnCount", [](Position& p) { p.pawnCount[0] -= 1; }},
      {"kingSquare", [](Position& p) { p.kingSquare[1] = E7; }},
      {"pieceBitboards[3]", [](Position& p) { p.pieceBitboards[WhiteKnight] ^= squareBit(A1); }},
      {"occupiedRotated90", [](Position& p) { p.occupiedRotated90 ^= 1; }},
      {"hashKey", [](Position& p) { p.hashKey ^= 1; }},
      {"pawnKey", [](Position& p) { p.pawnKey ^= 1; }},
      {"epSquare", [](Position& p) { p.epSquare = 65; }},
  };
  for (const Case& c : cases) {
    PositionBuffer copy(position);
    c.damage(*copy);
    EXPECT_EQ(positionInconsistency(*copy), c.what);
  }
  // A man moved on the board alone: everything derived from it differs.
  PositionBuffer moved(position);
  moved->board[E5] = Empty;
  moved->board[E6] = WhiteKnight;
  const std::string what = positionInconsistency(*moved);
  for (const char* field : {"pieceBitboards[3]", "occupiedWhite", "occupiedA1H8", "hashKey"})
    EXPECT_NE(what.find(field), std::string::npos) << field << " in " << what;
}

// Below a null move the keys carry the null-move key: the check then leaves them out, and
// takes them again once the null move is taken back.
TEST_F(PositionCheck, NullMoveKeysAreLeftOut) {
  EXPECT_FALSE(nullMoveOnStack(position));
  position.makeNullMove();
  EXPECT_TRUE(nullMoveOnStack(position));
  EXPECT_EQ(positionInconsistency(position, false), "");
  EXPECT_NE(positionInconsistency(position), "");
  Move list[256];
  position.generateAllMoves(list);
  position.makeMove(list, 0);
  EXPECT_TRUE(nullMoveOnStack(position));
  EXPECT_EQ(positionInconsistency(position, false), "");
  position.unmakeMove();
  position.unmakeNullMove();
  EXPECT_FALSE(nullMoveOnStack(position));
  EXPECT_EQ(positionInconsistency(position), "");
  // Moves from a new game or a set-up find no null move below them.
  position.makeMove(list, 0);
  EXPECT_FALSE(nullMoveOnStack(position));
  position.newGame();
  EXPECT_FALSE(nullMoveOnStack(position));
}

#ifdef BRENVO_CHECKS
// The option's build checks every make: a move word whose mover is not on the board damages the
// record, and the make stops the program with the names of the fields.
TEST_F(PositionCheck, MakeOfADamagingMoveStops) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  const Move wrong[1] = {makeMoveWord(A3, A4, WhiteKnight)};  // a3 is empty
  EXPECT_DEATH(position.makeMove(wrong, 0), "position check failed after makeMove");
}
#endif

}  // namespace
