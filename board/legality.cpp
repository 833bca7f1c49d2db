// Legality checks: a move is legal when, after makeMove, the king of the side that moved is not
// attacked. isPseudoLegal screens a stored move word against the current position.
#include <cstdlib>

#include "board/bits.h"
#include "board/position.h"
#include "board/tables.h"
#include "engine/settings.h"

namespace {

// Generates the moves of the position into the list: evasions in check, else captures and
// quiet moves.
inline void generateForLegality(Position& pos, Move* list) {
  if (pos.isInCheck()) {
    pos.generateEvasions(list);
  } else {
    pos.generateCaptures(list);
    pos.generateQuietMoves(list);
  }
}

// Makes moves[index], tests the mover's king, takes the move back.
inline bool makeAndTest(Position& pos, const Move* moves, int32_t index) {
  pos.makeMove(moves, index);
  const bool attacked = pos.isMoverInCheck();
  pos.unmakeMove();
  return !attacked;
}

}  // namespace

bool Position::isLegalMove(Move move) {
  if (move == 0) return false;
  Move list[256];
  generateForLegality(*this, list);
  const uint32_t count = moveCount;
  for (uint32_t i = 0; i < count; ++i) {
    if (list[i] == move) return makeAndTest(*this, list, static_cast<int32_t>(i));
  }
  return false;
}

uint32_t Position::countLegalMoves(const Move* moves, int32_t count, int32_t& lastIndex) {
  if (count < 1) return 0;
  uint32_t legal = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (makeAndTest(*this, moves, i)) {
      ++legal;
      lastIndex = i;
    }
  }
  return legal;
}

int32_t Position::legalMoveCount() {
  Move list[256];
  generateForLegality(*this, list);
  int32_t lastIndex = 0;
  return static_cast<int32_t>(countLegalMoves(list, static_cast<int32_t>(moveCount), lastIndex));
}

namespace {

// Captura must equal the piece on the target, and no king may be taken.
inline bool captureRule(const Position& pos, uint32_t to, uint32_t captured) {
  return captured == pos.board[to] && captured != WhiteKing && captured != BlackKing;
}

// Whether none of the squares is attacked by a man of the given colour set.
inline bool noneAttacked(const Position& pos, Bitboard squares, Bitboard byMen) {
  while (squares) {
    const int s = popLowest(squares);
    if (pos.attackersTo(s) & byMen) return false;
  }
  return true;
}

}  // namespace

bool Position::isPseudoLegal(Move move) const {
  if (move == 0) return false;
  const uint32_t from = Origen(move);
  const uint32_t to = Destino(move);
  const uint32_t piece = Pieza(move);
  const uint32_t captured = Captura(move);
  const uint32_t castle = Enroque(move);
  if (board[from] != piece) return false;
  const Bitboard occupied = occupiedWhite | occupiedBlack;
  const bool fischer = settings.gameVariant == Variant::FischerRandom;

  switch (piece) {
    case Empty:
      return false;
    case WhitePawn:
    case BlackPawn: {
      const bool white = piece == WhitePawn;
      const int distance = std::abs(static_cast<int>(from) - static_cast<int>(to));
      if (distance == 8) return (white ? from > to : from < to) && board[to] == Empty;
      if (distance == 16) {
        const uint32_t middle = white ? to + 8 : to - 8;
        return board[middle] == Empty && board[to] == Empty;
      }
      if (captured == 0) return false;
      const uint32_t beside = white ? to + 8 : to - 8;
      if (board[to] == Empty && beside < 64 && board[beside] == (white ? BlackPawn : WhitePawn) &&
          epSquare == to) {
        return true;
      }
      return captureRule(*this, to, captured);
    }
    case WhiteKnight:
    case BlackKnight:
      return captureRule(*this, to, captured);
    case WhiteKing:
    case BlackKing: {
      const bool white = piece == WhiteKing;
      if (castle == 0) return captureRule(*this, to, captured);
      if (castle == 3) return false;
      const bool kingSide = castle == 1;
      const uint32_t right = white ? (kingSide ? 16u : 32u) : (kingSide ? 64u : 128u);
      if (!(castling & right)) return false;
      const Bitboard enemy = white ? occupiedBlack : occupiedWhite;
      if (fischer) {
        const int wing = (white ? 0 : 2) + (kingSide ? 0 : 1);
        return !(castlingEmpty[wing] & occupied) && noneAttacked(*this, castlingSafe[wing], enemy);
      }
      // Standard squares: f, g (king side) or b, c, d (queen side) empty; f, g or c, d safe.
      const int rowBase = white ? 56 : 0;
      Bitboard mustBeEmpty, mustBeSafe;
      if (kingSide) {
        mustBeEmpty = setMask[rowBase + 5] | setMask[rowBase + 6];
        mustBeSafe = mustBeEmpty;
      } else {
        mustBeSafe = setMask[rowBase + 2] | setMask[rowBase + 3];
        mustBeEmpty = mustBeSafe | setMask[rowBase + 1];
      }
      return !(mustBeEmpty & occupied) && noneAttacked(*this, mustBeSafe, enemy);
    }
    default:  // rooks, queens, bishops
      if (between[from][to] & occupied) return false;
      return captureRule(*this, to, captured);
  }
}
