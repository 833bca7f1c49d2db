// Rotated occupancies and slider tables, checked against a plain ray walk.
#include "tests/support/playout.h"
#include "tests/support/record_helpers.h"

namespace {

// Checks the line lookups for ranks, files and both diagonals, with their mobility tables, against
// sets found step by step. The expected sets come from walk, which follows a ray to its first man,
// or from squares, which builds them from square names. File and diagonal lookups take an
// occupancy already turned into their own layout, so the layouts and the conversions with their
// inverses are tested as well. The tables are global, and SetUp calls initBoardOnce before each
// test.
Bitboard squares(std::initializer_list<const char*> names) {
  Bitboard b = 0;
  for (const char* n : names) b |= 1ull << sq(n);
  return b;
}

class Rotated : public ::testing::Test {
 protected:
  void SetUp() override { initBoardOnce(); }
};

// Row 0 is rank 8, so a positive dr leads towards rank 1. The start square is left out, and the
// first man met is included whatever its colour. Row and file are stepped separately so that a ray
// cannot wrap round the board's edge.
Bitboard walk(int s, Bitboard occ, int dr, int df) {
  Bitboard set = 0;
  int r = (s >> 3) + dr, f = (s & 7) + df;
  while (r >= 0 && r < 8 && f >= 0 && f < 8) {
    set |= 1ull << (8 * r + f);
    if (occ & (1ull << (8 * r + f))) break;
    r += dr;
    f += df;
  }
  return set;
}

TEST_F(Rotated, LayoutRows) {
  const char* a1h8[8] = {"a8", "a7", "b8", "a6", "b7", "c8", "a5", "b6"};
  // Entry i names the square kept in bit i. Diagonals follow one another by position, so the
  // corner a8 fills bit 0, a7-b8 bits 1 and 2, and a6-b7-c8 bits 3 to 5.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(diagA1H8Squares[i], (uint32_t)sq(a1h8[i]));
  const char* a1h8b[8] = {"g3", "h4", "f1", "g2", "h3", "g1", "h2", "h1"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(diagA1H8Squares[56 + i], (uint32_t)sq(a1h8b[i]));
  const char* a8h1[8] = {"e4", "f3", "g2", "h1", "a7", "b6", "c5", "d4"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(diagA8H1Squares[32 + i], (uint32_t)sq(a8h1[i]));
  const char* a8h1b[8] = {"c2", "d1", "a3", "b2", "c1", "a2", "b1", "a1"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(diagA8H1Squares[56 + i], (uint32_t)sq(a8h1b[i]));
  const char* r90[8] = {"c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(rotated90Squares[16 + i], (uint32_t)sq(r90[i]));
  // Running sums of the diagonal lengths 1, 2, 3 up to 8 and down to 1 again. The long diagonal
  // holding a1 is the eighth and starts at bit 28.
  const uint32_t starts[15] = {0, 1, 3, 6, 10, 15, 21, 28, 36, 43, 49, 54, 58, 61, 63};
  EXPECT_EQ(diagA1H8Shift[sq("a1")], starts[7]);
  EXPECT_EQ(diagA1H8Shift[sq("h1")], starts[14]);
  EXPECT_EQ(diagA8H1Shift[sq("h8")], starts[0]);
  EXPECT_EQ(diagA8H1Length[sq("d5")], 8u);
  EXPECT_EQ(squareWeights[sq("d4")], 3u);
  EXPECT_EQ(squareWeights[sq("c6")], 2u);
  EXPECT_EQ(squareWeights[sq("b6")], 1u);
}

TEST_F(Rotated, Conversions) {
  EXPECT_EQ(rotateTo90(setMask[sq("a1")]), 1ull);
  EXPECT_EQ(rotateTo90(setMask[sq("h8")]), 1ull << 63);
  EXPECT_EQ(rotateToA1H8(setMask[sq("a1")]), 1ull << 28);
  EXPECT_EQ(rotateToA8H1(setMask[sq("a1")]), 1ull << 63);
  EXPECT_EQ(setMaskRotated90[sq("e4")], 1ull << 35);
  // The diagonal from b1 to h7 starts at bit 36, and e4 is its fourth square: 36 + 3 = 39.
  EXPECT_EQ(setMaskA1H8[sq("e4")], 1ull << 39);
  EXPECT_EQ(setMaskA8H1[sq("e4")], 1ull << 32);
  RandomPlayout source(12345);
  std::mt19937_64& rng = source.rng();
  for (int i = 0; i < 200; ++i) {
    const Bitboard b = rng() & rng();
    // The way there and back must give the same board, which shows that no two squares share a
    // rotated bit.
    EXPECT_EQ(rotateFrom90(rotateTo90(b)), b);
    EXPECT_EQ(rotateFromA1H8(rotateToA1H8(b)), b);
    EXPECT_EQ(rotateFromA8H1(rotateToA8H1(b)), b);
  }
  for (int s = 0; s < 64; ++s) {
    EXPECT_EQ(setMaskRotated90[s], rotateTo90(setMask[s]));
    EXPECT_EQ(setMaskA1H8[s], rotateToA1H8(setMask[s]));
    EXPECT_EQ(setMaskA8H1[s], rotateToA8H1(setMask[s]));
    EXPECT_EQ(clearMaskA8H1[s], ~setMaskA8H1[s]);
  }
}

TEST_F(Rotated, LookupsAgreeWithRayWalk) {
  RandomPlayout source(2024);
  std::mt19937_64& rng = source.rng();
#ifdef BRENVO_SANITIZED
  const int rounds = 300;
#else
  const int rounds = 3000;
#endif
  for (int round = 0; round < rounds; ++round) {
    // Sparse to dense boards.
    Bitboard occ = rng();
    // A random word fills about 32 squares; one further mask leaves about 16 and two leave about
    // 8, so near and distant blockers both occur.
    if (round % 3 == 0) occ &= rng();
    if (round % 3 == 1) occ &= rng() & rng();
    const Bitboard r90 = rotateTo90(occ), a1h8 = rotateToA1H8(occ), a8h1 = rotateToA8H1(occ);
    // The square itself may be empty or occupied in occ; the lookup must give the same set either
    // way.
    for (int s = 0; s < 64; ++s) {
      const Bitboard rank = walk(s, occ, 0, -1) | walk(s, occ, 0, 1);
      const Bitboard file = walk(s, occ, -1, 0) | walk(s, occ, 1, 0);
      const Bitboard diag1 = walk(s, occ, -1, 1) | walk(s, occ, 1, -1);   // a1-h8 direction
      const Bitboard diag2 = walk(s, occ, -1, -1) | walk(s, occ, 1, 1);   // a8-h1 direction
      ASSERT_EQ(rankLineAttacks(s, occ), rank) << s;
      ASSERT_EQ(fileLineAttacks(s, r90), file) << s;
      ASSERT_EQ(diagA1H8LineAttacks(s, a1h8), diag1) << s;
      ASSERT_EQ(diagA8H1LineAttacks(s, a8h1), diag2) << s;
      ASSERT_EQ(rankMobility[s][rankIndex(s, occ)], __builtin_popcountll(rank));
      ASSERT_EQ(fileMobility[s][fileIndex(s, r90)], __builtin_popcountll(file));
      // Diagonal mobility adds up square weights and leaves the blocker out, whereas the rank and
      // file counts above include it, one per square.
      ASSERT_EQ(diagA1H8Mobility[s][diagA1H8Index(s, a1h8)],
                weightedCount(squareWeights, diag1 & ~occ));
      ASSERT_EQ(diagA8H1Mobility[s][diagA8H1Index(s, a8h1)],
                weightedCount(squareWeights, diag2 & ~occ));
    }
  }
}

TEST_F(Rotated, EmptyBoardAndKnownCases) {
  EXPECT_EQ(__builtin_popcountll(rookEmptyAttacks[sq("a1")]), 14);
  // 14 squares on rank and file plus 13 on the diagonals.
  EXPECT_EQ(__builtin_popcountll(queenEmptyAttacks[sq("d4")]), 27);
  EXPECT_EQ(bishopEmptyAttacks[sq("a8")], walk(sq("a8"), 0, 1, 1));
  // Rook on d1, men on b1 and g1 (and a1, h1).
  const Bitboard occ = squares({"a1", "b1", "d1", "g1", "h1"});
  EXPECT_EQ(rankLineAttacks(sq("d1"), occ), squares({"b1", "c1", "e1", "f1", "g1"}));
  EXPECT_EQ(rankMobility[sq("d1")][rankIndex(sq("d1"), occ)], 5);
  // Bishop on a8: a1-h8 diagonal of length one.
  EXPECT_EQ(diagA1H8Length[sq("a8")], 1u);
  // A diagonal of one square has nowhere to go, even with its only bit set.
  EXPECT_EQ(diagA1H8LineAttacks(sq("a8"), rotateToA1H8(setMask[sq("a8")])), 0u);
  EXPECT_EQ(diagA8H1LengthMask[sq("a8")], 255u);
  // Bishop on c1 with a man on e3.
  const Bitboard occ2 = squares({"c1", "e3"});
  EXPECT_EQ(diagA1H8LineAttacks(sq("c1"), rotateToA1H8(occ2)), squares({"d2", "e3"}));
  // The man on e3 is attacked but not counted, which leaves d2 with weight 1.
  EXPECT_EQ(diagA1H8Mobility[sq("c1")][diagA1H8Index(sq("c1"), rotateToA1H8(occ2))], 1);
  // Men on bits 1 and 5 (0x22) stop a slider on bit 3: it reaches bits 2 and 1 below and 4 and 5
  // above, which is 0x36.
  EXPECT_EQ(lineAttackBits(3, 0x22, 8), 0x36u);
  EXPECT_EQ(lineAttackBits(0, 0xFF, 1), 0u);
}

}  // namespace
