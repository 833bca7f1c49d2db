#pragma once
// Small helpers every chess test uses: one-time table set-up, square names, piece letters and
// the placement field of a board.
#include <cstdint>
#include <string>

#include "board/position.h"
#include "board/tables.h"
#include "eval/piecevalues.h"

// Builds the board tables and the piece values once per test program.
inline void initBoardOnce() {
  static const bool done = [] {
    initBoardTables();
    initPieceValues();
    return true;
  }();
  (void)done;
}

// Square number of a name such as "e4" (a8 = 0 ... h1 = 63), and back.
inline int sq(const char* name) { return (name[0] - 'a') + 8 * (8 - (name[1] - '0')); }
inline std::string squareText(int s) {
  return std::string{char('a' + (s & 7)), char('0' + 8 - (s >> 3))};
}

// FEN piece letters and piece codes.
inline uint32_t codeOfLetter(char c) {
  switch (c) {
    case 'P': return WhitePawn;
    case 'p': return BlackPawn;
    case 'N': return WhiteKnight;
    case 'n': return BlackKnight;
    case 'K': return WhiteKing;
    case 'k': return BlackKing;
    case 'R': return WhiteRook;
    case 'r': return BlackRook;
    case 'Q': return WhiteQueen;
    case 'q': return BlackQueen;
    case 'B': return WhiteBishop;
    case 'b': return BlackBishop;
  }
  return 0;
}
inline char letterOfCode(uint32_t code) {
  static const char letters[] = ".PpNnKkRrQqBb";
  return code <= 12 ? letters[code] : '?';
}

// The FEN placement field of a position's board.
inline std::string placementOf(const Position& p) {
  std::string out;
  for (int row = 0; row < 8; ++row) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const uint32_t code = p.board[row * 8 + file];
      if (code == Empty) {
        ++empty;
        continue;
      }
      if (empty) out += char('0' + empty);
      empty = 0;
      out += letterOfCode(code);
    }
    if (empty) out += char('0' + empty);
    if (row < 7) out += '/';
  }
  return out;
}
