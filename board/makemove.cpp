// Making and taking back moves and null moves: incremental updates of the whole position.
#include "board/position.h"

#include "board/tables.h"
#include "engine/settings.h"
#include "eval/piecevalues.h"

namespace {
// Per castling wing (0 white king side, 1 white queen side, 2 black king side, 3 black queen side).
constexpr int wingCorner[4] = {63, 56, 7, 0};
constexpr int wingRookDestination[4] = {61, 59, 5, 3};
constexpr int wingKingDestination[4] = {62, 58, 6, 2};

inline bool isPawn(uint32_t code) { return code - 1 < 2; }

// Move word bits that need the slow path: promotion, en passant and castling (the double-push
// flag is not read).
constexpr Move SpecialMoveBits = 0x0DF00000u;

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
}  // namespace

void Position::makeMove(const Move* moves, int32_t index) {
  const Move m = moves[index];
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

  if ((m & SpecialMoveBits) == 0) {
    // Quiet moves and plain captures of every man, pawn pushes included.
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
      countOf(*this, victim) -= 1;
      key ^= victimKey;
      pawnKeyNow ^= isPawn(victim) ? victimKey : 0;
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
    const bool pawn = isPawn(p);
    halfmoveClock = (pawn || victim) ? 0 : oldHalfmove + 1;
    if (pawn) {
      pawnKeyNow ^= moverKey;
      if ((from ^ to) == 16) {  // a double push
        epSquare = enPassantTarget(*this, p, from);
        key ^= epKeys[epSquare];
      }
    } else if (p == WhiteKing || p == BlackKing) {
      kingSquare[p - WhiteKing] = (int32_t)to;
    }
    hashKey = key;
    pawnKey = pawnKeyNow;
    sideToMove ^= 1;
    return;
  }

  // Promotions, en-passant captures and castling.
  const uint32_t cap = Captura(m), promo = Promocion(m);
  const uint32_t ep = AlPaso(m), castle = Enroque(m);
  pawnKey = pawnKeyNow;
  if (castle == 0) {
    occupiedRotated90 = (r90 & clearMaskRotated90[from]) | setMaskRotated90[to];
    occupiedA1H8 = (a1h8 & clearMaskA1H8[from]) | setMaskA1H8[to];
    occupiedA8H1 = (a8h1 & clearMaskA8H1[from]) | setMaskA8H1[to];
  }

  if (isPawn(p) || (castle == 0 && victim != 0)) halfmoveClock = 0;
  else halfmoveClock = oldHalfmove + 1;

  if (castle == 0) {
    if (ep) {
      const uint32_t victimSquare = p == WhitePawn ? to + 8 : to - 8;
      const Bitboard b = setMask[victimSquare];
      if (p == WhitePawn) {
        occupiedBlack ^= b;
        pieceBitboards[BlackPawn] ^= b;
      } else {
        occupiedWhite ^= b;
        pieceBitboards[WhitePawn] ^= b;
      }
      occupiedRotated90 &= clearMaskRotated90[victimSquare];
      occupiedA1H8 &= clearMaskA1H8[victimSquare];
      occupiedA8H1 &= clearMaskA8H1[victimSquare];
    } else if (victim != 0) {
      material[victim & 1] -= pieceValues[victim];
      phase[victim & 1] -= phaseUnits[victim];
      countOf(*this, victim) -= 1;
      key ^= psk[victim][to];
      if (isPawn(victim)) pawnKey ^= psk[victim][to];
    }
  }

  const Bitboard fromTo = setMask[from] | setMask[to];
  switch (p) {
    case WhitePawn:
    case BlackPawn: {
      const bool white = p == WhitePawn;
      Bitboard& own = white ? occupiedWhite : occupiedBlack;
      Bitboard& other = white ? occupiedBlack : occupiedWhite;
      const uint32_t enemyPawn = white ? BlackPawn : WhitePawn;
      own ^= fromTo;
      if (promo) {
        board[to] = promo;
        board[from] = 0;
        key ^= psk[p][from] ^ psk[promo][to];
        pawnKey ^= psk[p][from];
        material[promo & 1] += pieceValues[promo];
        phase[promo & 1] += phaseUnits[promo];
        material[p & 1] -= pieceValues[p];
        phase[p & 1] -= phaseUnits[p];
        countOf(*this, promo) += 1;
        pawnCount[white ? 0 : 1] -= 1;
        pieceBitboards[p] ^= setMask[from];
        if (cap) {
          other &= clearMask[to];
          pieceBitboards[cap] &= clearMask[to];
        }
        pieceBitboards[promo] |= setMask[to];
      } else if (ep) {
        const uint32_t victimSquare = white ? to + 8 : to - 8;
        const uint64_t k = psk[p][from] ^ psk[enemyPawn][victimSquare] ^ psk[p][to];
        key ^= k;
        pawnKey ^= k;
        material[enemyPawn & 1] -= pieceValues[enemyPawn];
        phase[enemyPawn & 1] -= phaseUnits[enemyPawn];
        pawnCount[white ? 1 : 0] -= 1;
        board[victimSquare] = 0;
        board[to] = p;
        board[from] = 0;
        pieceBitboards[p] ^= fromTo;
      } else {
        if (to == (white ? from - 16 : from + 16)) {
          epSquare = enPassantTarget(*this, p, from);
          key ^= epKeys[epSquare];
        }
        const uint64_t k = psk[p][from] ^ psk[p][to];
        key ^= k;
        pawnKey ^= k;
        board[to] = p;
        board[from] = 0;
        pieceBitboards[p] ^= fromTo;
        if (cap) {
          other ^= setMask[to];
          pieceBitboards[cap] ^= setMask[to];
        }
      }
      break;
    }
    case WhiteKing:
    case BlackKing: {
      Bitboard& own = p == WhiteKing ? occupiedWhite : occupiedBlack;
      Bitboard& other = p == WhiteKing ? occupiedBlack : occupiedWhite;
      kingSquare[p - WhiteKing] = (int32_t)to;
      const bool fischer = castle != 0 && settings.gameVariant == Variant::FischerRandom;
      if (!fischer) {
        board[to] = p;
        board[from] = 0;
        key ^= psk[p][from] ^ psk[p][to];
      }
      if (cap) {
        other ^= setMask[to];
        pieceBitboards[cap] ^= setMask[to];
      }
      if (castle == 0) {
        own ^= fromTo;
      } else {
        const int w = castlingWing(p, castle);
        const uint32_t rook = p == WhiteKing ? WhiteRook : BlackRook;
        const int rookTo = wingRookDestination[w];
        castling |= 1u << w;
        if (fischer) {
          const int rookFrom = rookStartSquare[w ^ 1];
          const int kingTo = wingKingDestination[w];
          board[rookFrom] = 0;
          board[from] = 0;
          board[rookTo] = rook;
          board[kingTo] = p;
          key ^= psk[rook][rookFrom] ^ psk[rook][rookTo] ^ psk[p][from] ^ psk[p][kingTo];
          pieceBitboards[rook] ^= setMask[rookFrom] ^ setMask[rookTo];
        } else {
          const int corner = wingCorner[w];
          key ^= psk[rook][corner] ^ psk[rook][rookTo];
          board[corner] = 0;
          board[rookTo] = rook;
          pieceBitboards[rook] ^= setMask[corner] | setMask[rookTo];
        }
        own ^= castlingOccupancyXor[w];
        occupiedRotated90 ^= castlingRotated90Xor[w];
        occupiedA1H8 ^= castlingA1H8Xor[w];
        occupiedA8H1 ^= castlingA8H1Xor[w];
      }
      break;
    }
    default: {
      Bitboard& own = sideToMove ? occupiedWhite : occupiedBlack;
      Bitboard& other = sideToMove ? occupiedBlack : occupiedWhite;
      own ^= fromTo;
      pieceBitboards[p] ^= fromTo;
      if (cap) {
        other ^= setMask[to];
        pieceBitboards[cap] ^= setMask[to];
      }
      key ^= psk[p][from] ^ psk[p][to];
      board[to] = p;
      board[from] = 0;
      break;
    }
  }

  hashKey = key;
  sideToMove ^= 1;
}

void Position::unmakeMove() {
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

  if ((m & SpecialMoveBits) == 0) {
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
      countOf(*this, cap) += 1;
    }
    if (p == WhiteKing || p == BlackKing) kingSquare[p - WhiteKing] = (int32_t)from;
    sideToMove ^= 1;
    return;
  }

  const uint32_t promo = Promocion(m), ep = AlPaso(m), castle = Enroque(m);
  const uint32_t p = board[to];
  if (castle == 0) {
    if (ep) {
      if (p == WhitePawn) {
        occupiedBlack |= setMask[to + 8];
        pieceBitboards[BlackPawn] |= setMask[to + 8];
      } else {
        occupiedWhite |= setMask[to - 8];
        pieceBitboards[WhitePawn] |= setMask[to - 8];
      }
    } else if (cap) {
      material[cap & 1] += pieceValues[cap];
      phase[cap & 1] += phaseUnits[cap];
      countOf(*this, cap) += 1;
    }
  }

  const Bitboard fromTo = setMask[from] | setMask[to];
  if (isPawn(p)) {
    const bool white = p == WhitePawn;
    Bitboard& own = white ? occupiedWhite : occupiedBlack;
    Bitboard& other = white ? occupiedBlack : occupiedWhite;
    own ^= fromTo;
    pieceBitboards[p] ^= fromTo;
    if (ep) {
      const uint32_t enemyPawn = white ? BlackPawn : WhitePawn;
      board[to] = 0;
      board[from] = p;
      board[white ? to + 8 : to - 8] = enemyPawn;
      material[enemyPawn & 1] += pieceValues[enemyPawn];
      phase[enemyPawn & 1] += phaseUnits[enemyPawn];
      pawnCount[white ? 1 : 0] += 1;
    } else {
      board[from] = p;
      board[to] = cap;
      if (cap) {
        other |= setMask[to];
        pieceBitboards[cap] |= setMask[to];
      }
    }
  } else if (promo) {
    const bool white = (p & 1) != 0;
    const uint32_t pawn = white ? WhitePawn : BlackPawn;
    Bitboard& own = white ? occupiedWhite : occupiedBlack;
    Bitboard& other = white ? occupiedBlack : occupiedWhite;
    board[to] = cap;
    board[from] = pawn;
    material[pawn & 1] += pieceValues[pawn];
    phase[pawn & 1] += phaseUnits[pawn];
    material[promo & 1] -= pieceValues[promo];
    phase[promo & 1] -= phaseUnits[promo];
    pawnCount[white ? 0 : 1] += 1;
    countOf(*this, promo) -= 1;
    own ^= fromTo;
    pieceBitboards[pawn] |= setMask[from];
    if (cap) {
      other |= setMask[to];
      pieceBitboards[cap] |= setMask[to];
    }
    pieceBitboards[promo] &= clearMask[to];
  } else if (p == WhiteKing || p == BlackKing) {
    Bitboard& own = p == WhiteKing ? occupiedWhite : occupiedBlack;
    Bitboard& other = p == WhiteKing ? occupiedBlack : occupiedWhite;
    kingSquare[p - WhiteKing] = (int32_t)from;
    const bool fischer = castle != 0 && settings.gameVariant == Variant::FischerRandom;
    if (!fischer) {
      board[to] = cap;
      board[from] = p;
    }
    if (cap) {
      other |= setMask[to];
      pieceBitboards[cap] |= setMask[to];
    }
    if (castle == 0) {
      own ^= fromTo;
    } else {
      const int w = castlingWing(p, castle);
      const uint32_t rook = p == WhiteKing ? WhiteRook : BlackRook;
      const int rookTo = wingRookDestination[w];
      board[rookTo] = 0;
      if (fischer) {
        const int rookFrom = rookStartSquare[w ^ 1];
        board[wingKingDestination[w]] = 0;
        board[rookFrom] = rook;
        board[from] = p;
        pieceBitboards[rook] ^= setMask[rookTo] ^ setMask[rookFrom];
      } else {
        const int corner = wingCorner[w];
        board[corner] = rook;
        pieceBitboards[rook] ^= setMask[rookTo] | setMask[corner];
      }
      own ^= castlingOccupancyXor[w];
    }
  } else {
    Bitboard& own = (p & 1) ? occupiedWhite : occupiedBlack;
    Bitboard& other = (p & 1) ? occupiedBlack : occupiedWhite;
    board[from] = p;
    board[to] = cap;
    own ^= fromTo;
    pieceBitboards[p] ^= fromTo;
    if (cap) {
      other |= setMask[to];
      pieceBitboards[cap] |= setMask[to];
    }
  }

  sideToMove ^= 1;
}

void Position::makeNullMove() {
  UndoRecord& r = undoStack[ply & UndoStackMask];
  r.move = 0;
  r.epSquare = epSquare;
  r.hashKey = hashKey;
  hashKey ^= nullMoveKey;
  pawnKey ^= nullMoveKey;
  ++ply;
  ++halfmoveClock;
  sideToMove ^= 1;
  epSquare = NoSquare;
}

void Position::unmakeNullMove() {
  --ply;
  --halfmoveClock;
  hashKey ^= nullMoveKey;
  pawnKey ^= nullMoveKey;
  sideToMove ^= 1;
  epSquare = undoStack[ply & UndoStackMask].epSquare;
}

void Position::makeMoveHashOnly(const Move* moves, int32_t index) {
  const Move m = moves[index];
  const uint32_t from = Origen(m), to = Destino(m), promo = Promocion(m);
  const uint32_t ep = AlPaso(m), castle = Enroque(m);
  const uint32_t p = board[from];
  const uint64_t (*psk)[64] = pieceSquareKeys;

  undoStack[ply & UndoStackMask].hashKey = hashKey;
  uint64_t key = ~hashKey;

  const uint32_t oldRights = (castling >> 4) & 15;
  const uint32_t newRights = oldRights & (((castlingMask[from] & castlingMask[to]) >> 4) & 15);
  key ^= castlingKeys[oldRights] ^ castlingKeys[newRights];
  key ^= epKeys[epSquare];
  if (castle == 0 && ep == 0 && board[to] != 0) key ^= psk[board[to]][to];

  switch (p) {
    case WhitePawn:
    case BlackPawn: {
      const bool white = p == WhitePawn;
      if (promo) {
        key ^= psk[p][from] ^ psk[promo][to];
      } else if (ep) {
        const uint32_t enemyPawn = white ? BlackPawn : WhitePawn;
        key ^= psk[p][from] ^ psk[enemyPawn][white ? to + 8 : to - 8] ^ psk[p][to];
      } else {
        if (to == (white ? from - 16 : from + 16)) key ^= epKeys[enPassantTarget(*this, p, from)];
        key ^= psk[p][from] ^ psk[p][to];
      }
      break;
    }
    case WhiteKing:
    case BlackKing: {
      const bool fischer = castle != 0 && settings.gameVariant == Variant::FischerRandom;
      if (!fischer) key ^= psk[p][from] ^ psk[p][to];
      if (castle != 0) {
        const int w = castlingWing(p, castle);
        const uint32_t rook = p == WhiteKing ? WhiteRook : BlackRook;
        const int rookTo = wingRookDestination[w];
        if (fischer) {
          const int rookFrom = rookStartSquare[w ^ 1];
          key ^= psk[rook][rookFrom] ^ psk[rook][rookTo] ^ psk[p][from] ^
                 psk[p][wingKingDestination[w]];
        } else {
          key ^= psk[rook][wingCorner[w]] ^ psk[rook][rookTo];
        }
      }
      break;
    }
    default:
      key ^= psk[p][from] ^ psk[p][to];
      break;
  }
  hashKey = key;
}
