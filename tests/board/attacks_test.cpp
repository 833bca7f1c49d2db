// Attack, check and pin queries and the mobility helpers.
#include <gtest/gtest.h>

#include "tests/support/movegen_helpers.h"

using namespace movegen_test;

TEST(Attacks, SquareAttackedByAdjacentAndDistantSliders) {
  // White queen d4, bishop b2; black king h7.
  Position& p = positionFromFen("8/7k/8/8/3Q4/8/1B6/K7 w - - 0 1");
  EXPECT_TRUE(p.isSquareAttacked(sq("e5"), 1));  // queen next to the square
  EXPECT_TRUE(p.isSquareAttacked(sq("c3"), 1));  // bishop diagonally next to it
  EXPECT_TRUE(p.isSquareAttacked(sq("g7"), 1));  // queen further along the diagonal
  EXPECT_TRUE(p.isSquareAttacked(sq("a3"), 1));  // bishop b2 diagonally next to a3
  EXPECT_TRUE(p.isSquareAttacked(sq("d8"), 1));  // queen along the file
  EXPECT_FALSE(p.isSquareAttacked(sq("e7"), 1));
  EXPECT_TRUE(p.isSquareAttacked(sq("b1"), 1));  // the white king
  EXPECT_FALSE(p.isSquareAttacked(sq("d4"), 0));
  EXPECT_TRUE(p.isSquareAttacked(sq("g8"), 0));  // the black king
  EXPECT_FALSE(p.isSquareAttacked(sq("f8"), 0));
}

TEST(Attacks, BishopBehindABlockerDoesNotAttack) {
  Position& p = positionFromFen("7k/8/8/8/8/2P5/1B6/K7 w - - 0 1");
  EXPECT_FALSE(p.isSquareAttacked(sq("e5"), 1));
  EXPECT_TRUE(p.isSquareAttacked(sq("c3"), 1));
  EXPECT_TRUE(p.isSquareAttacked(sq("d4"), 1));  // by the pawn c3, not the bishop
  EXPECT_TRUE(p.isSquareAttacked(sq("b4"), 1));
}

TEST(Attacks, PawnChecksOnlyFromTheForwardDiagonals) {
  const char* attacking[] = {"7k/8/8/3p4/4K3/8/8/8 w - - 0 1", "7k/8/8/5p2/4K3/8/8/8 w - - 0 1"};
  const char* harmless[] = {"7k/8/8/8/4K3/3p4/8/8 w - - 0 1", "7k/8/8/8/4K3/5p2/8/8 w - - 0 1"};
  for (const char* fen : attacking) EXPECT_TRUE(positionFromFen(fen).isInCheck()) << fen;
  for (const char* fen : harmless) EXPECT_FALSE(positionFromFen(fen).isInCheck()) << fen;
  // And a black king by white pawns from below only.
  EXPECT_TRUE(positionFromFen("8/8/8/4k3/3P4/8/8/K7 b - - 0 1").isInCheck());
  EXPECT_FALSE(positionFromFen("8/8/3P4/4k3/8/8/8/K7 b - - 0 1").isInCheck());
}

TEST(Attacks, InCheckByEveryKind) {
  struct Case { const char* fen; bool check; };
  const Case cases[] = {
      {"4k3/8/3N4/8/8/8/8/4K3 b - - 0 1", true},   // knight
      {"4k3/8/8/8/8/8/8/4RK2 b - - 0 1", true},    // rook on the file
      {"4k3/8/4p3/8/8/8/8/4RK2 b - - 0 1", false}, // blocked
      {"4k3/8/8/8/B7/8/8/5K2 b - - 0 1", true},    // bishop
      {"4k3/8/8/8/Q7/8/8/5K2 b - - 0 1", true},    // queen on the diagonal
      {"4k3/8/8/8/8/8/8/Q4K2 b - - 0 1", false},
  };
  for (const Case& c : cases) EXPECT_EQ(positionFromFen(c.fen).isInCheck(), c.check) << c.fen;
}

TEST(Attacks, AttackersToCollectsBothColours) {
  Position& p = positionFromFen("4k3/8/2n5/3p4/4P3/5N2/8/4K2R w - - 0 1");
  const Bitboard a = p.attackersTo(sq("d4"));  // pawn e... c6 knight? no: knight c6 hits d4
  EXPECT_EQ(a, setMask[sq("c6")] | setMask[sq("f3")]);
  const Bitboard b = p.attackersTo(sq("d5"));
  EXPECT_EQ(b, setMask[sq("e4")]);
  EXPECT_EQ(p.attackersTo(sq("f1")), setMask[sq("e1")] | setMask[sq("h1")]);
}

TEST(Attacks, MoverInCheckRestoresTheSide) {
  Position& p = positionFromFen("4r2k/8/8/8/8/8/4B3/4K3 w - - 0 1");
  Move list[256];
  p.generateCaptures(list);
  p.generateQuietMoves(list);
  int bishopMoves = 0;
  for (uint32_t i = 0; i < p.moveCount; ++i) {
    if (Pieza(list[i]) != WhiteBishop) continue;
    ++bishopMoves;
    p.makeMove(list, (int32_t)i);
    const uint32_t side = p.sideToMove;
    EXPECT_TRUE(p.isMoverInCheck());
    EXPECT_EQ(p.sideToMove, side);
    p.unmakeMove();
  }
  EXPECT_GT(bishopMoves, 0);
}

// positionFromFen gives the one global position: each query follows its own set-up.
TEST(Attacks, Pins) {
  // White king e1, white knight e3, black rook e8: the knight is pinned.
  EXPECT_TRUE(positionFromFen("4r2k/8/8/8/8/4N3/8/4K3 w - - 0 1").isPinnedToWhiteKing(sq("e3")));
  // Two men between: neither is pinned.
  positionFromFen("4r2k/8/4B3/8/8/4N3/8/4K3 w - - 0 1");
  EXPECT_FALSE(position.isPinnedToWhiteKing(sq("e3")));
  EXPECT_FALSE(position.isPinnedToWhiteKing(sq("e6")));
  // A man next to the king with the slider behind a third man: not pinned.
  EXPECT_FALSE(positionFromFen("4r2k/8/8/4p3/8/8/4N3/4K3 w - - 0 1").isPinnedToWhiteKing(sq("e2")));
  // Diagonal pin of a black man by a white bishop; a rook on the diagonal pins nothing.
  EXPECT_TRUE(positionFromFen("7k/6n1/8/8/8/2B5/8/K7 b - - 0 1").isPinnedToBlackKing(sq("g7")));
  EXPECT_FALSE(positionFromFen("7k/6n1/8/8/8/2R5/8/K7 b - - 0 1").isPinnedToBlackKing(sq("g7")));
  // A man on no line with its king (g6 against h8) is not pinned by the rook behind it on the
  // g-file.
  EXPECT_FALSE(positionFromFen("7k/8/6n1/8/8/8/8/K5R1 b - - 0 1").isPinnedToBlackKing(sq("g6")));
}

TEST(Attacks, RookAndBishopMobility) {
  // Rook d1 with men on b1 and g1: rank mobility 5; file d2..d8 empty: 7.
  Position& p = positionFromFen("k7/8/8/8/8/8/8/1N1R2NK w - - 0 1");
  EXPECT_EQ(p.rookMobility(sq("d1")), 5 + 7);
  // Bishop c1 with a man on e3: d2 (weight 1) on one diagonal, b2 a3 (weights 1) on the other.
  Position& q = positionFromFen("k7/8/8/8/8/4P3/8/2B4K w - - 0 1");
  EXPECT_EQ(q.bishopMobility(sq("c1")), 1 + 2);
  EXPECT_EQ(q.bishopAttacks(sq("c1")),
            setMask[sq("d2")] | setMask[sq("e3")] | setMask[sq("b2")] | setMask[sq("a3")]);
}
