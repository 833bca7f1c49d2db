// Board tables: masks, lines, leapers, spans and the castling tables.
#include "tests/support/record_helpers.h"

namespace {

// The names are ORed in as single bits, so their order doesn't matter, a repeated name changes
// nothing and an empty list gives 0.
Bitboard squares(std::initializer_list<const char*> names) {
  Bitboard b = 0;
  for (const char* n : names) b |= 1ull << sq(n);
  return b;
}

class Tables : public ::testing::Test {
 protected:
  // The tables are globals shared by the tests, so each test asks for their set-up and none
  // depends on another having run first.
  void SetUp() override { initBoardOnce(); }
  // The Fischer Random tests overwrite the global castling tables, so the standard squares are put
  // back here: rook a1 = 56, king e1 = 60, rook h1 = 63, then a8 = 0, e8 = 4, h8 = 7.
  void TearDown() override { initCastlingTables(56, 60, 63, 0, 4, 7); }
};

TEST_F(Tables, MasksAndFlip) {
  EXPECT_EQ(fileMask[0], 0x0101010101010101ull);
  // Squares count from a8 = 0 to h1 = 63, so rank index 7 is the first rank and fills the top
  // byte.
  EXPECT_EQ(rankMask[7], 0xFF00000000000000ull);
  EXPECT_TRUE(lightSquares & setMask[sq("a8")]);
  EXPECT_TRUE(darkSquares & setMask[sq("a1")]);
  // Together the two checks prove a partition: no square lacks a colour and none has both.
  EXPECT_EQ(lightSquares | darkSquares, ~0ull);
  EXPECT_EQ(lightSquares & darkSquares, 0u);
  // The flip keeps the file and mirrors the rank: e2 is 52 and e7 is 12.
  EXPECT_EQ(flipSquare[sq("e2")], (uint32_t)sq("e7"));
  for (int s = 0; s < 64; ++s) {
    EXPECT_EQ(flipSquare[flipSquare[s]], (uint32_t)s);
    EXPECT_EQ(clearMask[s], ~setMask[s]);
  }
}

TEST_F(Tables, BetweenAndDirection) {
  // Both end squares are left out; neighbours, a square paired with itself and pairs on no common
  // line give 0.
  EXPECT_EQ(between[sq("a1")][sq("h8")], squares({"b2", "c3", "d4", "e5", "f6", "g7"}));
  EXPECT_EQ(between[sq("e1")][sq("e2")], 0u);
  EXPECT_EQ(between[sq("a1")][sq("b3")], 0u);
  EXPECT_EQ(between[sq("e4")][sq("e4")], 0u);
  EXPECT_EQ(between[sq("a8")][sq("h8")], squares({"b8", "c8", "d8", "e8", "f8", "g8"}));
  // The codes run clockwise from north-east = 1 to north = 8, and 0 means no common line. Opposite
  // directions differ by 4, as 1 and 5 do here.
  EXPECT_EQ(direction[sq("a1")][sq("h8")], 1u);
  EXPECT_EQ(direction[sq("h8")][sq("a1")], 5u);
  EXPECT_EQ(direction[sq("e4")][sq("e4")], 0u);
  EXPECT_EQ(direction[sq("e4")][sq("e8")], 8u);
  EXPECT_EQ(direction[sq("e4")][sq("e1")], 4u);
  EXPECT_EQ(direction[sq("e4")][sq("h4")], 2u);
  EXPECT_EQ(direction[sq("e4")][sq("a4")], 6u);
  EXPECT_EQ(direction[sq("e4")][sq("a8")], 7u);
  EXPECT_EQ(direction[sq("e4")][sq("h1")], 3u);
  EXPECT_EQ(direction[sq("a1")][sq("b3")], 0u);
  EXPECT_EQ(distance[sq("a1")][sq("h8")], 7u);
  // Distance counts king steps, the larger of the file and rank differences: e4 to f6 is one file
  // and two ranks, so 2.
  EXPECT_EQ(distance[sq("e4")][sq("f6")], 2u);
}

TEST_F(Tables, Leapers) {
  // Corner and edge squares show that no attack wraps round to the opposite side of the board.
  EXPECT_EQ(knightAttacks[sq("a8")], squares({"b6", "c7"}));
  EXPECT_EQ(knightAttacks[sq("h1")], squares({"f2", "g3"}));
  EXPECT_EQ(__builtin_popcountll(knightAttacks[sq("d4")]), 8);
  EXPECT_EQ(kingAttacks[sq("h1")], squares({"g1", "g2", "h2"}));
  EXPECT_EQ(__builtin_popcountll(kingAttacks[sq("e4")]), 8);
  EXPECT_EQ(whitePawnAttacks[sq("a2")], squares({"b3"}));
  EXPECT_EQ(whitePawnAttacks[sq("e4")], squares({"d5", "f5"}));
  EXPECT_EQ(blackPawnAttacks[sq("h7")], squares({"g6"}));
  // The table is filled for the first rank too, although no white pawn can stand there.
  EXPECT_EQ(whitePawnAttacks[sq("e1")], squares({"d2", "f2"}));
  // Indices 0 to 7 are the eighth rank and 56 to 63 the first, where a pawn of the given colour
  // has nothing ahead of it.
  for (int f = 0; f < 8; ++f) {
    EXPECT_EQ(whitePawnAttacks[f], 0u);
    EXPECT_EQ(blackPawnAttacks[56 + f], 0u);
  }
}

TEST_F(Tables, RaysAndSpans) {
  // A ray leaves out its own square and runs to the edge of the board.
  EXPECT_EQ(northRay[sq("a2")], squares({"a3", "a4", "a5", "a6", "a7", "a8"}));
  EXPECT_EQ(eastRay[sq("f1")], squares({"g1", "h1"}));
  EXPECT_EQ(westRay[sq("a5")], 0u);
  EXPECT_EQ(northEastRay[sq("g7")], squares({"h8"}));
  EXPECT_EQ(southWestRay[sq("b2")], squares({"a1"}));
  // An adjacent span joins the rays of the neighbouring files, so from the a-file only the b-file
  // remains.
  EXPECT_EQ(northAdjacentSpan[sq("a2")], squares({"b3", "b4", "b5", "b6", "b7", "b8"}));
  EXPECT_EQ(southAdjacentSpan[sq("e7")], (southRay[sq("d7")] | southRay[sq("f7")]));
  // Spans are empty on both end ranks in both directions, even where squares lie ahead, as they do
  // southward from the eighth rank.
  for (int s = 0; s < 8; ++s) {
    EXPECT_EQ(northAdjacentSpan[s], 0u);
    EXPECT_EQ(southAdjacentSpan[s], 0u);
    EXPECT_EQ(northAdjacentSpan[56 + s], 0u);
    EXPECT_EQ(southAdjacentSpan[56 + s], 0u);
  }
}

TEST_F(Tables, StandardCastlingTables) {
  // Wings are indexed 0 for White's king side, 1 for White's queen side, 2 and 3 for Black's.
  initCastlingTables(56, 60, 63, 0, 4, 7);
  EXPECT_EQ(castlingEmpty[0], squares({"f1", "g1"}));
  EXPECT_EQ(castlingEmpty[1], squares({"b1", "c1", "d1"}));
  EXPECT_EQ(castlingEmpty[2], squares({"f8", "g8"}));
  EXPECT_EQ(castlingEmpty[3], squares({"b8", "c8", "d8"}));
  // Safe squares are those the king enters. On the queen side the rook crosses b1, so b1 must be
  // empty but may be attacked.
  EXPECT_EQ(castlingSafe[0], squares({"f1", "g1"}));
  EXPECT_EQ(castlingSafe[1], squares({"c1", "d1"}));
  EXPECT_EQ(castlingSafe[2], squares({"f8", "g8"}));
  EXPECT_EQ(castlingSafe[3], squares({"c8", "d8"}));
  // One XOR with this mask lifts king and rook from their old squares and sets them on the new
  // ones.
  EXPECT_EQ(castlingOccupancyXor[0], squares({"e1", "f1", "g1", "h1"}));
  EXPECT_EQ(castlingOccupancyXor[1], squares({"a1", "c1", "d1", "e1"}));
  EXPECT_EQ(castlingOccupancyXor[2], squares({"e8", "f8", "g8", "h8"}));
  EXPECT_EQ(castlingOccupancyXor[3], squares({"a8", "c8", "d8", "e8"}));
  for (int w = 0; w < 4; ++w) {
    EXPECT_EQ(castlingRotated90Xor[w], rotateTo90(castlingOccupancyXor[w]));
    EXPECT_EQ(castlingA1H8Xor[w], rotateToA1H8(castlingOccupancyXor[w]));
    EXPECT_EQ(castlingA8H1Xor[w], rotateToA8H1(castlingOccupancyXor[w]));
  }
  for (int s = 0; s < 64; ++s) {
    // ANDing rights with the mask drops what a move from or to the square loses. 240 keeps all
    // four bits; h1 clears 16, a1 clears 32, h8 clears 64, a8 clears 128, and each king square
    // clears both bits of its side.
    uint32_t expected = 240;
    if (s == sq("e1")) expected = 192;
    if (s == sq("e8")) expected = 48;
    if (s == sq("h1")) expected = 224;
    if (s == sq("h8")) expected = 176;
    if (s == sq("a1")) expected = 208;
    if (s == sq("a8")) expected = 112;
    EXPECT_EQ(castlingMask[s], expected) << s;
  }
}

TEST_F(Tables, FischerRandomKingB1) {
  initCastlingTables(sq("a1"), sq("b1"), sq("h1"), 0, 4, 7);
  // The king goes b1 to c1 and the rook a1 to d1. The squares they start from don't count as
  // obstacles.
  EXPECT_EQ(castlingEmpty[1], squares({"c1", "d1"}));
  EXPECT_EQ(castlingSafe[1], squares({"c1"}));
  EXPECT_EQ(castlingEmpty[0], squares({"c1", "d1", "e1", "f1", "g1"}));
  EXPECT_EQ(castlingSafe[0], squares({"c1", "d1", "e1", "f1", "g1"}));
  EXPECT_EQ(castlingOccupancyXor[1], squares({"a1", "b1", "c1", "d1"}));
  // The masks follow the given home squares, so b1 now drops White's rights and e1 drops none.
  EXPECT_EQ(castlingMask[sq("b1")], CastleBlackRights);
  EXPECT_EQ(castlingMask[sq("e1")], CastleAllRights);
}

TEST_F(Tables, FischerRandomKingF1RookG1) {
  initCastlingTables(sq("a1"), sq("f1"), sq("g1"), 0, 4, 7);
  EXPECT_EQ(castlingEmpty[0], 0u);
  EXPECT_EQ(castlingSafe[0], squares({"g1"}));
  // King and rook swap squares, so the occupancy doesn't change and the rotated masks are 0 as
  // well.
  EXPECT_EQ(castlingOccupancyXor[0], 0u);
  EXPECT_EQ(castlingRotated90Xor[0], 0u);
  EXPECT_EQ(castlingMask[sq("g1")], 224u);
}

TEST_F(Tables, FischerRandomKingG1RookH1) {
  initCastlingTables(sq("a1"), sq("g1"), sq("h1"), 0, 4, 7);
  EXPECT_EQ(castlingEmpty[0], squares({"f1"}));
  EXPECT_EQ(castlingSafe[0], 0u);
  // The king already stands on g1; its start and target cancel in the XOR, and only the rook's
  // squares remain.
  EXPECT_EQ(castlingOccupancyXor[0], squares({"h1", "f1"}));
  // The queen side from g1: king to c1, rook a1 to d1.
  EXPECT_EQ(castlingSafe[1], squares({"c1", "d1", "e1", "f1"}));
  // b1 is needed empty for the rook's path, though the king never crosses it.
  EXPECT_EQ(castlingEmpty[1], squares({"b1", "c1", "d1", "e1", "f1"}));
}

TEST_F(Tables, BlackFischerRandomMirrors) {
  initCastlingTables(56, 60, 63, sq("b8"), sq("c8"), sq("d8"));
  // King already on c8 for the queen side; rook b8 to d8 ... but d8 is the king-side rook here.
  EXPECT_EQ(castlingSafe[3], 0u);
  EXPECT_EQ(castlingOccupancyXor[3], squares({"b8", "d8"}));
  // The expression comes to d8 alone: the other rook stands on the target square, so this wing
  // stays blocked until it leaves.
  EXPECT_EQ(castlingEmpty[3], squares({"d8"}) & ~squares({"b8", "c8"}));
  EXPECT_EQ(castlingOccupancyXor[2], squares({"c8", "d8", "g8", "f8"}));
}

TEST_F(Tables, MissingRookOrKingGivesEmptyWings) {
  // -1 stands for a missing piece. Without the a1 rook only that wing is empty, but without
  // Black's king both of Black's wings are.
  initCastlingTables(-1, 60, 63, 0, -1, 7);
  EXPECT_EQ(castlingEmpty[1], 0u);
  EXPECT_EQ(castlingSafe[1], 0u);
  EXPECT_EQ(castlingOccupancyXor[1], 0u);
  EXPECT_EQ(castlingA1H8Xor[1], 0u);
  EXPECT_NE(castlingOccupancyXor[0], 0u);
  for (int w = 2; w < 4; ++w) {
    EXPECT_EQ(castlingEmpty[w], 0u);
    EXPECT_EQ(castlingSafe[w], 0u);
    EXPECT_EQ(castlingOccupancyXor[w], 0u);
  }
  EXPECT_EQ(castlingMask[sq("a1")], CastleAllRights);
  EXPECT_EQ(castlingMask[sq("e8")], CastleAllRights);
  // The h8 rook still clears its own bit although Black has no king.
  EXPECT_EQ(castlingMask[sq("h8")], 176u);
}

}  // namespace
