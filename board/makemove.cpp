// Making and taking back moves and null moves: incremental updates of the whole position.
#include "board/position.h"

#include "board/tables.h"
#include "engine/settings.h"
#include "eval/piecevalues.h"

using namespace moveDetail;

namespace {

// The squares a king castles from in standard chess, by wing.
constexpr uint32_t wingKingHome[4] = {60, 60, 4, 4};

// Whether a castling on wing w moves the rook from its start square and the king from its own,
// wherever they stand, as in Fischer random chess; otherwise the standard rule moves the king
// from e1/e8 and the rook from its corner. Where the standard rule applies both give the same
// move, so it is kept for standard chess alone; any other squares, as in a position set up for
// Fischer random chess before the variant changed (a castling of that game still to be taken
// back), take the general rule.
inline bool castlesFromStartSquares(const Position& pos, int w, uint32_t from) {
  return settings.gameVariant == Variant::FischerRandom ||
         pos.rookStartSquare[w ^ 1] != wingCorner[w] || from != wingKingHome[w];
}

}  // namespace

// Promotions, en-passant captures and castling: the moves makeMove hands over.
void Position::makeSpecialMove(Move m) {
  const uint32_t from = Origen(m), to = Destino(m), cap = Captura(m), promo = Promocion(m);
  const uint32_t p = board[from];
  const uint64_t(*psk)[64] = pieceSquareKeys;

  UndoRecord& r = undoStack[ply & UndoStackMask];
  r.move = m;
  r.epSquare = epSquare;
  r.castling = castling;
  r.halfmoveClock = halfmoveClock;
  r.hashKey = hashKey;
  r.pawnKey = pawnKey;
  r.occupiedRotated90 = occupiedRotated90;
  r.occupiedA8H1 = occupiedA8H1;
  r.occupiedA1H8 = occupiedA1H8;
  ++ply;

  const uint32_t oldCastling = castling;
  castling &= (castlingMask[from] & castlingMask[to]) | CastledMarks;
  uint64_t key = ~hashKey ^ epKeys[epSquare] ^ castlingKeys[castlingRightsIndex(oldCastling)] ^
                 castlingKeys[castlingRightsIndex(castling)];
  epSquare = NoSquare;

  if (Enroque(m) == 0) {
    // A pawn move: promotion (with or without capture) or en-passant capture.
    const bool white = p == WhitePawn;
    Bitboard& own = white ? occupiedWhite : occupiedBlack;
    Bitboard& other = white ? occupiedBlack : occupiedWhite;
    occupiedRotated90 = (occupiedRotated90 & clearMaskRotated90[from]) | setMaskRotated90[to];
    occupiedA1H8 = (occupiedA1H8 & clearMaskA1H8[from]) | setMaskA1H8[to];
    occupiedA8H1 = (occupiedA8H1 & clearMaskA8H1[from]) | setMaskA8H1[to];
    halfmoveClock = 0;
    own ^= setMask[from] | setMask[to];
    if (AlPaso(m)) {
      const uint32_t victimSquare = white ? to + 8 : to - 8;
      const uint32_t enemyPawn = white ? BlackPawn : WhitePawn;
      const Bitboard b = setMask[victimSquare];
      other ^= b;
      pieceBitboards[enemyPawn] ^= b;
      occupiedRotated90 &= clearMaskRotated90[victimSquare];
      occupiedA1H8 &= clearMaskA1H8[victimSquare];
      occupiedA8H1 &= clearMaskA8H1[victimSquare];
      const uint64_t k = psk[p][from] ^ psk[enemyPawn][victimSquare] ^ psk[p][to];
      key ^= k;
      pawnKey ^= k;
      material[enemyPawn & 1] -= pieceValues[enemyPawn];
      phase[enemyPawn & 1] -= phaseUnits[enemyPawn];
      pawnCount[white ? 1 : 0] -= 1;
      board[victimSquare] = 0;
      board[to] = p;
      board[from] = 0;
      pieceBitboards[p] ^= setMask[from] | setMask[to];
    } else {
      const uint32_t victim = board[to];
      if (victim != 0) {
        material[victim & 1] -= pieceValues[victim];
        phase[victim & 1] -= phaseUnits[victim];
        countOf(*this, victim) -= 1;
        key ^= psk[victim][to];
      }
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
    }
  } else {
    // Castling: the king goes to its destination, the rook to its own; in Fischer random chess
    // either may already stand there, and the king's destination may hold the rook.
    const bool white = p == WhiteKing;
    Bitboard& own = white ? occupiedWhite : occupiedBlack;
    const int w = castlingWing(p, Enroque(m));
    const uint32_t rook = white ? WhiteRook : BlackRook;
    const int rookTo = wingRookDestination[w];
    ++halfmoveClock;
    kingSquare[p - WhiteKing] = static_cast<int32_t>(to);
    castling |= 1u << w;
    if (castlesFromStartSquares(*this, w, from)) {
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
      board[to] = p;
      board[from] = 0;
      key ^= psk[p][from] ^ psk[p][to] ^ psk[rook][corner] ^ psk[rook][rookTo];
      board[corner] = 0;
      board[rookTo] = rook;
      pieceBitboards[rook] ^= setMask[corner] | setMask[rookTo];
    }
    own ^= castlingOccupancyXor[w];
    occupiedRotated90 ^= castlingRotated90Xor[w];
    occupiedA1H8 ^= castlingA1H8Xor[w];
    occupiedA8H1 ^= castlingA8H1Xor[w];
  }

  hashKey = key;
  sideToMove ^= 1;
}

// Takes back a promotion, an en-passant capture or a castling; unmakeMove has restored the keys,
// the castling word, the en-passant square, the halfmove clock and the rotated occupancies.
void Position::unmakeSpecialMove(Move m) {
  const uint32_t from = Origen(m), to = Destino(m), cap = Captura(m), promo = Promocion(m);
  const uint32_t p = board[to];
  const bool white = (p & 1) != 0;
  Bitboard& own = white ? occupiedWhite : occupiedBlack;
  Bitboard& other = white ? occupiedBlack : occupiedWhite;

  if (Enroque(m) != 0) {
    const int w = castlingWing(p, Enroque(m));
    const uint32_t rook = white ? WhiteRook : BlackRook;
    const int rookTo = wingRookDestination[w];
    kingSquare[p - WhiteKing] = static_cast<int32_t>(from);
    if (castlesFromStartSquares(*this, w, from)) {
      const int rookFrom = rookStartSquare[w ^ 1];
      board[rookTo] = 0;
      board[wingKingDestination[w]] = 0;
      board[rookFrom] = rook;
      board[from] = p;
      pieceBitboards[rook] ^= setMask[rookTo] ^ setMask[rookFrom];
    } else {
      const int corner = wingCorner[w];
      board[to] = 0;
      board[rookTo] = 0;
      board[corner] = rook;
      board[from] = p;
      pieceBitboards[rook] ^= setMask[rookTo] | setMask[corner];
    }
    own ^= castlingOccupancyXor[w];
  } else if (AlPaso(m)) {
    const uint32_t victimSquare = white ? to + 8 : to - 8;
    const uint32_t enemyPawn = white ? BlackPawn : WhitePawn;
    other |= setMask[victimSquare];
    pieceBitboards[enemyPawn] |= setMask[victimSquare];
    own ^= setMask[from] | setMask[to];
    pieceBitboards[p] ^= setMask[from] | setMask[to];
    board[to] = 0;
    board[from] = p;
    board[victimSquare] = enemyPawn;
    material[enemyPawn & 1] += pieceValues[enemyPawn];
    phase[enemyPawn & 1] += phaseUnits[enemyPawn];
    pawnCount[white ? 1 : 0] += 1;
  } else {
    // A promotion: p is the promoted man.
    const uint32_t pawn = white ? WhitePawn : BlackPawn;
    if (cap) {
      material[cap & 1] += pieceValues[cap];
      phase[cap & 1] += phaseUnits[cap];
      countOf(*this, cap) += 1;
      other |= setMask[to];
      pieceBitboards[cap] |= setMask[to];
    }
    board[to] = cap;
    board[from] = pawn;
    material[pawn & 1] += pieceValues[pawn];
    phase[pawn & 1] += phaseUnits[pawn];
    material[promo & 1] -= pieceValues[promo];
    phase[promo & 1] -= phaseUnits[promo];
    pawnCount[white ? 0 : 1] += 1;
    countOf(*this, promo) -= 1;
    own ^= setMask[from] | setMask[to];
    pieceBitboards[pawn] |= setMask[from];
    pieceBitboards[promo] &= clearMask[to];
  }
  sideToMove = white ? 1 : 0;  // the mover, as in unmakeMove
}

void Position::makeNullMove() {
  // Only these fields are stored: a null move leaves castling rights, men and occupancies as they
  // are, and the XOR on the keys can be repeated to undo it.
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
  BRENVO_CHECK_POSITION(*this, "makeNullMove", 0);
}

void Position::unmakeNullMove() {
  // ply goes down first so that the index below finds the record makeNullMove wrote. Moves made in
  // between must already have been taken back.
  --ply;
  --halfmoveClock;
  hashKey ^= nullMoveKey;
  pawnKey ^= nullMoveKey;
  sideToMove ^= 1;
  epSquare = undoStack[ply & UndoStackMask].epSquare;
  BRENVO_CHECK_POSITION(*this, "unmakeNullMove", 0);
}

// Only the key advances. Board, ply and side to move still describe the position before the move,
// and the old key waits in the current undo slot.
void Position::makeMoveHashOnly(const Move* moves, int32_t index) {
  undoStack[ply & UndoStackMask].hashKey = hashKey;
  hashKey = hashKeyAfter(moves[index]);
}

uint64_t Position::keyAfterSpecialMove(Move m) const {
  const uint32_t from = Origen(m), to = Destino(m), promo = Promocion(m);
  const uint32_t ep = AlPaso(m), castle = Enroque(m);
  const uint32_t p = board[from];
  const uint64_t(*psk)[64] = pieceSquareKeys;

  uint64_t key = ~hashKey;

  const uint32_t oldRights = castlingRightsIndex(castling);
  const uint32_t newRights = oldRights & castlingRightsIndex(castlingMask[from] & castlingMask[to]);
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
      const int w = castle != 0 ? castlingWing(p, castle) : 0;
      const bool fischer = castle != 0 && castlesFromStartSquares(*this, w, from);
      if (!fischer) key ^= psk[p][from] ^ psk[p][to];
      if (castle != 0) {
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
    default: key ^= psk[p][from] ^ psk[p][to]; break;
  }
  return key;
}
