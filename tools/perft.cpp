// Perft: the number of legal move sequences of every length up to a depth, as a table with the
// time taken; and divide, the same split by root move. Every leaf move is made and taken back.
#include <cinttypes>
#include <string>

#include "board/position.h"
#include "board/rotated.h"
#include "board/tables.h"
#include "engine/engine.h"
#include "platform/clock.h"
#include "search/searcher.h"

namespace {

constexpr int32_t MaxPerftDepth = 15;  // perftCounts holds entries 0..15

// Prints the rows of the counts and the telluser line.
void printPerftSummary(const Searcher& s, const char* kind, int32_t depth, uint32_t elapsed) {
  output(engine, "\n");
  output(engine, "Results for %s %d\n", kind, depth);
  output(engine, "Depth Nodes          Total nodes\n");
  uint64_t total = 0;
  for (int d = 1; d <= MaxPerftDepth && s.perftCounts[d] != 0; ++d) {
    total += s.perftCounts[d];
    output(engine, " %3d  %-13" PRIu64 "  %" PRIu64 "\n", d, s.perftCounts[d], total);
  }
  output(engine, "telluser Nodes: %" PRIu64 " - Time: %f\n", s.perftCounts[depth], elapsed * 0.01);
}

// Makes the searcher's position equal to the given one and clears the counters.
void preparePerft(Searcher& s, Position& pos, int32_t depth) {
  if (s.position == nullptr) s.position = &position;
  if (s.position != &pos) *s.position = pos;
  for (int d = 0; d < 16; ++d) s.perftCounts[d] = 0;
  s.perftDepth = depth + 1;
}

}  // namespace

void Searcher::runPerft(Position& pos, int32_t depth) {
  if (depth < 0 || depth > MaxPerftDepth) return;
  preparePerft(*this, pos, depth);
  const uint32_t start = currentTime();
  countPerftNodes(1);
  const uint32_t elapsed = elapsedTime(start);
  printPerftSummary(*this, "perft", depth, elapsed);
}

namespace {

// The moves of the side to move: evasions in check, else captures then quiet moves.
inline bool generatePerftMoves(Position& pos, Move* moves) {
  const bool inCheck = pos.isInCheck();
  if (inCheck) {
    pos.generateEvasions(moves);
  } else {
    pos.generateAllMoves(moves);
  }
  return inCheck;
}

// Out of check, a move of a man other than the king can expose its own king only through the
// square it leaves (and, en passant, the square of the pawn it takes), and only when that man
// is the first one on a line from the king with an enemy slider of that line's kind somewhere
// on the line: for any other man the attack test after the move would answer "not attacked"
// and is skipped. These are the squares of such men (a file or rank only counts when an enemy
// rook or queen stands on one of the king's files or ranks, a diagonal likewise for bishops
// and queens), with the king's own square (its moves, castling included, start there).
inline Bitboard kingLineMen(const Position& pos) {
  const uint32_t e = pos.sideToMove & 1;  // the enemy is colour e ^ 1
  const Bitboard own = e ? pos.occupiedWhite : pos.occupiedBlack;
  const int king = pos.kingSquare[e ^ 1];
  const Bitboard* pb = pos.pieceBitboards;
  const Bitboard queens = pb[pieceCode(WhiteQueen, e ^ 1)];
  Bitboard men = setMask[king];
  if (rookEmptyAttacks[king] & (pb[pieceCode(WhiteRook, e ^ 1)] | queens))
    men |= pos.rookAttacksFrom(king) & own;
  if (bishopEmptyAttacks[king] & (pb[pieceCode(WhiteBishop, e ^ 1)] | queens)) {
    men |= pos.bishopAttacksFrom(king) & own;
  }
  return men;
}

// Whether the move just made (m) may have left the mover's king attacked, out of check: a king
// move, an en-passant capture or a move of a man on kingLines.
inline bool mayExposeKing(Move m, Bitboard kingLines) {
  return (m & AlPasoFlag) != 0 || ((kingLines >> Origen(m)) & 1);
}

// Whether the side that has just moved (the enemy of the side to move now) is in check.
inline bool moverInCheck(const Position& pos) {
  return moveDetail::kingAttacked(pos, (pos.sideToMove & 1) ^ 1);
}

// Whether the move just made (m) left the mover's king attacked; inCheck and kingLines describe
// the position before it.
inline bool leftKingAttacked(const Position& pos, Move m, bool inCheck, Bitboard kingLines) {
  if (inCheck || !mayExposeKing(m, kingLines)) return false;  // evasions are all legal
  return moverInCheck(pos);
}

// The last ply: the number of legal moves, each made and taken back.
uint64_t countLegalLeaves(Position& pos) {
  Move moves[256];
  const bool inCheck = generatePerftMoves(pos, moves);
  const int32_t count = (int32_t)pos.moveCount;
  uint64_t legal = 0;
  if (inCheck) {
    // Every evasion is legal: each is made and taken back, none is tested.
    for (int32_t i = 0; i < count; ++i) {
      pos.makeMove(moves, i);
      ++legal;
      pos.unmakeMove();
    }
    return legal;
  }
  const Bitboard kingLines = kingLineMen(pos);
  for (int32_t i = 0; i < count; ++i) {
    const Move m = moves[i];
    pos.makeMove(moves, i);
    legal += !(mayExposeKing(m, kingLines) && moverInCheck(pos));
    pos.unmakeMove();
  }
  return legal;
}

}  // namespace

void Searcher::countPerftNodes(int32_t ply) {
  Position& pos = *position;
  if (ply + 1 >= perftDepth) {
    perftCounts[ply] += countLegalLeaves(pos);
    return;
  }
  Move moves[256];
  const bool inCheck = generatePerftMoves(pos, moves);
  const int32_t count = (int32_t)pos.moveCount;
  const Bitboard kingLines = inCheck ? 0 : kingLineMen(pos);
  for (int32_t i = 0; i < count; ++i) {
    const Move m = moves[i];
    pos.makeMove(moves, i);
    if (!leftKingAttacked(pos, m, inCheck, kingLines)) {
      ++perftCounts[ply];
      countPerftNodes(ply + 1);
    }
    pos.unmakeMove();
  }
}

uint64_t Searcher::countDivideNodes(int32_t ply) {
  const int32_t last = perftDepth - 1;
  const uint64_t before = perftCounts[last];
  countPerftNodes(ply);
  return perftCounts[last] - before;
}

void Searcher::runDivide(Position& pos, int32_t depth) {
  if (depth < 0 || depth > MaxPerftDepth) return;
  preparePerft(*this, pos, depth);
  const uint32_t start = currentTime();
  Position& root = *position;  // the searcher's copy of pos
  Move moves[256];
  if (root.isInCheck()) {
    root.generateEvasions(moves);
  } else {
    root.generateCaptures(moves);
    root.generateQuietMoves(moves);
  }
  const int32_t count = (int32_t)root.moveCount;
  for (int32_t i = 0; i < count; ++i) {
    root.makeMove(moves, i);
    const std::string text = moveToCoordinate(moves[i]);
    uint64_t found = 0;
    root.sideToMove ^= 1;
    const bool attacked = root.isInCheck();
    root.sideToMove ^= 1;
    if (!attacked) {
      const uint64_t before = perftCounts[depth];
      ++perftCounts[1];
      if (2 < perftDepth) countDivideNodes(2);
      found = perftCounts[depth] - before;
    }
    root.unmakeMove();
    output(engine, "%5s -> %9" PRIu64 "  ", text.c_str(), found);
  }
  const uint32_t elapsed = elapsedTime(start);
  printPerftSummary(*this, "divide", depth, elapsed);
}
