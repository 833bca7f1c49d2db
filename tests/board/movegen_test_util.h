#pragma once
// Helpers for the move generation, evasion, legality and perft tests.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "board/position.h"
#include "board/tables.h"
#include "engine/settings.h"
#include "eval/piecevalues.h"
#include "search/searcher.h"
#include "tests/support/chess_text.h"
#include "tests/support/test_data.h"

namespace movegen_test {

inline void initOnce() { initBoardOnce(); }
using ::placementOf;
using ::sq;
using ::squareText;

// Sets the global position from a FEN (under the variant selected at the time); a FEN that the
// reader rejects (it falls back to the start position) fails the test.
inline Position& setUp(const char* fen) {
  initOnce();
  position.setFromFen(fen);
  const std::string text(fen);
  const std::string placement = text.substr(0, text.find(' '));
  if (placementOf(position) != placement) {
    ADD_FAILURE() << "FEN rejected or misread: " << fen;
  }
  return position;
}

// Sets up a position by hand from a placement written as FEN ranks (no checks at all), for
// material no FEN reader accepts. White to move unless black is true; no castling, no en passant.
inline Position& setUpByHand(const char* placement, bool black = false) {
  initOnce();
  position.newGame();
  for (auto& c : position.board) c = 0;
  int s = 0;
  for (const char* c = placement; *c && s < 64; ++c) {
    if (*c >= '1' && *c <= '8') {
      s += *c - '0';
    } else if (*c != '/') {
      position.board[s++] = codeOfLetter(*c);
    }
  }
  position.rebuildDerivedState();
  position.sideToMove = black ? 0 : 1;
  position.castling = 0;
  position.epSquare = 64;
  position.hashKey = position.computeHashKey();
  position.pawnKey = position.computePawnKey();
  return position;
}

// Selects a variant for the life of the object.
struct VariantScope {
  Variant saved;
  explicit VariantScope(Variant v) : saved(settings.gameVariant) { settings.gameVariant = v; }
  ~VariantScope() { settings.gameVariant = saved; }
};

// "e2e4" from the move word's squares (no promotion letter; tests check promotions by field).
inline std::string squares(Move m) { return squareText(Origen(m)) + squareText(Destino(m)); }

inline std::vector<std::string> squaresOf(const Move* list, uint32_t count) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < count; ++i) out.push_back(squares(list[i]));
  return out;
}

// Perft leaves of the given depth (1..15) by the engine's own counter, without the report.
inline uint64_t perftOf(Position& p, int depth) {
  if (searcher.position != &p) *searcher.position = p;
  for (auto& c : searcher.perftCounts) c = 0;
  searcher.perftDepth = depth + 1;
  searcher.countPerftNodes(1);
  return searcher.perftCounts[depth];
}

}  // namespace movegen_test


namespace movegen_test {

using ::PerftRecord;
using ::readPerftData;
using ::rookFilesToKq;

}  // namespace movegen_test
