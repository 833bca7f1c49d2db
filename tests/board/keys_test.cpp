// Hash keys: the generator's draws, the key tables, the start keys and incremental keys.
#include "board/keyrandom.h"
#include "search/searcher.h"
#include "tests/support/record_helpers.h"

namespace {

// The position, settings, timeControl and searcher are globals that outlive a test, so the variant
// is fixed before each one and tests of game state begin with newGame.
class Keys : public ::testing::Test {
 protected:
  void SetUp() override {
    initBoardOnce();
    settings.gameVariant = Variant::Normal;
  }
  // The no-castling test changes the global variant; left in place, it would alter the start
  // position of later tests.
  void TearDown() override { settings.gameVariant = Variant::Normal; }
};

TEST_F(Keys, GeneratorFirstDraws) {
  // The position tables start from the same seed: these two draws come back in TableEntries as
  // pieceSquareKeys[1][0] and [1][1].
  seedKeyRandom(9);
  EXPECT_EQ(nextKeyRandom(), 0x32AC631BCE739DEEull);
  EXPECT_EQ(nextKeyRandom(), 0xF765EF7BF739D406ull);
}

TEST_F(Keys, TableEntries) {
  PositionBuffer pos;
  // Constructing in place draws the tables afresh, so the comparison with the global position
  // below shows that the result does not depend on earlier draws.
  new (pos.p) Position();
  EXPECT_EQ(pos->pieceSquareKeys[1][0], 0x32AC631BCE739DEEull);
  EXPECT_EQ(pos->pieceSquareKeys[1][1], 0xF765EF7BF739D406ull);
  EXPECT_EQ(pos->pieceSquareKeys[12][63], 0x52A87CF9918766A8ull);
  EXPECT_EQ(pos->epKeys[0], 0x98366CCF9258EB3Bull);
  EXPECT_EQ(pos->epKeys[63], 0x0DF18949C4E816EEull);
  // An epSquare of 64 means no en-passant square, and its zero entry leaves a key unchanged when
  // XORed in.
  EXPECT_EQ(pos->epKeys[64], 0u);
  EXPECT_EQ(pos->castlingKeys[0], 0x7AC369072AA31CB2ull);
  EXPECT_EQ(pos->castlingKeys[15], 0xB3E2A70BCAC9DDFBull);
  // Piece code 0 is an empty square. Its row takes no draw, which is why the first one lands in
  // row 1.
  for (int s = 0; s < 64; ++s) EXPECT_EQ(pos->pieceSquareKeys[0][s], 0u);
  // The global position drew the same tables before main.
  EXPECT_EQ(std::memcmp(position.pieceSquareKeys, pos->pieceSquareKeys, sizeof(pos->pieceSquareKeys)), 0);
  EXPECT_EQ(std::memcmp(position.castlingKeys, pos->castlingKeys, sizeof(pos->castlingKeys)), 0);
}

TEST_F(Keys, StartPositionKeys) {
  position.newGame();
  EXPECT_EQ(position.hashKey, 0xD5FB27437EB87C7Full);
  EXPECT_EQ(position.pawnKey, 0x9F7E980E141055E4ull);
  EXPECT_TRUE(isConsistent(position));
  // A second new game gives the same keys.
  position.newGame();
  EXPECT_EQ(position.hashKey, 0xD5FB27437EB87C7Full);
  EXPECT_EQ(position.pawnKey, 0x9F7E980E141055E4ull);
}

TEST_F(Keys, AfterE4IncrementalAndFromScratch) {
  position.newGame();
  // makeMove takes a list and an index, hence the one-element array.
  const Move e4[1] = {makeMoveWord(sq("e2"), sq("e4"), WhitePawn) | MovDoblePFlag};
  position.makeMove(e4, 0);
  EXPECT_EQ(position.epSquare, 64u);  // no black pawn on d4 or f4
  EXPECT_EQ(position.hashKey, 0xCE7668498CBA9684ull);
  EXPECT_EQ(position.computeHashKey(), 0xCE7668498CBA9684ull);
  EXPECT_EQ(position.pawnKey, position.computePawnKey());
  position.unmakeMove();
  EXPECT_EQ(position.hashKey, 0xD5FB27437EB87C7Full);
}

TEST_F(Keys, NoCastleStartKeyUsesNoRightsEntry) {
  settings.gameVariant = Variant::NoCastle;
  position.newGame();
  EXPECT_EQ(position.castling, 0u);
  // Entry 15 (four rights) is XORed out and entry 0 (none) XORed in. Having no rights is not a
  // zero term, so removing entry 15 alone would give a different key.
  const uint64_t expected =
      0xD5FB27437EB87C7Full ^ position.castlingKeys[15] ^ position.castlingKeys[0];
  EXPECT_EQ(position.hashKey, expected);
  EXPECT_EQ(position.hashKey, position.computeHashKey());
}

TEST_F(Keys, BlackToMoveComplementsAndPawnKeyHasNoSideTerm) {
  position.newGame();
  const uint64_t white = position.computeHashKey();
  // Writing the side directly leaves the stored hashKey at White to move, so the test reads only
  // computed keys and ends with a new game.
  position.sideToMove = Black;
  EXPECT_EQ(position.computeHashKey(), ~white);
  EXPECT_EQ(position.computePawnKey(), 0x9F7E980E141055E4ull);
  position.newGame();
}

TEST_F(Keys, NewGameResetsGameState) {
  position.newGame();
  // The planted values differ from the defaults, so a field that newGame skipped would show.
  position.bookGate = 70;
  timeControl.ownTime = 5;
  timeControl.fixedTime = 9;
  searcher.gameResult = GameResult::Repetition;
  position.history[3][4] = 77;
  position.newGame();
  EXPECT_EQ(position.bookGate, 0);
  EXPECT_EQ(timeControl.type, TimeControlType::MovesPerPeriod);
  EXPECT_EQ(timeControl.movesPerPeriod, 40u);
  EXPECT_EQ(timeControl.ownTime, 30000u);
  EXPECT_EQ(timeControl.opponentTime, 30000u);
  EXPECT_EQ(timeControl.ownBase, 30000u);
  EXPECT_EQ(timeControl.opponentBase, 30000u);
  EXPECT_EQ(timeControl.fixedTime, 0u);
  EXPECT_EQ(timeControl.budget, 0u);
  EXPECT_EQ(searcher.gameResult, GameResult::None);
  EXPECT_EQ(position.history[3][4], 77);  // ordering tables are left alone
  EXPECT_EQ(position.ply, 0);
  EXPECT_EQ(position.castling, CastleAllRights);
  // Pawns give 800, rooks 1000, the queen 900 and the four minor pieces 1200. Index 0 is Black in
  // material and phase, but White in pawnCount, pieceCount and kingSquare.
  EXPECT_EQ(position.material[0], 3900);
  EXPECT_EQ(position.material[1], 3900);
  EXPECT_EQ(position.phase[0], 31);
  EXPECT_EQ(position.phase[1], 31);
  EXPECT_EQ(position.pawnCount[0], 8);
  EXPECT_EQ(position.pieceCount[1], 8);
  // Squares run from a8 = 0 to h1 = 63, so 60 is e1 and 4 is e8.
  EXPECT_EQ(position.kingSquare[0], 60);
  EXPECT_EQ(position.kingSquare[1], 4);
  EXPECT_EQ(position.rookStartSquare[1], 63);
}

}  // namespace
