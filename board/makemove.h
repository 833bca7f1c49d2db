#pragma once
// The common case of make and unmake (quiet moves and plain captures, pawn pushes included),
// inline so that the search and perft loops call no function for it. Promotions, en passant and
// castling go to makeSpecialMove / unmakeSpecialMove in board/makemove.cpp.
// Included by board/position.h; do not include directly.
#include "board/tables.h"
#include "board/rotated.h"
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
  return (int)(castle - 1) + (king == BlackKing ? 2 : 0);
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
}  // namespace moveDetail

inline void Position::makeMove(const Move* moves, int32_t index) {
  const Move m = moves[index];
  if (m & moveDetail::SpecialMoveBits) {
    makeSpecialMove(m);
    return;
  }
  // Quiet moves and plain captures of every man, pawn pushes included.
  const uint32_t from = Origen(m), to = Destino(m);
  // The mover and the captured man come from the move word, which agrees with the board for
  // every move generated for this position (and keeps the board loads off the critical path).
  const uint32_t p = Pieza(m);
  const uint32_t victim = Captura(m);
  const uint64_t (*psk)[64] = pieceSquareKeys;

  // Read everything the update needs before the first store, so that nothing is reloaded.
  const uint32_t oldEp = epSquare, oldCastling = castling;
  const int32_t oldHalfmove = halfmoveClock;
  const uint64_t oldKey = hashKey;
  uint64_t pawnKeyNow = pawnKey;
  const Bitboard r90 = occupiedRotated90, a1h8 = occupiedA1H8, a8h1 = occupiedA8H1;

  UndoRecord& r = undoStack[ply & UndoStackMask];
  r.move = m;
  r.epSquare = oldEp;
  r.castling = oldCastling;
  r.halfmoveClock = oldHalfmove;
  r.hashKey = oldKey;
  r.pawnKey = pawnKeyNow;
  r.occupiedRotated90 = r90;
  r.occupiedA8H1 = a8h1;
  r.occupiedA1H8 = a1h8;
  ++ply;

  // Side change, castling rights (the two keys cancel when the rights stay) and the old
  // en-passant term.
  const uint32_t newCastling = oldCastling & ((castlingMask[from] & castlingMask[to]) | 15);
  uint64_t key = ~oldKey ^ epKeys[oldEp] ^ castlingKeys[(oldCastling >> 4) & 15] ^
                 castlingKeys[(newCastling >> 4) & 15];
  castling = newCastling;
  epSquare = NoSquare;

  const Bitboard toMask = setMask[to], fromTo = setMask[from] | toMask;
  const bool white = (p & 1) != 0;
  Bitboard& own = white ? occupiedWhite : occupiedBlack;
  Bitboard& other = white ? occupiedBlack : occupiedWhite;
  occupiedRotated90 = (r90 & clearMaskRotated90[from]) | setMaskRotated90[to];
  occupiedA1H8 = (a1h8 & clearMaskA1H8[from]) | setMaskA1H8[to];
  occupiedA8H1 = (a8h1 & clearMaskA8H1[from]) | setMaskA8H1[to];

  if (victim) {
    const uint64_t victimKey = psk[victim][to];
    material[victim & 1] -= pieceValues[victim];
    phase[victim & 1] -= phaseUnits[victim];
    moveDetail::countOf(*this, victim) -= 1;
    key ^= victimKey;
    pawnKeyNow ^= moveDetail::isPawn(victim) ? victimKey : 0;
    other ^= toMask;
    pieceBitboards[victim] ^= toMask;
  }

  // The mover (the kings' piece bitboards are not kept, so toggling them is harmless).
  const uint64_t moverKey = psk[p][from] ^ psk[p][to];
  key ^= moverKey;
  board[to] = p;
  board[from] = 0;
  own ^= fromTo;
  pieceBitboards[p] ^= fromTo;
  const bool pawn = moveDetail::isPawn(p);
  halfmoveClock = (pawn || victim) ? 0 : oldHalfmove + 1;
  if (pawn) {
    pawnKeyNow ^= moverKey;
    if ((from ^ to) == 16) {  // a double push
      epSquare = moveDetail::enPassantTarget(*this, p, from);
      key ^= epKeys[epSquare];
    }
  } else if (p == WhiteKing || p == BlackKing) {
    kingSquare[p - WhiteKing] = (int32_t)to;
  }
  hashKey = key;
  pawnKey = pawnKeyNow;
  sideToMove ^= 1;
}

inline void Position::unmakeMove() {
  if (ply == 0) return;
  --ply;
  const UndoRecord& r = undoStack[ply & UndoStackMask];
  const Move m = r.move;
  const uint32_t from = Origen(m), to = Destino(m), cap = Captura(m);

  epSquare = r.epSquare;
  castling = r.castling;
  halfmoveClock = r.halfmoveClock;
  hashKey = r.hashKey;
  pawnKey = r.pawnKey;
  occupiedRotated90 = r.occupiedRotated90;
  occupiedA1H8 = r.occupiedA1H8;
  occupiedA8H1 = r.occupiedA8H1;

  if (m & moveDetail::SpecialMoveBits) {
    unmakeSpecialMove(m);
    return;
  }
  const uint32_t p = Pieza(m);  // board[to], read from the move word
  const Bitboard toMask = setMask[to], fromTo = setMask[from] | toMask;
  const bool white = (p & 1) != 0;
  Bitboard& own = white ? occupiedWhite : occupiedBlack;
  Bitboard& other = white ? occupiedBlack : occupiedWhite;
  board[from] = p;
  board[to] = cap;
  own ^= fromTo;
  pieceBitboards[p] ^= fromTo;
  if (cap) {
    other ^= toMask;
    pieceBitboards[cap] ^= toMask;
    material[cap & 1] += pieceValues[cap];
    phase[cap & 1] += phaseUnits[cap];
    moveDetail::countOf(*this, cap) += 1;
  }
  if (p == WhiteKing || p == BlackKing) kingSquare[p - WhiteKing] = (int32_t)from;
  sideToMove ^= 1;
}

