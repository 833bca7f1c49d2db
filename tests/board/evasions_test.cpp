// Check evasions: king moves with the line-code test, single-check captures and interpositions
// by men that are not pinned, en passant, promotions, and the scan orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/support/movegen_helpers.h"

using namespace movegen_test;
using Strings = std::vector<std::string>;

namespace {

std::vector<Move> evasionsOf(Position& p) {
  Move list[256];
  p.generateEvasions(list);
  return std::vector<Move>(list, list + p.moveCount);
}

Strings texts(const std::vector<Move>& moves) { return squaresOf(moves.data(), moves.size()); }

bool contains(const Strings& s, const char* t) { return std::find(s.begin(), s.end(), t) != s.end(); }

}  // namespace

TEST(Evasions, DoubleCheckOnlyKingMoves) {
  Position& p = positionFromFen("4r2k/8/8/8/8/3n4/8/3RK3 w - - 0 1");
  ASSERT_TRUE(p.isInCheck());
  auto moves = evasionsOf(p);
  ASSERT_FALSE(moves.empty());
  for (Move m : moves) EXPECT_EQ(Pieza(m), (uint32_t)WhiteKing) << squares(m);
  // e2 is on the rook's file, f2 under the knight; the rook on d1 may not help.
  EXPECT_EQ(texts(moves), (Strings{"e1d2", "e1f1"}));
}

// Three checkers (only a set-up reaches them): the king may step away along none of the
// sliding checkers' lines. Before, only the first two lines were ruled out and perft counted
// king steps into check (1 for a mate, 3 for 2, 2 for 1, 5 for 4). Moves by stockfish.
TEST(Evasions, ThreeCheckersRuleOutEverySliderLine) {
  struct Case {
    const char* fen;
    Strings kingMoves;
  };
  const Case cases[] = {
      {"8/8/8/4b3/2q5/2K5/2r5/4k3 w - - 0 1", {}},
      {"3qn3/2K5/1b6/8/8/3k4/8/8 w - - 0 1", {"c7b7", "c7c6"}},
      {"5K2/8/1Q6/8/Qk2R3/8/8/8 b - - 0 1", {"b4c3"}},
      {"8/8/q4k2/8/r1K5/3b4/8/8 w - - 0 1", {"c4b3", "c4c3", "c4c5", "c4d5"}},
  };
  for (const Case& c : cases) {
    Position& p = positionFromFen(c.fen);
    ASSERT_TRUE(p.isInCheck()) << c.fen;
    Strings moves = texts(evasionsOf(p));
    std::sort(moves.begin(), moves.end());
    EXPECT_EQ(moves, c.kingMoves) << c.fen;
    EXPECT_EQ(perftOf(p, 1), c.kingMoves.size()) << c.fen;
  }
}

TEST(Evasions, KingMayNotStepAlongTheCheckingRank) {
  Position& p = positionFromFen("7k/8/8/8/8/8/8/r3K3 w - - 0 1");
  EXPECT_EQ(texts(evasionsOf(p)), (Strings{"e1d2", "e1e2", "e1f2"}));
}

TEST(Evasions, KingMayStepAwayAlongThePawnDiagonal) {
  Position& p = positionFromFen("7k/8/8/3p4/4K3/8/8/8 w - - 0 1");
  Strings t = texts(evasionsOf(p));
  EXPECT_TRUE(contains(t, "e4f3"));
  EXPECT_TRUE(contains(t, "e4d5"));  // the capture of the checker
}

TEST(Evasions, KingCaptureWordCarriesTheCapturedMan) {
  Position& p = positionFromFen("7k/8/8/3p4/4K3/8/8/8 w - - 0 1");
  for (Move m : evasionsOf(p)) {
    EXPECT_EQ(Captura(m), p.board[Destino(m)]);
    EXPECT_EQ(Pieza(m), (uint32_t)WhiteKing);
  }
}

TEST(Evasions, EnPassantOfTheCheckingPawnLeftFirst) {
  Position& p = positionFromFen("7k/8/8/2PpP3/4K3/8/8/8 w - d6 0 2");
  ASSERT_EQ(p.epSquare, (uint32_t)sq("d6"));
  auto moves = evasionsOf(p);
  std::vector<Move> ep;
  for (Move m : moves) if (AlPaso(m)) ep.push_back(m);
  ASSERT_EQ(ep.size(), 2u);
  EXPECT_EQ(ep[0], makeMoveWord(sq("c5"), sq("d6"), WhitePawn, BlackPawn) | AlPasoFlag);
  EXPECT_EQ(ep[1], makeMoveWord(sq("e5"), sq("d6"), WhitePawn, BlackPawn) | AlPasoFlag);
}

TEST(Evasions, PinnedManDoesNotInterpose) {
  Position& p = positionFromFen("4r2k/8/8/8/1b6/8/4R3/1N2K3 w - - 0 1");
  Strings t = texts(evasionsOf(p));
  EXPECT_FALSE(contains(t, "e2d2"));
  EXPECT_TRUE(contains(t, "b1c3"));
  EXPECT_TRUE(contains(t, "b1d2"));
}

TEST(Evasions, DoublePushesInterposeWithoutFlag) {
  Position& p = positionFromFen("7k/8/8/8/r6K/8/1PPPPPP1/8 w - - 0 1");
  auto moves = evasionsOf(p);
  std::vector<Move> pushes;
  for (Move m : moves) if (Pieza(m) == WhitePawn) pushes.push_back(m);
  EXPECT_EQ(texts(pushes), (Strings{"b2b4", "c2c4", "d2d4", "e2e4", "f2f4", "g2g4"}));
  for (Move m : pushes) EXPECT_EQ(MovDobleP(m), 0u);
}

TEST(Evasions, PromotingInterpositionFourWords) {
  Position& p = positionFromFen("r6K/2P5/8/8/8/8/8/k7 w - - 0 1");
  auto moves = evasionsOf(p);
  std::vector<Move> pawn;
  for (Move m : moves) if (Pieza(m) == WhitePawn) pawn.push_back(m);
  ASSERT_EQ(pawn.size(), 4u);
  const uint32_t promos[4] = {WhiteQueen, WhiteRook, WhiteBishop, WhiteKnight};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(pawn[k], makeMoveWord(sq("c7"), sq("c8"), WhitePawn, Empty, promos[k]));
  }
}

TEST(Evasions, PawnCapturesOfTheCheckerRightFileFirst) {
  Position& p = positionFromFen("7k/8/8/8/3n4/2P1P3/4K3/8 w - - 0 1");
  auto moves = evasionsOf(p);
  std::vector<Move> pawn;
  for (Move m : moves) if (Pieza(m) == WhitePawn) pawn.push_back(m);
  EXPECT_EQ(texts(pawn), (Strings{"e3d4", "c3d4"}));
}

TEST(Evasions, BlackPromotingCaptureOfTheChecker) {
  Position& p = positionFromFen("7K/8/8/8/8/8/1p6/2R4k b - - 0 1");
  auto moves = evasionsOf(p);
  std::vector<Move> pawn;
  for (Move m : moves) if (Pieza(m) == BlackPawn) pawn.push_back(m);
  ASSERT_EQ(pawn.size(), 4u);
  const uint32_t promos[4] = {10, 8, 12, 4};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(pawn[k], makeMoveWord(sq("b2"), sq("c1"), BlackPawn, WhiteRook, promos[k]));
  }
}

TEST(Evasions, FullOrderWhite) {
  // King moves, then knights, bishops, rooks, queens, then pawns; White scans forward.
  // Black rook a5 checks the white king on e5 along the fifth rank.
  Position& p = positionFromFen("7k/8/8/r3K3/8/1N1B4/1P2Q3/R7 w - - 0 1");
  ASSERT_TRUE(p.isInCheck());
  EXPECT_EQ(texts(evasionsOf(p)),
            (Strings{"e5d6", "e5e6", "e5f6", "e5d4", "e5e4", "e5f4", "b3a5", "b3c5", "d3b5",
                     "a1a5"}));
}

TEST(Evasions, FullOrderBlackUsesReverseScan) {
  // Black king e4 in check from the white rook a4; Black's king targets in reverse scan.
  Position& p = positionFromFen("K7/8/8/1n6/R3k3/8/8/8 b - - 0 1");
  ASSERT_TRUE(p.isInCheck());
  // King targets 31..0 then 63..32 (f4 refused by the line code, d4 attacked); then the knight.
  EXPECT_EQ(texts(evasionsOf(p)),
            (Strings{"e4f5", "e4e5", "e4d5", "e4f3", "e4e3", "e4d3", "b5d4"}));
}

TEST(Evasions, EnPassantInterposingOnTheEnPassantSquare) {
  // White queen f1 checks the black king b5 through d3, the square White's pawn passed over:
  // e4xd3 en passant blocks the check. (No game reaches this; the data file has it.)
  Position& p = positionFromFen("8/8/8/1k6/3Pp3/8/8/4KQ2 b - d3 0 1");
  ASSERT_TRUE(p.isInCheck());
  auto moves = evasionsOf(p);
  bool found = false;
  for (Move m : moves) found |= m == (makeMoveWord(sq("e4"), sq("d3"), BlackPawn, WhitePawn) | AlPasoFlag);
  EXPECT_TRUE(found);
  EXPECT_EQ(moves.size(), 6u);
}

TEST(Evasions, EveryEvasionIsLegalAndNoLegalMoveIsMissing) {
  // Against the make-and-test count over the pseudo-legal lists.
  const char* fens[] = {
      "4r2k/8/8/8/1b6/8/4R3/1N2K3 w - - 0 1",
      "7k/8/8/2PpP3/4K3/8/8/8 w - d6 0 2",
      "r3k2r/p1ppqpb1/bn1Npnp1/3P4/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
      "rnbqk1nr/bb3p1p/1q2r3/2pPp3/3P4/7P/1PP1NpPP/R1BQKBNR w KQkq c6 0 1",
      "1b1k4/8/8/1rPpK3/8/8/8/8 w - d6 0 1",
  };
  for (const char* fen : fens) {
    Position& p = positionFromFen(fen);
    ASSERT_TRUE(p.isInCheck()) << fen;
    auto moves = evasionsOf(p);
    for (size_t i = 0; i < moves.size(); ++i) {
      p.makeMove(moves.data(), (int32_t)i);
      EXPECT_FALSE(p.isMoverInCheck()) << fen << " " << squares(moves[i]);
      p.unmakeMove();
    }
    Move all[256];
    p.generateCaptures(all);
    p.generateQuietMoves(all);
    // Castling out of check is never legal; the quiet generator writes it regardless.
    std::vector<Move> pseudo;
    for (uint32_t i = 0; i < p.moveCount; ++i) if (Enroque(all[i]) == 0) pseudo.push_back(all[i]);
    int32_t last = 0;
    const uint32_t legal = p.countLegalMoves(pseudo.data(), (int32_t)pseudo.size(), last);
    EXPECT_EQ(moves.size(), legal) << fen;
  }
}

TEST(Evasions, NotInCheckGivesAnEmptyList) {
  Position& p = positionFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_TRUE(evasionsOf(p).empty());
}
