// Pawn structure entries and the king shelter terms, on positions set up from FEN.
#include <gtest/gtest.h>

#include "eval/kingsafety.h"
#include "eval/pawns.h"
#include "tests/support/eval_helpers.h"

using namespace evaltest;

namespace {

// Sets up positions from FEN, lets evaluatePawns fill a PawnHashEntry and compares its score, file
// counts, rearmost rows and attack sets with values worked out by hand. The king tests hand such
// an entry, together with the position, to whiteKingSafety and blackKingSafety. Everything runs on
// one shared position and shared search counters, so the fixture resets the state before each
// test, and the set-up has to come before the evaluation. Rows count down from rank 8, which is
// row 0, and files run from 1 to 8 with a guard place on either side.
class PawnStructure : public ::testing::Test {
 protected:
  void SetUp() override { resetState(); }

  // The entry evaluatePawns builds for the FEN's pawns.
  PawnHashEntry analyse(const char* fen) {
    // The position stays set up after the return, so a caller can still compare the entry with it,
    // as the score test does with pawnKey.
    positionFromFen(fen);
    PawnHashEntry entry;
    entry.pawnKey = 12345;  // whatever the entry held before is rewritten
    // A score that was added to instead of set afresh would show up at once: the case without
    // pawns would give 999 rather than 0.
    entry.score = 999;
    evaluatePawns(position, entry);
    return entry;
  }
};

struct PawnCase {
  const char* fen;
  // White's view: a weak black pawn raises the score, as the lone h7 does with +20.
  int score;
  const char* why;
};

// The cases build on one another. The lone e4 gets 15 - 20 + 30 = 25; with a black d5 beside its
// path the 30 for a passed pawn goes, leaving 25 - 30 = -5, and d5 brings the same amount for
// Black, so the sum is 0.
TEST_F(PawnStructure, ScoresOfKnownStructures) {
  const PawnCase cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, "no pawns"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, "start position"},
      {"4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", 25, "lone e4: 15 -5 -3 -4 -8 +30"},
      {"4k3/8/8/8/3PP3/8/8/4K3 w - - 0 1", 120, "d4+e4: each 15 +30 +15"},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", 51, "lone a7: 12 +24 +15, never weak on rank 7"},
      {"4k3/7p/8/8/8/8/8/4K3 w - - 0 1", 20, "lone black h7 (its rank 2): +5 +3 +4 +8"},
      {"4k3/7p/8/8/8/1P6/1P6/4K3 w - - 0 1", -15, "b2 -22, b3 -13, black h7 +20"},
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", 0, "e4 -5 against d5 +5, neither passed"},
      {"4k3/8/8/8/2P5/2P5/2P5/4K3 w - - 0 1", -15, "tripled c2 -24, c3 0, c4 +9 (4 each)"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", 6,
       "e5 +31 still passed beside the level d5; d5 -25 (passed, reads d4's 15)"},
  };
  for (const PawnCase& c : cases) {
    const PawnHashEntry entry = analyse(c.fen);
    EXPECT_EQ(entry.score, c.score) << c.fen << " (" << c.why << ")";
    EXPECT_EQ(entry.pawnKey, position.pawnKey) << c.fen;
  }
}

TEST_F(PawnStructure, FactsOfAnEmptyBoardAreTheStartValues) {
  const PawnHashEntry entry = analyse("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  // Ten places, not eight: with guards at 0 and 9, the neighbours of the a-file and the h-file can
  // be read without a bounds check.
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(entry.whitePawnsOnFile[i], 0);
    EXPECT_EQ(entry.blackPawnsOnFile[i], 0);
    // A file without a white pawn reads as if its pawn stood on rank 7, and one without a black
    // pawn as if on rank 2. The storm amounts in KingShelter build on these values, so they are
    // more than filler.
    EXPECT_EQ(entry.whiteRearmostRow[i], 1);
    EXPECT_EQ(entry.blackRearmostRow[i], 6);
  }
  EXPECT_EQ(entry.whitePawnAttackSet, 0u);
  EXPECT_EQ(entry.blackPawnAttackSet, 0u);
  EXPECT_EQ(entry.score, 0);
}

TEST_F(PawnStructure, FactsOfTheStartPosition) {
  const PawnHashEntry entry = analyse("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  for (int i = 1; i <= 8; ++i) {
    EXPECT_EQ(entry.whitePawnsOnFile[i], 1);
    EXPECT_EQ(entry.blackPawnsOnFile[i], 1);
    // Rank r is row 8 - r, so White's rank 2 is row 6. Rearmost therefore means the highest row
    // for White but the lowest for Black.
    EXPECT_EQ(entry.whiteRearmostRow[i], 6);
    EXPECT_EQ(entry.blackRearmostRow[i], 1);
  }
  for (int i : {0, 9}) {  // the guard places keep their start values
    EXPECT_EQ(entry.whitePawnsOnFile[i], 0);
    EXPECT_EQ(entry.blackPawnsOnFile[i], 0);
    EXPECT_EQ(entry.whiteRearmostRow[i], 1);
    EXPECT_EQ(entry.blackRearmostRow[i], 6);
  }
  EXPECT_EQ(entry.whitePawnAttackSet, 0xFFull << 40);  // rank 3
  EXPECT_EQ(entry.blackPawnAttackSet, 0xFFull << 16);  // rank 6
}

TEST_F(PawnStructure, RearmostRowsAndAttackSets) {
  // White b2, b4 and h3; black a7, a5 and g6.
  const PawnHashEntry entry = analyse("4k3/p7/6p1/p7/1P6/7P/1P6/4K3 w - - 0 1");
  EXPECT_EQ(entry.whitePawnsOnFile[2], 2);
  EXPECT_EQ(entry.whiteRearmostRow[2], 6);  // b2, the least advanced
  EXPECT_EQ(entry.whiteRearmostRow[8], 5);  // h3
  EXPECT_EQ(entry.whiteRearmostRow[1], 1);  // no white a-pawn
  EXPECT_EQ(entry.blackPawnsOnFile[1], 2);
  EXPECT_EQ(entry.blackRearmostRow[1], 1);  // a7, the least advanced
  EXPECT_EQ(entry.blackRearmostRow[7], 2);  // g6
  EXPECT_EQ(entry.blackRearmostRow[8], 6);  // no black h-pawn
  // Square numbers are row x 8 + column with a8 as 0: g4 is row 4, column 6, so 4 x 8 + 6 = 38.
  auto b = [](int square) { return Bitboard(1) << square; };
  // b2 -> a3 c3, b4 -> a5 c5, h3 -> g4 (no wrap to the a-file).
  EXPECT_EQ(entry.whitePawnAttackSet, b(40) | b(42) | b(24) | b(26) | b(38));
  // a7 -> b6, a5 -> b4, g6 -> f5 h5.
  EXPECT_EQ(entry.blackPawnAttackSet, b(17) | b(33) | b(29) | b(31));
}

// The same pawns are evaluated twice and counted twice, because evaluatePawns never looks for an
// earlier entry itself. The exact counts need counters that start from zero.
TEST_F(PawnStructure, CountsItsStores) {
  analyse("4k3/8/8/8/4P3/8/8/4K3 w - - 0 1");
  analyse("4k3/8/8/8/4P3/8/8/4K3 w - - 0 1");
  EXPECT_EQ(searchStats.pawnHashStores, 2u);
  EXPECT_EQ(searchStats.pawnHashProbes, 0u);  // probing is evaluate's
}

struct KingCase {
  const char* fen;
  // Bit 1 gives White's king-side amount of 24, bit 2 the queen-side 20, and bit 4 Black's
  // king-side 24.
  uint32_t castledMarks;     // has-castled marks ORed into the castling word after the set-up
  // The reader takes the king's own square as its start, so a FEN alone can't describe a king that
  // has left it; 60 (e1) with the king on g1 does.
  int whiteKingStart;        // -1: keep the reader's (the king's own square)
  int blackKingStart;
  // Shield and storm terms drop out when this is set: a bare king on e8 then scores 0 instead of
  // -36.
  bool endgame;
  int white;                 // whiteKingSafety, White's view
  int black;                 // blackKingSafety, Black's view
  const char* why;
};

TEST_F(PawnStructure, KingShelter) {
  // Each missing shield pawn costs 12, hence -36 for a bare king. The storm figures fit t = 18
  // less the three file readings, times 3: empty files read 1 each, so t = 15 and the amount is
  // 45; readings of 1, 4 and 4 give t = 9 and 27.
  const KingCase cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, -1, -1, false, 0, 0,
       "start: at home, shield one row ahead, same files"},
      {"4k3/8/8/8/8/8/5PPP/6K1 w - - 0 1", 1, -1, -1, false, 24, -36,
       "castled g1 with f2 g2 h2; e8 has no shield; files differ by 2: no storm"},
      {"6k1/5ppp/8/8/8/8/8/4K3 w - - 0 1", 4, -1, -1, false, -36, 24, "the mirror for Black"},
      {"2k5/8/8/8/1PPP4/8/8/6K1 w - - 0 1", 0, -1, -1, false, -36 + 18, -36 + 45 + 20,
       "storm b4 c4 d4 on c8: t = 6, +18; Black's storm on g1 over empty files 45 + 20"},
      {"2k5/8/8/8/8/8/8/6K1 w - - 0 1", 0, -1, -1, false, -36 + 45 + 20, -36 + 45 + 20,
       "no pawns: t = 15 and the three open-file amounts, both sides"},
      {"6k1/8/8/2ppp3/8/8/8/2K5 w - - 0 1", 0, -1, -1, false, -36 + 45 + 20, -36 + 27 + 6,
       "Black's storm on c1: files b c d read 1, 4, 4 (e5 is off them): t = 9, +27, +6 open b"},
      {"4k3/8/8/8/8/8/5PPP/6K1 w - - 0 1", 2, -1, -1, false, 20, -36, "queen-side mark: 20"},
      {"4k3/8/8/8/8/8/5PPP/6K1 w - - 0 1", 0, 60, -1, false, -7, -36,
       "left the start square, pawn on the king's file: -7"},
      {"4k3/8/8/8/8/8/5P1P/6K1 w - - 0 1", 0, 60, -1, false, -15 - 12, -36,
       "left the start square, no g-pawn: -15, and -12 for the missing shield pawn"},
      {"4k3/8/8/8/8/6P1/5P1P/6K1 w - - 0 1", 0, -1, -1, false, -8, -36,
       "g3 two rows ahead: 8 x (5 - 7) + 8"},
      {"4k3/8/8/8/8/6K1/6P1/8 w - - 0 1", 0, -1, -1, false, -36, -36,
       "a pawn behind the king is no shield"},
      {"4k3/8/8/8/8/8/5PPP/6K1 w - - 0 1", 1, -1, -1, true, 24, 0, "endgame: castling term only"},
      {"4k3/4p3/8/8/8/8/5P1P/6K1 w - - 0 1", 0, 60, 12, true, -15, -7,
       "endgame, kings off their start squares"},
  };
  for (const KingCase& c : cases) {
    positionFromFen(c.fen);
    // ORed in, so the castling rights read from the FEN stay as they are.
    position.castling |= c.castledMarks;
    if (c.whiteKingStart >= 0) position.kingStartSquare[0] = c.whiteKingStart;
    if (c.blackKingStart >= 0) position.kingStartSquare[1] = c.blackKingStart;
    PawnHashEntry entry;
    evaluatePawns(position, entry);
    EXPECT_EQ(whiteKingSafety(position, entry, c.endgame), c.white) << c.fen << " (" << c.why << ")";
    EXPECT_EQ(blackKingSafety(position, entry, c.endgame), c.black) << c.fen << " (" << c.why << ")";
  }
}

}  // namespace
