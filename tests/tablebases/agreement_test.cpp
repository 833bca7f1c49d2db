// The tables agree with the engine's own moves: for random KQK, KRK and KPK positions, the
// probe's score is the best over the legal moves of minus the child's score one ply deeper.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/tablebases/tablebase_test_util.h"

namespace {

// The FEN of kings on whiteKing and blackKing and one man (a FEN letter) on manSquare (engine
// numbering, a8 = 0).
std::string fenOf(int whiteKing, int blackKing, int manSquare, char man, bool whiteToMove) {
  char board[64];
  for (char& c : board) c = '.';
  board[whiteKing] = 'K';
  board[blackKing] = 'k';
  board[manSquare] = man;
  std::string fen;
  for (int row = 0; row < 8; ++row) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const char c = board[8 * row + file];
      if (c == '.') {
        ++empty;
        continue;
      }
      if (empty) fen += char('0' + empty);
      empty = 0;
      fen += c;
    }
    if (empty) fen += char('0' + empty);
    if (row < 7) fen += '/';
  }
  fen += whiteToMove ? " w - - 0 1" : " b - - 0 1";
  return fen;
}

int promotionsSeen = 0;

// The score the moves give: best over the legal moves of minus the child's probe.
bool scoreFromMoves(int32_t ply, int32_t& best, std::string& failure) {
  Move moves[256];
  const bool inCheck = position.isInCheck();
  if (inCheck) {
    position.generateEvasions(moves);
  } else {
    position.generateCaptures(moves);
    position.generateQuietMoves(moves);
  }
  const int32_t count = int32_t(position.moveCount);
  bool any = false;
  best = -1000000;
  for (int32_t i = 0; i < count; ++i) {
    position.makeMove(moves, i);
    if (!inCheck && position.isMoverInCheck()) {
      position.unmakeMove();
      continue;
    }
    any = true;
    if (Promocion(moves[i]) != 0) ++promotionsSeen;
    int32_t child = 0;
    if (__builtin_popcountll(position.occupied()) > 2 &&
        !tablebases.probeTablebases(position, ply + 1, child)) {
      failure = "no answer after " + moveToCoordinate(moves[i]);
      position.unmakeMove();
      return false;
    }
    if (-child > best) best = -child;
    position.unmakeMove();
  }
  if (!any) best = inCheck ? ply - 32767 : 0;
  return true;
}

TEST(TablebaseAgreement, RandomPositionsAgreeWithTheirMoves) {
  registerDebianTables();
  initBoardOnce();
  std::mt19937 random(20261227);
  const char men[] = {'Q', 'q', 'R', 'r', 'P', 'p'};
  int checked = 0, wins = 0, draws = 0;
  int attempts = 0;
  while (checked < 3000 && ++attempts < 100000) {
    const char man = men[random() % 6];
    const int whiteKing = int(random() % 64), blackKing = int(random() % 64);
    const int manSquare = int(random() % 64);
    if (whiteKing == blackKing || manSquare == whiteKing || manSquare == blackKing) continue;
    if (distance[whiteKing][blackKing] < 2) continue;
    if ((man == 'P' || man == 'p') && (manSquare < 8 || manSquare >= 56)) continue;
    const bool whiteToMove = random() % 2 == 0;
    const std::string fen = fenOf(whiteKing, blackKing, manSquare, man, whiteToMove);
    ::testing::internal::CaptureStdout();
    position.setFromFen(fen.c_str());
    const std::string complaint = ::testing::internal::GetCapturedStdout();
    if (!complaint.empty() || __builtin_popcountll(position.occupied()) != 3) continue;
    // The side not to move must not be in check.
    if (position.isMoverInCheck()) continue;
    const int32_t ply = int32_t(1 + random() % 30);
    int32_t probed = 0;
    ASSERT_TRUE(tablebases.probeTablebases(position, ply, probed)) << fen;
    int32_t fromMoves = 0;
    std::string failure;
    ASSERT_TRUE(scoreFromMoves(ply, fromMoves, failure)) << fen << ": " << failure;
    ASSERT_EQ(probed, fromMoves) << fen << " at ply " << ply;
    ++checked;
    if (probed == 0)
      ++draws;
    else
      ++wins;
  }
  EXPECT_EQ(checked, 3000);
  // The sample reaches wins, losses and draws alike.
  EXPECT_GT(draws, 100);
  EXPECT_GT(wins, 1000);
  // Promotions reach the KQK, KRK, KBK and KNK tables.
  EXPECT_GT(promotionsSeen, 200);
}

}  // namespace
