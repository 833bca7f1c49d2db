// Move generation: the fixed orders of generateCaptures and generateQuietMoves, the move words,
// castling conditions, list handling and the 256-word bound.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "tests/support/movegen_helpers.h"

using namespace movegen_test;
using Strings = std::vector<std::string>;

namespace {

// Holds one position's full move list, captures first and quiet moves behind them, so a test can
// look at either part. The 256 words match the bound at which the generators stop writing.
struct Generated {
  Move list[256];
  // Also the index of the first quiet word, since the quiet moves are appended right behind the
  // captures.
  uint32_t captures = 0;
  uint32_t total = 0;
};

// The order of the two calls matters: generateCaptures restarts p.moveCount, while
// generateQuietMoves continues from it. Swapped, the captures would overwrite the quiet moves from
// index 0.
Generated generate(Position& p) {
  Generated g;
  p.generateCaptures(g.list);
  g.captures = p.moveCount;
  p.generateQuietMoves(g.list);
  g.total = p.moveCount;
  return g;
}

}  // namespace

TEST(MoveGeneration, StartPositionWhiteOrderAndFlags) {
  Position& p = positionFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  Generated g = generate(p);
  EXPECT_EQ(g.captures, 0u);
  EXPECT_EQ(squaresOf(g.list, g.total),
            (Strings{"b1a3", "b1c3", "g1f3", "g1h3", "a2a3", "b2b3", "c2c3", "d2d3", "e2e3",
                     "f2f3", "g2g3", "h2h3", "a2a4", "b2b4", "c2c4", "d2d4", "e2e4", "f2f4",
                     "g2g4", "h2h4"}));
  for (uint32_t i = 0; i < g.total; ++i) {
    // The four knight moves and eight single pushes fill indexes 0 to 11, so the double pushes
    // start at 12.
    EXPECT_EQ(MovDobleP(g.list[i]), i >= 12 ? 1u : 0u) << i;
    EXPECT_EQ(Captura(g.list[i]) | Promocion(g.list[i]) | AlPaso(g.list[i]) | Enroque(g.list[i]), 0u);
  }
  EXPECT_EQ(g.list[0], makeMoveWord(sq("b1"), sq("a3"), WhiteKnight));
  EXPECT_EQ(g.list[16], makeMoveWord(sq("e2"), sq("e4"), WhitePawn) | MovDoblePFlag);
}

TEST(MoveGeneration, StartPositionBlackOrder) {
  Position& p = positionFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
  Generated g = generate(p);
  EXPECT_EQ(g.captures, 0u);
  EXPECT_EQ(squaresOf(g.list, g.total),
            (Strings{"g8h6", "g8f6", "b8c6", "b8a6", "a7a6", "b7b6", "c7c6", "d7d6", "e7e6",
                     "f7f6", "g7g6", "h7h6", "a7a5", "b7b5", "c7c5", "d7d5", "e7e5", "f7f5",
                     "g7g5", "h7h5"}));
}

// Black's targets do not simply run from high to low. With a8 as 0 and h1 as 63, the expected
// targets are 27, 25, then 59, 57, 52, 48, 36, 32: squares below 32 come first, and each half runs
// from its highest square down.
TEST(MoveGeneration, BlackKnightTargetsInReverseScan) {
  Position& p = positionFromFen("7k/8/8/8/8/2n5/8/7K b - - 0 1");
  Generated g = generate(p);
  ASSERT_GE(g.total, 8u);
  EXPECT_EQ(squaresOf(g.list, 8),
            (Strings{"c3d5", "c3b5", "c3d1", "c3b1", "c3e2", "c3a2", "c3e4", "c3a4"}));
  // Then the king's quiet moves, lowest square first for Black too.
  EXPECT_EQ(squaresOf(g.list + 8, g.total - 8), (Strings{"h8g8", "h8g7", "h8h7"}));
}

TEST(MoveGeneration, BlackPawnCaptureTargetsInReverseScan) {
  Position& p = positionFromFen("7k/6p1/7N/2p5/3N4/8/8/K7 b - - 0 1");
  Move list[256];
  p.generateCaptures(list);
  // The order again shows the split at 32: h6 is 23 and d4 is 35, so the capture on h6 comes first
  // although its number is lower.
  ASSERT_EQ(p.moveCount, 2u);
  EXPECT_EQ(list[0], makeMoveWord(sq("g7"), sq("h6"), BlackPawn, WhiteKnight));
  EXPECT_EQ(list[1], makeMoveWord(sq("c5"), sq("d4"), BlackPawn, WhiteKnight));
}

// Promotions by a plain push are written by generateCaptures too, so the list holds three targets
// times four pieces, 12 words.
TEST(MoveGeneration, PromotionsQueenRookBishopKnightPushFirst) {
  Position& p = positionFromFen("r1n4k/1P6/8/8/8/8/8/K7 w - - 0 1");
  Move list[256];
  p.generateCaptures(list);
  ASSERT_EQ(p.moveCount, 12u);
  const uint32_t promos[4] = {WhiteQueen, WhiteRook, WhiteBishop, WhiteKnight};
  // The push to b8 leads although a8 has the lower number; the two captures then follow with the
  // lowest square first.
  const int targets[3] = {sq("b8"), sq("a8"), sq("c8")};
  const uint32_t captured[3] = {Empty, BlackRook, BlackKnight};
  for (int t = 0; t < 3; ++t) {
    for (int k = 0; k < 4; ++k) {
      // Four words per target: t = 1 and k = 2 give index 6, the pawn taking the rook on a8 and
      // becoming a bishop.
      EXPECT_EQ(list[4 * t + k],
                makeMoveWord(sq("b7"), targets[t], WhitePawn, captured[t], promos[k]))
          << t << " " << k;
    }
  }
}

TEST(MoveGeneration, BlackPromotionCodes) {
  Position& p = positionFromFen("k7/8/8/8/8/8/6p1/K7 b - - 0 1");
  Move list[256];
  p.generateCaptures(list);
  ASSERT_EQ(p.moveCount, 4u);
  const uint32_t promos[4] = {BlackQueen, BlackRook, BlackBishop, BlackKnight};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(list[k], makeMoveWord(sq("g2"), sq("g1"), BlackPawn, Empty, promos[k]));
  }
}

TEST(MoveGeneration, EnPassantLeftPawnFirst) {
  Position& p = positionFromFen("4k3/8/8/3PpP2/8/8/8/4K3 w - e6 0 2");
  ASSERT_EQ(p.epSquare, (uint32_t)sq("e6"));
  Move list[256];
  p.generateCaptures(list);
  ASSERT_EQ(p.moveCount, 2u);
  // The word names a black pawn as captured although the target square e6 is empty, as the last
  // check of this test confirms. The captured man therefore cannot be read from the board at the
  // destination.
  EXPECT_EQ(list[0], makeMoveWord(sq("d5"), sq("e6"), WhitePawn, BlackPawn) | AlPasoFlag);
  EXPECT_EQ(list[1], makeMoveWord(sq("f5"), sq("e6"), WhitePawn, BlackPawn) | AlPasoFlag);
  EXPECT_EQ(p.board[sq("e6")], (uint32_t)Empty);
}

TEST(MoveGeneration, CaptureOrderByPieceKind) {
  // Knights, rooks, bishops, queens, then the king and the pawns; targets lowest square first.
  Position& p = positionFromFen("7k/7p/3p1p2/r7/4N3/8/1B5Q/R3K3 w - - 0 1");
  Move list[256];
  p.generateCaptures(list);
  EXPECT_EQ(squaresOf(list, p.moveCount),
            (Strings{"e4d6", "e4f6", "a1a5", "b2f6", "h2h7", "h2d6"}));
  // Index 2 follows the two knight captures, and the word carries the captured rook's code.
  EXPECT_EQ(list[2], makeMoveWord(sq("a1"), sq("a5"), WhiteRook, BlackRook));
}

struct CastleCase {
  const char* fen;
  bool written;
};

// GoogleTest finds this overload through the type's namespace and prints the FEN when a case
// fails, instead of the raw bytes of the struct.
void PrintTo(const CastleCase& c, std::ostream* os) { *os << c.fen; }

class QueenSideCastling : public ::testing::TestWithParam<CastleCase> {};

TEST_P(QueenSideCastling, WrittenOnlyWhenCAndDSafeAndBCDEmpty) {
  Position& p = positionFromFen(GetParam().fen);
  Generated g = generate(p);
  // The word is built with origin 0 and the king's square is put in with a plain OR, which works
  // because the origin sits in the lowest bits.
  const Move castle = (Move)sq("e1") | (makeMoveWord(0, C1, WhiteKing) | EnroqueLargo);
  bool found = false;
  for (uint32_t i = 0; i < g.total; ++i) found |= g.list[i] == castle;
  EXPECT_EQ(found, GetParam().written) << GetParam().fen;
}

// The rows vary one condition at a time. An attack on b1 does not matter, as only the rook crosses
// that square, but a man of either colour on it blocks castling.
INSTANTIATE_TEST_SUITE_P(
    Cases, QueenSideCastling,
    ::testing::Values(CastleCase{"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", true},
                      CastleCase{"4k3/8/8/8/4b3/8/8/R3K3 w Q - 0 1", true},   // b1 attacked
                      CastleCase{"4k3/8/8/8/5b2/8/8/R3K3 w Q - 0 1", false},  // c1 attacked
                      CastleCase{"4k3/8/8/8/6b1/8/8/R3K3 w Q - 0 1", false},  // d1 attacked
                      CastleCase{"4k3/8/8/8/8/8/8/RN2K3 w Q - 0 1", false},   // man on b1
                      CastleCase{"4k3/8/8/8/8/8/8/Rn2K3 w Q - 0 1", false}));

// The generator is pseudo-legal here: the rook on e8 gives check along the open file and the
// castling word is still written, so a caller has to reject it.
TEST(MoveGeneration, KingSideCastlingWrittenEvenInCheck) {
  Position& p = positionFromFen("k3r3/8/8/8/8/8/8/4K2R w K - 0 1");
  ASSERT_TRUE(p.isInCheck());
  Generated g = generate(p);
  ASSERT_GT(g.total, g.captures);
  // Castling comes first among the quiet moves, hence the index right behind the captures.
  EXPECT_EQ(g.list[g.captures], (Move)sq("e1") | (makeMoveWord(0, G1, WhiteKing) | EnroqueCorto));
}

TEST(MoveGeneration, CastlingWordsAndOrderBothWings) {
  Position& p = positionFromFen("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
  Generated g = generate(p);
  ASSERT_GE(g.total, g.captures + 2);
  // The captures on a1 and h1 come before this index; king side is then written ahead of queen
  // side.
  EXPECT_EQ(g.list[g.captures], (Move)sq("e8") | (makeMoveWord(0, G8, BlackKing) | EnroqueCorto));
  EXPECT_EQ(g.list[g.captures + 1], (Move)sq("e8") | (makeMoveWord(0, C8, BlackKing) | EnroqueLargo));
}

TEST(MoveGeneration, FischerRandomKingAlreadyOnDestination) {
  // Declared before the position is read, because the castling masks checked below depend on the
  // variant in force.
  VariantScope frc(Variant::FischerRandom);
  Position& p = positionFromFen("k7/8/8/8/8/8/8/6KR w K - 0 1");
  // The king already stands on g1, so it crosses nothing and no square has to be free of attack;
  // only f1 must be empty, for the rook.
  ASSERT_EQ(castlingEmpty[0], setMask[sq("f1")]);
  ASSERT_EQ(castlingSafe[0], 0u);
  Generated g = generate(p);
  ASSERT_GE(g.total, 1u);
  EXPECT_EQ(g.list[0], 62u | (makeMoveWord(0, G1, WhiteKing) | EnroqueCorto));
  // Origin and destination are the same square, so such a word can be told from a null move only
  // by its castling flag.
  EXPECT_EQ(Origen(g.list[0]), 62u);
  EXPECT_EQ(Destino(g.list[0]), 62u);
  // With f1 occupied the word is not written.
  Position& q = positionFromFen("k7/8/8/8/8/8/8/5NKR w K - 0 1");
  Generated h = generate(q);
  for (uint32_t i = 0; i < h.total; ++i) EXPECT_EQ(Enroque(h.list[i]), 0u);
}

TEST(MoveGeneration, QuietAppendsAndCapturesRestart) {
  Position& p = positionFromFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  Move list[256];
  p.generateCaptures(list);
  const uint32_t captures = p.moveCount;
  EXPECT_GT(captures, 0u);
  // A copy of the captures, to show that generateQuietMoves leaves the words before its starting
  // index unchanged.
  std::vector<Move> first(list, list + captures);
  p.generateQuietMoves(list);
  EXPECT_GT(p.moveCount, captures);
  EXPECT_EQ(std::vector<Move>(list, list + captures), first);
  p.generateCaptures(list);
  EXPECT_EQ(p.moveCount, captures);
  Move all[256];
  p.generateAllMoves(all);
  EXPECT_EQ(p.moveCount, 48u);  // Kiwipete: 48 pseudo-legal = legal moves
}

TEST(MoveGeneration, QuietChecksOfSliders) {
  // Queen d1, rook a2, knight g1 against the king e8: queens, then rooks, bishops, knights;
  // the attack from the target is taken with the occupancy unchanged.
  Position& p = positionFromFen("4k3/8/8/8/8/8/R7/3QK1N1 w - - 0 1");
  Move list[256];
  // generateQuietChecks appends at moveCount, so the count is cleared to make the list start at
  // index 0.
  p.moveCount = 0;
  p.generateQuietChecks(list);
  EXPECT_EQ(squaresOf(list, p.moveCount),
            (Strings{"d1d8", "d1d7", "d1h5", "d1a4", "d1e2", "a2a8", "a2e2"}));
  // A knight on b5 gives two knight checks and blocks the queen's a4-e8 diagonal.
  Position& k = positionFromFen("4k3/8/8/1N6/8/8/R7/3QK1N1 w - - 0 1");
  k.moveCount = 0;
  k.generateQuietChecks(list);
  EXPECT_EQ(squaresOf(list, k.moveCount),
            (Strings{"d1d8", "d1d7", "d1h5", "d1e2", "a2a8", "a2e2", "b5c7", "b5d6"}));
  EXPECT_EQ(list[0], makeMoveWord(sq("d1"), sq("d8"), WhiteQueen));
  // The same for Black: men and targets in the reverse scan.
  Position& q = positionFromFen("4K3/8/8/8/8/8/r7/3qk1n1 b - - 0 1");
  // The first three words are never compared; only those from index 3 on belong to this call.
  q.moveCount = 3;  // appends
  q.generateQuietChecks(list);
  EXPECT_EQ(squaresOf(list + 3, q.moveCount - 3),
            (Strings{"d1h5", "d1d7", "d1d8", "d1e2", "d1a4", "a2a8", "a2e2"}));
}

TEST(MoveGeneration, ListNeverPassesItsEnd) {
  // Material no game reaches: 15 queens per side. Each generator stops writing at 256 words.
  Position& p = positionByHand(position, "QQQQQQQk/QQQQQQQ1/8/8/8/8/qqqqqqq1/qqqqqqqK");
  ASSERT_EQ(__builtin_popcountll(p.pieceBitboards[WhiteQueen]), 14);
  // The guard lies directly behind the list, so a write past word 255 changes a marker value
  // instead of going unnoticed.
  struct Guarded {
    Move list[256];
    Move guard[64];
  } g;
  for (auto& m : g.guard) m = 0xDEADBEEF;
  p.generateCaptures(g.list);
  EXPECT_LE(p.moveCount, 256u);
  p.generateQuietMoves(g.list);
  EXPECT_LE(p.moveCount, 256u);
  p.moveCount = 250;
  p.generateQuietChecks(g.list);
  EXPECT_LE(p.moveCount, 256u);
  for (auto m : g.guard) EXPECT_EQ(m, 0xDEADBEEFu);
}

TEST(MoveGeneration, BoundedPathKeepsTheOrder) {
  // Fifteen spread white queens give 200 quiet words; appended after 100 words already in the
  // list they are cut at 256, and the words written are the first 156 of the full order (queens
  // lowest square first, each queen's targets lowest first).
  Position& p = positionByHand(position, "7k/1Q1Q1Q1Q/8/Q1Q1Q1Q1/8/1Q1Q1Q1Q/8/Q1Q1Q2K");
  ASSERT_EQ(__builtin_popcountll(p.pieceBitboards[WhiteQueen]), 15);
  std::vector<Move> expected;
  // Quiet moves go to empty squares only, so attacks on occupied squares are masked out of the
  // expected list.
  const Bitboard empty = ~p.occupied();
  for (int s = 0; s < 64; ++s) {
    if (p.board[s] != WhiteQueen) continue;
    const Bitboard targets = p.queenAttacksFrom(s) & empty;
    for (int t = 0; t < 64; ++t) {
      if (targets & setMask[t]) expected.push_back(makeMoveWord(s, t, WhiteQueen));
    }
  }
  ASSERT_EQ(expected.size(), 200u);
  struct Guarded {
    Move list[256];
    Move guard[16];
  } g;
  for (auto& m : g.guard) m = 0xDEADBEEF;
  // Leaves room for 256 - 100 = 156 words, fewer than the 200 queen moves, so the cut falls inside
  // the queens and the king's moves are not reached.
  p.moveCount = 100;
  p.generateQuietMoves(g.list);
  ASSERT_EQ(p.moveCount, 256u);
  EXPECT_EQ(std::vector<Move>(g.list + 100, g.list + 256),
            std::vector<Move>(expected.begin(), expected.begin() + 156));
  for (auto m : g.guard) EXPECT_EQ(m, 0xDEADBEEFu);
  // Without the 100 words in front, all 200 words are written.
  p.moveCount = 0;
  p.generateQuietMoves(g.list);
  // The king on h1 adds g1, g2 and h2, so 203 words are expected, which fits below the bound.
  EXPECT_EQ(p.moveCount, 200u + __builtin_popcountll(kingAttacks[p.kingSquare[0]] & empty));
}
