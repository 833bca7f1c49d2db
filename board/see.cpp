// Static exchange evaluation: the material balance of a capture (or promotion) for the mover
// when both sides keep recapturing on the target square with their least valuable man.
#include "board/bits.h"
#include "board/position.h"
#include "board/rotated.h"
#include "board/tables.h"
#include "eval/piecevalues.h"

namespace {

// The square of the least valuable attacker of the side (1 Black, 0 White) among the set,
// or -1 when the side has none there. White takes the lowest square of a kind, Black the highest.
inline int leastValuableAttacker(const Position& pos, Bitboard attackers, uint32_t sideIsBlack) {
  static const uint32_t whiteOrder[5] = {WhitePawn, WhiteKnight, WhiteBishop, WhiteRook,
                                         WhiteQueen};
  for (int i = 0; i < 5; ++i) {
    Bitboard set = attackers & pos.pieceBitboards[whiteOrder[i] + sideIsBlack];
    if (set) return sideIsBlack ? highestSquare(set) : lowestSquare(set);
  }
  const int king = pos.kingSquare[sideIsBlack];
  if (attackers & setMask[king]) return king;
  return -1;
}

}  // namespace

int32_t Position::staticExchange(uint32_t moverIsBlack, int targetSquare, int fromSquare,
                                 uint32_t promotion) const {
  const int t = targetSquare;
  const int f = fromSquare;
  int32_t gain[32];
  Bitboard attackers = attackersTo(t);

  // An en-passant capture lands on the empty en-passant square: it wins the pawn beside it.
  uint32_t captured = board[t];
  const uint32_t mover = board[f];
  if (captured == Empty && (mover == WhitePawn || mover == BlackPawn) &&
      static_cast<uint32_t>(t) == epSquare && fileOf(t) != fileOf(f)) {
    captured = mover == WhitePawn ? BlackPawn : WhitePawn;
  }
  gain[0] = pieceValues[captured];
  int32_t onTarget = promotion ? pieceValues[promotion] : pieceValues[mover];

  attackers &= ~setMask[f];
  if (queenEmptyAttacks[t] & setMask[f]) attackers = addXrayAttackers(attackers, f, t);

  uint32_t sideIsBlack = (moverIsBlack & 1) ^ 1;
  int n = 1;
  while (attackers && n < 32) {
    // The side's own attackers first: most exchanges end on a side that has none left.
    const Bitboard own = attackers & (sideIsBlack ? occupiedBlack : occupiedWhite);
    if (!own) break;
    const int s = leastValuableAttacker(*this, own, sideIsBlack);
    if (s < 0) break;
    gain[n] = onTarget - gain[n - 1];
    onTarget = pieceValues[board[s]];
    attackers &= ~setMask[s];
    if (queenEmptyAttacks[t] & setMask[s]) attackers = addXrayAttackers(attackers, s, t);
    ++n;
    sideIsBlack ^= 1;
  }
  for (int k = n - 1; k >= 1; --k) {
    if (-gain[k] < gain[k - 1]) gain[k - 1] = -gain[k];
  }
  int32_t result = gain[0];
  if (promotion) result += pieceValues[promotion] - pieceValues[WhitePawn];
  return result;
}
