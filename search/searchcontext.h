#pragma once
// Small helpers shared by the search files: the running protocol as the search sees it and the
// man count of a position.
#include <cstdint>

#include "board/position.h"
#include "engine/engine.h"
#include "eval/evalcache.h"
#include "search/transposition.h"

namespace searchContext {

// The running protocol; with no engine object (the bench, unit tests) the search behaves as
// under the console protocol.
inline ProtocolKind protocol() {
  if (engine == nullptr || engine->protocolKind == ProtocolKind::None) return ProtocolKind::Extra;
  return engine->protocolKind;
}

inline bool underUci() { return protocol() == ProtocolKind::UCI; }
inline bool underWinBoard() { return protocol() == ProtocolKind::WB; }
// WinBoard or the console protocol: the kinds that print thinking lines.
inline bool printsThinking() { return protocol() != ProtocolKind::UCI; }

// Men on the board, kings included.
inline int32_t menCount(const Position& pos) {
  return pos.pieceCount[0] + pos.pieceCount[1] + pos.pawnCount[0] + pos.pawnCount[1];
}

// Whether the side that has just moved left its own king attacked (the legality test after
// makeMove).
inline bool moverInCheck(const Position& pos) {
  return moveDetail::kingAttacked(pos, (pos.sideToMove & 1) ^ 1);
}

// Whether the piece now on the square is a pawn on its seventh rank.
inline bool pawnOnSeventh(const Position& pos, uint32_t square) {
  const uint32_t piece = pos.board[square];
  return (piece == WhitePawn && square >= 8 && square <= 15) ||
         (piece == BlackPawn && square >= 48 && square <= 55);
}

// Requests from memory the entries a node entered by the move just made looks up first: the
// transposition bucket (a full-width node) and the evaluation cache entry (a quiescence node's
// stand pat). The loads then overlap the legality test and the node's first steps instead of
// stalling its probe. A hint to the processor only: no table changes. childDepth is the depth
// the child gets before extensions and reductions (the node's depth - 16 after a move); those
// stay within one ply either way, and a child below 16 is a quiescence node, so each entry is
// asked for only where the child may read it. (GCC counts a function that only prefetches as
// free of effects and drops calls to it unless it is inlined first, hence always_inline here and
// on the tables' prefetch.)
[[gnu::always_inline]] inline void prefetchChildEntries(const Position& pos, int32_t childDepth) {
  if (childDepth >= 16) transpositionTable.prefetch(pos.hashKey);
  if (childDepth < 32) evalCache.prefetch(pos.hashKey);
}

constexpr int32_t MateScore = 32767;
constexpr int32_t MateBound = 32267;  // beyond it in size a score is a mate score

}  // namespace searchContext
