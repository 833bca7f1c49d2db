#pragma once
// Helpers for the move generation, evasion, legality and perft tests.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "board/position.h"
#include "board/tables.h"
#include "engine/settings.h"
#include "eval/piecevalues.h"
#include "search/searcher.h"
#include "tests/support/chess_text.h"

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

// One block of a perft data file: id, FEN (four fields), known counts by depth.
struct PerftRecord {
  std::string id;
  std::string fen;
  std::vector<std::pair<int, uint64_t>> counts;
};

inline std::vector<PerftRecord> readPerftFile(const std::string& path) {
  std::vector<PerftRecord> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("id ", 0) == 0) {
      out.push_back(PerftRecord{line.substr(3), "", {}});
    } else if (line.rfind("epd ", 0) == 0 && !out.empty()) {
      out.back().fen = line.substr(4);
    } else if (line.rfind("perft ", 0) == 0 && !out.empty()) {
      std::istringstream words(line.substr(6));
      int depth = 0;
      uint64_t count = 0;
      words >> depth >> count;
      out.back().counts.emplace_back(depth, count);
    }
  }
  return out;
}

// Fischer random castling letters (the castling rook's file, upper case White) to K Q k q:
// a rook file right of its king is the king side, left of it the queen side.
inline std::string shredderToKq(const std::string& fen) {
  std::istringstream words(fen);
  std::string placement, side, rights, ep;
  words >> placement >> side >> rights >> ep;
  int whiteKing = -1, blackKing = -1;
  {
    int row = 0, file = 0;
    for (char c : placement) {
      if (c == '/') { ++row; file = 0; continue; }
      if (c >= '1' && c <= '8') { file += c - '0'; continue; }
      if (c == 'K' && row == 7) whiteKing = file;
      if (c == 'k' && row == 0) blackKing = file;
      ++file;
    }
  }
  bool K = false, Q = false, k = false, q = false;
  for (char c : rights) {
    if (c >= 'A' && c <= 'H') ((c - 'A') > whiteKing ? K : Q) = true;
    if (c >= 'a' && c <= 'h') ((c - 'a') > blackKing ? k : q) = true;
    if (c == 'K') K = true;
    if (c == 'Q') Q = true;
    if (c == 'k') k = true;
    if (c == 'q') q = true;
  }
  std::string r;
  if (K) r += 'K';
  if (Q) r += 'Q';
  if (k) r += 'k';
  if (q) r += 'q';
  if (r.empty()) r = "-";
  return placement + " " + side + " " + r + " " + ep;
}

inline std::string sharedPath(const char* name) { return std::string(BRENVO_SHARED_DIR) + "/" + name; }

}  // namespace movegen_test
