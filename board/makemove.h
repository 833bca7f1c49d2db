#pragma once
// The common case of make and unmake (quiet moves and plain captures, pawn pushes included),
// inline so that the search and perft loops call no function for it. Promotions, en passant and
// castling go to makeSpecialMove / unmakeSpecialMove in board/makemove.cpp. The check test
// that follows nearly every make is here too.
// Included by board/position.h; do not include directly.
#include "board/consistency.h"
#include "board/rotated.h"
#include "board/tables.h"
#include "eval/piecevalues.h"

namespace moveDetail {
// Per castling wing (0 white king side, 1 white queen side, 2 black king side, 3 black queen side).
inline constexpr int wingCorner[4] = {63, 56, 7, 0};
inline constexpr int wingRookDestination[4] = {61, 59, 5, 3};
inline constexpr int wingKingDestination[4] = {62, 58, 6, 2};

inline bool isPawn(uint32_t code) { return code - 1 < 2; }

// Move word bits that need the slow path: promotion, en passant and castling (the double-push
// flag is not read).
inline constexpr Move SpecialMoveBits = 0x0DF00000u;

// The man count a code belongs to: pawnCount or pieceCount, indexed 0 White, 1 Black.
inline int32_t& countOf(Position& pos, uint32_t code) {
  return isPawn(code) ? pos.pawnCount[1 - (code & 1)] : pos.pieceCount[1 - (code & 1)];
}

// Wing of a castling move by the king's code and the castling field (1 king side, 2 queen side).
inline int castlingWing(uint32_t king, uint32_t castle) {
  return static_cast<int>(castle - 1) + (king == BlackKing ? 2 : 0);
}

// The passed-over square of a double push, or 64 when no enemy pawn stands beside the pawn's
// destination on its rank. A pawn of the mover's colour on the passed square would attack exactly
// the two squares beside the destination.
inline uint32_t enPassantTarget(const Position& pos, uint32_t pawn, uint32_t from) {
  if (pawn == WhitePawn) {
    const uint32_t passed = from - 8;
    return (whitePawnAttacks[passed] & pos.pieceBitboards[BlackPawn]) ? passed : NoSquare;
  }
  const uint32_t passed = from + 8;
  return (blackPawnAttacks[passed] & pos.pieceBitboards[WhitePawn]) ? passed : NoSquare;
}
// Whether the king of colour e stands attacked by the men of the other colour (1 White, 0 Black):
// e = sideToMove & 1 asks for the side to move, e = (sideToMove & 1) ^ 1 for the side that has
// just moved.
inline bool kingAttacked(const Position& pos, uint32_t e) {
  const uint32_t by = e ^ 1;  // the attackers' colour
  const int k = pos.kingSquare[e ^ 1];
  const Bitboard* pb = pos.pieceBitboards;
  if (knightAttacks[k] & pb[pieceCode(WhiteKnight, by)]) return true;
  const Bitboard diagonal = pb[pieceCode(WhiteBishop, by)] | pb[pieceCode(WhiteQueen, by)];
  if ((bishopEmptyAttacks[k] & diagonal) && (pos.bishopAttacksFrom(k) & diagonal)) return true;
  const Bitboard straight = pb[pieceCode(WhiteRook, by)] | pb[pieceCode(WhiteQueen, by)];
  if ((rookEmptyAttacks[k] & straight) && (pos.rookAttacksFrom(k) & straight)) return true;
  if (kingAttacks[k] & setMask[pos.kingSquare[e]]) return true;
  const Bitboard pawnSet = e ? whitePawnAttacks[k] : blackPawnAttacks[k];
  return (pawnSet & pb[pieceCode(WhitePawn, by)]) != 0;
}
}  // namespace moveDetail

// Enemy code of a kind = its white code + sideToMove (White to move: the black code).
inline bool Position::isInCheck() const { return moveDetail::kingAttacked(*this, sideToMove & 1); }

// The key after a quiet move or a plain capture, as makeMove forms it; the other moves take the
// full rules. A double push may set an en-passant square: it is known, as makeMove knows it, by
// the pawn and the distance, since not every generator flags it (the evasions do not).
[[gnu::always_inline]] inline uint64_t Position::hashKeyAfter(Move m) const {
  const uint32_t from = Origen(m), to = Destino(m), p = Pieza(m), victim = Captura(m);
  if ((m & moveDetail::SpecialMoveBits) != 0 || ((from ^ to) == 16 && moveDetail::isPawn(p)))
    return keyAfterSpecialMove(m);
  // epKeys[NoSquare] is zero: without an en-passant square the term changes nothing.
  uint64_t key = ~hashKey ^ pieceSquareKeys[p][from] ^ pieceSquareKeys[p][to] ^ epKeys[epSquare];
  if (victim) key ^= pieceSquareKeys[victim][to];
  const uint32_t kept = (castlingMask[from] & castlingMask[to]) | CastledMarks;
  if (castling & ~kept) {
    key ^= castlingKeys[castlingRightsIndex(castling)] ^
           castlingKeys[castlingRightsIndex(castling & kept)];
  }
  return key;
}

[[gnu::always_inline]] inline void Position::makeMove(const Move* moves, int32_t index) {
  const Move m = moves[index];
  if (__builtin_expect((m & moveDetail::SpecialMoveBits) != 0, 0)) {
    makeSpecialMove(m);
    BRENVO_CHECK_POSITION(*this, "makeMove", m);
    return;
  }
  // Quiet moves and plain captures of every man, pawn pushes included.
  const uint32_t from = Origen(m), to = Destino(m);
  // The mover and the captured man come from the move word, which agrees with the board for
  // every move generated for this position (and keeps the board loads off the critical path).
  const uint32_t p = Pieza(m);
  const uint32_t victim = Captura(m);

  // The state before the move, saved as it is read.
  UndoRecord& r = undoStack[ply & UndoStackMask];
  ++ply;
  r.move = m;
  const uint32_t oldEp = epSquare, oldCastling = castling;
  const int32_t oldHalfmove = halfmoveClock;
  r.epSquare = oldEp;
  r.castling = oldCastling;
  r.halfmoveClock = oldHalfmove;
  const uint64_t oldKey = hashKey;
  r.hashKey = oldKey;
  r.pawnKey = pawnKey;
  const Bitboard r90 = occupiedRotated90, a1h8 = occupiedA1H8, a8h1 = occupiedA8H1;
  r.occupiedRotated90 = r90;
  r.occupiedA8H1 = a8h1;
  r.occupiedA1H8 = a1h8;

  // Side change and the mover; the old en-passant term (epKeys[NoSquare] is zero, so nothing
  // changes without one) and the castling terms only where they change the key.
  const uint64_t moverKey = pieceSquareKeys[p][from] ^ pieceSquareKeys[p][to];
  uint64_t key = ~oldKey ^ moverKey;
  if (oldEp != NoSquare) {
    key ^= epKeys[oldEp];
    epSquare = NoSquare;
  }
  if (oldCastling & ~CastledMarks) {
    const uint32_t kept = (castlingMask[from] & castlingMask[to]) | CastledMarks;
    if (__builtin_expect((oldCastling & ~kept) != 0, 0)) {
      const uint32_t newCastling = oldCastling & kept;
      key ^= castlingKeys[castlingRightsIndex(oldCastling)] ^
             castlingKeys[castlingRightsIndex(newCastling)];
      castling = newCastling;
    }
  }

  const Bitboard toMask = setMask[to], fromTo = setMask[from] | toMask;
  occupiedRotated90 = (r90 & clearMaskRotated90[from]) | setMaskRotated90[to];
  occupiedA1H8 = (a1h8 & clearMaskA1H8[from]) | setMaskA1H8[to];
  occupiedA8H1 = (a8h1 & clearMaskA8H1[from]) | setMaskA8H1[to];
  board[to] = p;
  board[from] = 0;
  // The kings' piece bitboards are not kept, so toggling them is harmless.
  pieceBitboards[p] ^= fromTo;
  const bool white = (p & 1) != 0;
  if (white) {
    occupiedWhite ^= fromTo;
  } else {
    occupiedBlack ^= fromTo;
  }

  if (victim) {
    const uint64_t victimKey = pieceSquareKeys[victim][to];
    material[victim & 1] -= pieceValues[victim];
    phase[victim & 1] -= phaseUnits[victim];
    moveDetail::countOf(*this, victim) -= 1;
    key ^= victimKey;
    if (moveDetail::isPawn(victim)) pawnKey ^= victimKey;
    if (white) {
      occupiedBlack ^= toMask;
    } else {
      occupiedWhite ^= toMask;
    }
    pieceBitboards[victim] ^= toMask;
  }

  const bool pawn = moveDetail::isPawn(p);
  halfmoveClock = (pawn || victim) ? 0 : oldHalfmove + 1;
  if (pawn) {
    pawnKey ^= moverKey;
    if ((from ^ to) == 16) {  // a double push
      const uint32_t ep = moveDetail::enPassantTarget(*this, p, from);
      epSquare = ep;
      key ^= epKeys[ep];
    }
  } else if (p - WhiteKing < 2) {
    kingSquare[p - WhiteKing] = static_cast<int32_t>(to);
  }
  hashKey = key;
  sideToMove ^= 1;
  BRENVO_CHECK_POSITION(*this, "makeMove", m);
}

[[gnu::always_inline]] inline void Position::unmakeMove() {
  if (ply == 0) return;
  const UndoRecord& r = undoStack[(ply - 1) & UndoStackMask];
  const Move m = r.move;
  // No move was made from there: the ply a set-up started at (its record holds no move), or a
  // null move, which only unmakeNullMove takes back.
  if (m == 0) return;
  --ply;

  epSquare = r.epSquare;
  castling = r.castling;
  halfmoveClock = r.halfmoveClock;
  hashKey = r.hashKey;
  pawnKey = r.pawnKey;
  occupiedRotated90 = r.occupiedRotated90;
  occupiedA1H8 = r.occupiedA1H8;
  occupiedA8H1 = r.occupiedA8H1;

  if (__builtin_expect((m & moveDetail::SpecialMoveBits) != 0, 0)) {
    unmakeSpecialMove(m);
    BRENVO_CHECK_POSITION(*this, "unmakeMove", m);
    return;
  }
  const uint32_t from = Origen(m), to = Destino(m), cap = Captura(m);
  const uint32_t p = Pieza(m);  // board[to], read from the move word
  const Bitboard toMask = setMask[to], fromTo = setMask[from] | toMask;
  const bool white = (p & 1) != 0;
  board[from] = p;
  board[to] = cap;
  pieceBitboards[p] ^= fromTo;
  if (white) {
    occupiedWhite ^= fromTo;
  } else {
    occupiedBlack ^= fromTo;
  }
  if (cap) {
    if (white) {
      occupiedBlack ^= toMask;
    } else {
      occupiedWhite ^= toMask;
    }
    pieceBitboards[cap] ^= toMask;
    material[cap & 1] += pieceValues[cap];
    phase[cap & 1] += phaseUnits[cap];
    moveDetail::countOf(*this, cap) += 1;
  }
  if (p - WhiteKing < 2) kingSquare[p - WhiteKing] = static_cast<int32_t>(from);
  // The mover is to move again: not a toggle, since the WinBoard "white" and "black" commands
  // can hand the move to the other side between a move and its take-back, and the restored key
  // is the mover's.
  sideToMove = p & 1;
  BRENVO_CHECK_POSITION(*this, "unmakeMove", m);
}
