// Legality checks: isLegalMove, countLegalMoves, legalMoveCount and isPseudoLegal.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "tests/support/movegen_helpers.h"

using namespace movegen_test;

namespace {
const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
}

TEST(Legality, ZeroIsNeverLegal) {
  Position& p = positionFromFen(StartFen);
  // A marker value: generating moves would overwrite the count, so finding 77 afterwards proves
  // that the zero word was turned away before any generation.
  p.moveCount = 77;
  EXPECT_FALSE(p.isLegalMove(0));
  EXPECT_EQ(p.moveCount, 77u);  // nothing was generated
}

TEST(Legality, WholeWordIsCompared) {
  Position& p = positionFromFen(StartFen);
  const Move e2e4 = makeMoveWord(sq("e2"), sq("e4"), WhitePawn);
  EXPECT_TRUE(p.isLegalMove(e2e4 | MovDoblePFlag));
  // Same squares and piece as the legal word, but without the double-push flag. A move put
  // together by hand must carry the flags the generator would set, or it counts as illegal.
  EXPECT_FALSE(p.isLegalMove(e2e4));
  EXPECT_TRUE(p.isLegalMove(makeMoveWord(sq("g1"), sq("f3"), WhiteKnight)));
  // The e2 square holds White's own pawn, so no generated word matches.
  EXPECT_FALSE(p.isLegalMove(makeMoveWord(sq("g1"), sq("e2"), WhiteKnight)));
}

TEST(Legality, InCheckTheEvasionWordIsExpected) {
  // In check a double push interposes without MovDobleP.
  Position& p = positionFromFen("7k/8/8/8/r6K/8/1PPPPPP1/8 w - - 0 1");
  // The rook on a4 checks the king on h4 along the fourth rank, and a pawn on d4 blocks it. The
  // expected word thus depends on whether the side is in check: the flagged form that is legal
  // from the start position fails here.
  const Move d2d4 = makeMoveWord(sq("d2"), sq("d4"), WhitePawn);
  EXPECT_TRUE(p.isLegalMove(d2d4));
  EXPECT_FALSE(p.isLegalMove(d2d4 | MovDoblePFlag));
}

TEST(Legality, PinnedBishopMovesAreGeneratedButIllegal) {
  // The bishop on e2 shields its king from the rook on e8. It moves diagonally, so each of its
  // moves leaves the e-file and exposes the king.
  Position& p = positionFromFen("4r2k/8/8/8/8/8/4B3/4K3 w - - 0 1");
  Move list[256];
  p.generateCaptures(list);
  p.generateQuietMoves(list);
  std::vector<Move> bishop;
  for (uint32_t i = 0; i < p.moveCount; ++i) if (Pieza(list[i]) == WhiteBishop) bishop.push_back(list[i]);
  // Nine moves: d1, f1, d3, c4, b5, a6, f3, g4 and h5. The exact count keeps the loop below from
  // passing on an empty or partial list.
  ASSERT_EQ(bishop.size(), 9u);
  const uint64_t key = p.hashKey;
  for (Move m : bishop) EXPECT_FALSE(p.isLegalMove(m)) << squares(m);
  // Testing legality must leave the position as it was: after nine rejected moves the key and ply
  // are unchanged.
  EXPECT_EQ(p.hashKey, key);
  EXPECT_EQ(p.ply, 0);
  EXPECT_TRUE(p.isLegalMove(makeMoveWord(sq("e1"), sq("d1"), WhiteKing)));
}

TEST(Legality, CountLegalMovesReportsTheLastIndex) {
  Position& p = positionFromFen("4r2k/8/8/8/8/8/4B3/4K3 w - - 0 1");
  const Move bishopMoves[] = {makeMoveWord(sq("e2"), sq("d3"), WhiteBishop),
                              makeMoveWord(sq("e2"), sq("f3"), WhiteBishop),
                              makeMoveWord(sq("e2"), sq("c4"), WhiteBishop),
                              makeMoveWord(sq("e2"), sq("g4"), WhiteBishop)};
  const Move kingD1 = makeMoveWord(sq("e1"), sq("d1"), WhiteKing);
  const Move kingF1 = makeMoveWord(sq("e1"), sq("f1"), WhiteKing);
  // The pinned bishop's moves are illegal fillers around the two legal king moves at indexes 3 and
  // 7. The count is therefore 2 and the last legal index 7, which is neither the count nor the
  // first hit.
  const Move list[8] = {bishopMoves[0], bishopMoves[1], bishopMoves[2], kingD1,
                        bishopMoves[3], bishopMoves[0], bishopMoves[1], kingF1};
  int32_t last = -5;
  EXPECT_EQ(p.countLegalMoves(list, 8, last), 2u);
  EXPECT_EQ(last, 7);
  // The marker -5 shows that a zero or negative length returns 0 without writing to last, so a
  // caller must set last beforehand or look at the count first.
  last = -5;
  EXPECT_EQ(p.countLegalMoves(list, 0, last), 0u);
  EXPECT_EQ(last, -5);
  EXPECT_EQ(p.countLegalMoves(list, -3, last), 0u);
  EXPECT_EQ(last, -5);
}

TEST(Legality, LegalMoveCount) {
  EXPECT_EQ(positionFromFen(StartFen).legalMoveCount(), 20);
  // The 48 moves include White's castling on both wings, so this total also depends on the
  // castling rights in the FEN.
  EXPECT_EQ(positionFromFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1")
                .legalMoveCount(), 48);
  EXPECT_EQ(positionFromFen("4r2k/8/8/8/8/8/4B3/4K3 w - - 0 1").legalMoveCount(), 4);  // Kd1 Kd2 Kf1 Kf2
  // Black's king on h8 is not attacked, yet g8, g7 and h7 are covered by the queen. A count of 0
  // alone does not tell stalemate from mate.
  EXPECT_EQ(positionFromFen("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1").legalMoveCount(), 0);     // stalemate
}

struct PseudoCase {
  const char* fen;
  Move move;
  bool expected;
  const char* what;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of PseudoCase. Without it, a failing case would be printed as raw bytes instead of its
// description.
void PrintTo(const PseudoCase& c, std::ostream* os) { *os << c.what; }

class PseudoLegal : public ::testing::TestWithParam<PseudoCase> {};

TEST_P(PseudoLegal, Answer) {
  const PseudoCase& c = GetParam();
  Position& p = positionFromFen(c.fen);
  // Asks only about the given word and position; no move list is generated first, unlike in the
  // isLegalMove tests.
  EXPECT_EQ(p.isPseudoLegal(c.move), c.expected) << c.what;
}

namespace {
// A captured code of 0 means no capture. Flags such as MovDoblePFlag or AlPasoFlag are not set
// here; the cases OR them in.
constexpr Move word(int from, int to, uint32_t piece, uint32_t captured = 0) {
  return makeMoveWord(from, to, piece, captured);
}
const char* const Castles = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
}  // namespace

// A true answer is weaker than legality: the side to move, the knight's pattern and a check on e1
// go unexamined, so a word that no generator would produce can pass. Castling needs its right,
// empty squares between king and rook, and an unattacked square beside the king: b1 may be
// attacked but not occupied, while an attack on d1 or f1 refuses the move. Plain numbers are
// squares: 43 is d3, 51 is d2, 28 is e5, 19 is d6 and 4 is e8. Castling code 3 has both wing bits
// set.
INSTANTIATE_TEST_SUITE_P(
    Cases, PseudoLegal,
    ::testing::Values(
        PseudoCase{StartFen, 0, false, "zero"},
        PseudoCase{StartFen, word(E2, E3, WhitePawn), true, "single push"},
        PseudoCase{StartFen, word(E2, E4, WhitePawn) | MovDoblePFlag, true, "double push"},
        PseudoCase{"4k3/8/8/8/8/4P3/8/4K3 w - - 0 1", word(E3, E2, WhitePawn), false,
                   "white push backwards"},
        PseudoCase{StartFen, word(E2, E4, WhiteKnight), false, "wrong piece on from"},
        PseudoCase{"4k3/8/8/8/3p4/4P3/8/4K3 w - - 0 1", word(E3, D4, WhitePawn, BlackPawn), true,
                   "pawn capture"},
        PseudoCase{"4k3/8/8/8/3n4/4P3/8/4K3 w - - 0 1", word(E3, D4, WhitePawn, BlackPawn), false,
                   "captured code differs"},
        PseudoCase{"4k3/8/8/8/8/3p4/4K3/8 w - - 0 1", word(43, E2, BlackPawn, WhiteKing), false,
                   "king capture (a word of the side not to move passes the other tests)"},
        PseudoCase{"4k3/8/8/8/8/3p4/8/4K3 w - - 0 1", word(43, 51, BlackPawn), true,
                   "the side to move is not examined"},
        PseudoCase{"4k3/8/8/8/8/8/8/R1N1K3 w - - 0 1", word(A1, D1, WhiteRook), false,
                   "rook through a man"},
        PseudoCase{"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", word(A1, D1, WhiteRook), true, "rook free"},
        PseudoCase{"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", word(B1, E4, WhiteKnight), true,
                   "knight pattern not examined"},
        PseudoCase{"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", word(B1, C3, WhiteKnight, BlackPawn), false,
                   "knight capture of an empty square"},
        PseudoCase{"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2",
                   word(28, 19, WhitePawn, BlackPawn) | AlPasoFlag, true, "en passant"},
        PseudoCase{"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 2",
                   word(28, 19, WhitePawn, BlackPawn) | AlPasoFlag, false,
                   "en passant without the square"},
        PseudoCase{Castles, (Move)E1 | (makeMoveWord(0, G1, WhiteKing) | EnroqueCorto), true, "white O-O"},
        PseudoCase{Castles, (Move)E1 | (makeMoveWord(0, C1, WhiteKing) | EnroqueLargo), true, "white O-O-O"},
        PseudoCase{Castles, (Move)E1 | 0x0C005F80u, false, "castling code 3"},
        PseudoCase{"r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", (Move)E1 | (makeMoveWord(0, G1, WhiteKing) | EnroqueCorto), false,
                   "right not held"},
        PseudoCase{"r3k2r/8/8/8/8/8/8/R3KN1R w KQkq - 0 1", (Move)E1 | (makeMoveWord(0, G1, WhiteKing) | EnroqueCorto), false,
                   "f1 occupied"},
        PseudoCase{"r3k2r/8/8/8/1b6/8/8/R3K2R w KQkq - 0 1", (Move)E1 | (makeMoveWord(0, G1, WhiteKing) | EnroqueCorto), true,
                   "e1 attacked is not tested"},
        PseudoCase{"r3k2r/8/8/8/8/7b/8/R3K2R w KQkq - 0 1", (Move)E1 | (makeMoveWord(0, G1, WhiteKing) | EnroqueCorto), false,
                   "f1 attacked by the bishop h3"},
        PseudoCase{"r3k2r/8/8/8/8/8/8/Rb2K2R w KQkq - 0 1", (Move)E1 | (makeMoveWord(0, C1, WhiteKing) | EnroqueLargo), false,
                   "b1 occupied"},
        PseudoCase{"r3k2r/8/8/8/4b3/8/8/R3K2R w KQkq - 0 1", (Move)E1 | (makeMoveWord(0, C1, WhiteKing) | EnroqueLargo), true,
                   "only b1 attacked (bishop e4)"},
        PseudoCase{"r3k2r/8/8/8/8/8/2b5/R3K2R w KQkq - 0 1", (Move)E1 | (makeMoveWord(0, C1, WhiteKing) | EnroqueLargo), false,
                   "d1 attacked (bishop c2)"},
        PseudoCase{"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", (Move)4 | (makeMoveWord(0, G8, BlackKing) | EnroqueCorto), true, "black O-O"},
        PseudoCase{"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", (Move)4 | (makeMoveWord(0, C8, BlackKing) | EnroqueLargo), true,
                   "black O-O-O"}));
