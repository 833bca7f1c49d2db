#pragma once
// Helpers of the evaluation tests: one-time set-up of the tables and caches, the default
// settings, evaluation of a FEN with empty caches, a FEN writer and the colour mirror of a FEN.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "board/position.h"
#include "board/tables.h"
#include "engine/settings.h"
#include "eval/evalcache.h"
#include "eval/evaluate.h"
#include "eval/pawnhash.h"
#include "eval/piecevalues.h"
#include "search/searcher.h"
#include "tests/support/chess_text.h"
#include "tests/support/position_setup.h"

namespace evaltest {

inline void initOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  initBoardOnce();
  settings.evalHashMB = 1;
  settings.pawnHashMB = 1;
  evalCache.allocate();
  pawnHash.allocate();
}

// The defaults every test starts from.
inline void resetState() {
  initOnce();
  settings.gameVariant = Variant::Normal;
  settings.lazyEval = false;
  settings.pawnValue = 100;
  settings.knightValue = 300;
  settings.bishopValue = 300;
  settings.rookValue = 500;
  settings.queenValue = 900;
  initPieceValues();
  evalCache.clear();
  pawnHash.clear();
  searchStats.clear();
  lazyMargin = 0;
}

// Full-window evaluation of the current position with an empty evaluation cache.
inline int32_t evaluateFresh() {
  evalCache.clear();
  return evaluate(position, -32767, 32767);
}

inline int32_t evalFen(const std::string& fen) {
  positionFromFen(fen);
  return evaluateFresh();
}

// The FEN of the position: placement, side, castling rights, en-passant square.
inline std::string fenOf(const Position& p) {
  std::string fen = placementOf(p);
  fen += p.sideToMove ? " w " : " b ";
  std::string rights;
  if (p.castling & CastleWhiteKing) rights += 'K';
  if (p.castling & CastleWhiteQueen) rights += 'Q';
  if (p.castling & CastleBlackKing) rights += 'k';
  if (p.castling & CastleBlackQueen) rights += 'q';
  fen += rights.empty() ? "-" : rights;
  fen += ' ';
  if (p.epSquare < 64) {
    fen += char('a' + (p.epSquare & 7));
    fen += char('0' + 8 - (p.epSquare >> 3));
  } else {
    fen += '-';
  }
  fen += " 0 1";
  return fen;
}

// The colour mirror: ranks reversed, colours and side to move swapped, castling rights swapped,
// the en-passant square mirrored. Takes a FEN of four or more fields (the counters are dropped).
inline std::string mirrorFen(const std::string& fen) {
  std::string fields[4];
  size_t pos = 0;
  for (int i = 0; i < 4; ++i) {
    while (pos < fen.size() && fen[pos] == ' ') ++pos;
    while (pos < fen.size() && fen[pos] != ' ') fields[i] += fen[pos++];
  }
  std::string ranks[8];
  int r = 0;
  for (char c : fields[0]) {
    if (c == '/') {
      ++r;
      continue;
    }
    if (r < 8) ranks[r] += std::isalpha((unsigned char)c) ? char(std::isupper((unsigned char)c) ? std::tolower(c) : std::toupper(c)) : c;
  }
  std::string out;
  for (int i = 7; i >= 0; --i) {
    out += ranks[i];
    if (i) out += '/';
  }
  out += fields[1] == "w" ? " b " : " w ";
  std::string rights;
  for (char c : fields[2]) {
    if (c == 'k') rights += 'K';
    if (c == 'q') rights += 'Q';
  }
  for (char c : fields[2]) {
    if (c == 'K') rights += 'k';
    if (c == 'Q') rights += 'q';
  }
  out += rights.empty() ? "-" : rights;
  out += ' ';
  if (fields[3].size() == 2 && fields[3][0] >= 'a' && fields[3][0] <= 'h') {
    out += fields[3][0];
    out += char('0' + 9 - (fields[3][1] - '0'));
  } else {
    out += '-';
  }
  out += " 0 1";
  return out;
}

}  // namespace evaltest
