// Attack, check and pin queries and the slider attack and mobility helpers. All read the
// position and change nothing (isMoverInCheck flips the side to move and flips it back).
#include "board/bits.h"
#include "board/position.h"
#include "board/rotated.h"
#include "board/tables.h"

bool Position::isSquareAttacked(int square, uint8_t byWhite) const {
  const Bitboard* pb = pieceBitboards;
  if (byWhite & 1) {
    if (kingAttacks[square] & (setMask[kingSquare[0]] | pb[WhiteQueen])) return true;
    if (blackPawnAttacks[square] & (pb[WhitePawn] | pb[WhiteBishop])) return true;
    if (knightAttacks[square] & pb[WhiteKnight]) return true;
    if (rookAttacksFrom(square) & (pb[WhiteRook] | pb[WhiteQueen])) return true;
    return (bishopAttacksFrom(square) & (pb[WhiteBishop] | pb[WhiteQueen])) != 0;
  }
  if (kingAttacks[square] & (setMask[kingSquare[1]] | pb[BlackQueen])) return true;
  if (whitePawnAttacks[square] & (pb[BlackPawn] | pb[BlackBishop])) return true;
  if (knightAttacks[square] & pb[BlackKnight]) return true;
  if (rookAttacksFrom(square) & (pb[BlackRook] | pb[BlackQueen])) return true;
  return (bishopAttacksFrom(square) & (pb[BlackBishop] | pb[BlackQueen])) != 0;
}

// isInCheck is inline (board/makemove.h): perft and the search ask it after every move.

bool Position::isMoverInCheck() {
  sideToMove ^= 1;
  bool attacked = isInCheck();
  sideToMove ^= 1;
  return attacked;
}

namespace {

// Whether removing the man on square s would expose the king on k to an enemy slider along
// their common line. enemyStraight / enemyDiagonal: the enemy rooks+queens / bishops+queens.
inline bool isPinnedTo(const Position& pos, int k, int s, Bitboard enemyStraight,
                       Bitboard enemyDiagonal) {
  const uint32_t d = direction[k][s];
  if (d == 0) return false;
  const Bitboard occupied = pos.occupiedWhite | pos.occupiedBlack;
  if (between[k][s] & occupied) return false;
  Bitboard line;
  Bitboard sliders;
  switch (d) {
    case 4:
    case 8:
      line = fileLineAttacks(s, pos.occupiedRotated90);
      sliders = enemyStraight;
      break;
    case 2:
    case 6:
      line = rankLineAttacks(s, occupied);
      sliders = enemyStraight;
      break;
    case 1:
    case 5:
      line = diagA1H8LineAttacks(s, pos.occupiedA1H8);
      sliders = enemyDiagonal;
      break;
    default:  // 3, 7
      line = diagA8H1LineAttacks(s, pos.occupiedA8H1);
      sliders = enemyDiagonal;
      break;
  }
  return (line & setMask[k]) && (line & sliders);
}

}  // namespace

bool Position::isPinnedToWhiteKing(int square) const {
  const Bitboard* pb = pieceBitboards;
  return isPinnedTo(*this, kingSquare[0], square, pb[BlackRook] | pb[BlackQueen],
                    pb[BlackBishop] | pb[BlackQueen]);
}

bool Position::isPinnedToBlackKing(int square) const {
  const Bitboard* pb = pieceBitboards;
  return isPinnedTo(*this, kingSquare[1], square, pb[WhiteRook] | pb[WhiteQueen],
                    pb[WhiteBishop] | pb[WhiteQueen]);
}

Bitboard Position::bishopAttacks(int square) const { return bishopAttacksFrom(square); }

int32_t Position::rookMobility(int square) const {
  return rankMobility[square][rankIndex(square, occupiedWhite | occupiedBlack)] +
         fileMobility[square][fileIndex(square, occupiedRotated90)];
}

int32_t Position::bishopMobility(int square) const {
  return diagA1H8Mobility[square][diagA1H8Index(square, occupiedA1H8)] +
         diagA8H1Mobility[square][diagA8H1Index(square, occupiedA8H1)];
}
