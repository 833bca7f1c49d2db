/*
 * Builds test positions by two routes: through the engine's FEN reader into the global position,
 * with its output captured, or straight into the fields of a given record. The FEN route compares
 * the result with its input; the manual route must itself rebuild the derived state and keys after
 * filling the board.
 */
#include "tests/support/position_setup.h"

#include <gtest/gtest.h>

#include "board/tables.h"
#include "tests/support/chess_text.h"

std::string capturedStdout(const std::function<void()>& action) {
  ::testing::internal::CaptureStdout();
  action();
  return ::testing::internal::GetCapturedStdout();
}

std::string fenErrorsOf(const std::string& fen) {
  initBoardOnce();
  return capturedStdout([&] { position.setFromFen(fen.c_str()); });
}

Position& positionFromFen(const std::string& fen) {
  const std::string errors = fenErrorsOf(fen);
  const std::string placement = fen.substr(0, fen.find(' '));
  // The placement is compared too, so a misreading that wrote no error line still fails the test.
  if (!errors.empty() || placementOf(position) != placement)
    ADD_FAILURE() << "FEN refused or misread: " << fen << "\n" << errors;
  return position;
}

Position& positionByHand(Position& pos, const char* placement, uint32_t side, uint32_t castling,
                         int whiteQueenRook, int whiteKingRook, int blackQueenRook,
                         int blackKingRook, uint32_t epSquare, int32_t halfmove) {
  initBoardOnce();
  pos.newGame();
  for (auto& code : pos.board) code = Empty;
  pos.kingStartSquare[0] = pos.kingStartSquare[1] = -1;
  int s = 0;
  for (const char* c = placement; *c && s < 64; ++c) {
    if (*c >= '1' && *c <= '8') {
      // A digit skips that many squares: in "4k3" the king goes to square 4 and the rank ends at
      // 8.
      s += *c - '0';
    } else if (codeOfLetter(*c)) {
      if (*c == 'K') pos.kingStartSquare[0] = s;
      if (*c == 'k') pos.kingStartSquare[1] = s;
      pos.board[s++] = codeOfLetter(*c);
    }
  }
  pos.sideToMove = side;
  pos.castling = castling;
  pos.epSquare = epSquare;
  pos.halfmoveClock = halfmove;
  pos.rookStartSquare[0] = whiteQueenRook;
  pos.rookStartSquare[1] = whiteKingRook;
  pos.rookStartSquare[2] = blackQueenRook;
  pos.rookStartSquare[3] = blackKingRook;
  // Derived state and keys come from the fields set above, so these calls must follow them.
  pos.rebuildDerivedState();
  pos.hashKey = pos.computeHashKey();
  pos.pawnKey = pos.computePawnKey();
  initCastlingTables(whiteQueenRook, pos.kingStartSquare[0], whiteKingRook, blackQueenRook,
                     pos.kingStartSquare[1], blackKingRook);
  return pos;
}
