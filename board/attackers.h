#pragma once
// The attackers of a square and the x-ray attackers behind a removed man, inline: the static
// exchange asks for them on every capture it orders.
// Included by board/position.h; do not include directly.
#include "board/bits.h"
#include "board/rotated.h"
#include "board/tables.h"

[[gnu::always_inline]] inline Bitboard Position::attackersTo(int square) const {
  const Bitboard* pb = pieceBitboards;
  Bitboard diagonal = pb[WhiteBishop] | pb[BlackBishop] | pb[WhiteQueen] | pb[BlackQueen];
  Bitboard straight = pb[WhiteRook] | pb[BlackRook] | pb[WhiteQueen] | pb[BlackQueen];
  return (bishopAttacksFrom(square) & diagonal) | (rookAttacksFrom(square) & straight) |
         (kingAttacks[square] & (setMask[kingSquare[0]] | setMask[kingSquare[1]])) |
         (knightAttacks[square] & (pb[WhiteKnight] | pb[BlackKnight])) |
         (whitePawnAttacks[square] & pb[BlackPawn]) | (blackPawnAttacks[square] & pb[WhitePawn]);
}

namespace attackDetail {
// By the direction (1..8) from the target through the removed square: the ray beyond the
// removed square and whether it runs toward higher square numbers. Even directions are files
// and ranks, odd ones diagonals. Tables instead of a switch: the direction changes from call to
// call and a switch on it is a jump the processor often guesses wrong.
inline const Bitboard* const rayBeyond[9] = {nullptr,      northEastRay, eastRay,
                                             southEastRay, southRay,     southWestRay,
                                             westRay,      northWestRay, northRay};
inline constexpr bool rayUpward[9] = {false, false, true, true, true, true, false, false, false};

}  // namespace attackDetail

[[gnu::always_inline]] inline Bitboard Position::addXrayAttackers(Bitboard attackers,
                                                                  int removedSquare,
                                                                  int targetSquare) const {
  const int r = removedSquare;
  const int t = targetSquare;
  if (r == t) return attackers;
  const uint32_t d = direction[t][r];
  if (d - 1 >= 8) return attackers;  // no common line
  // The line from the target through the removed square, continued beyond it: its first man
  // joins the attackers when it slides along that line (rook or queen on a file or rank, bishop
  // or queen on a diagonal; their codes run WhiteRook..BlackQueen and WhiteQueen..BlackBishop).
  const Bitboard hit = attackDetail::rayBeyond[d][r] & (occupiedWhite | occupiedBlack);
  if (!hit) return attackers;
  const int s = attackDetail::rayUpward[d] ? lowestSquare(hit) : highestSquare(hit);
  const uint32_t firstSlider = (d & 1) ? WhiteQueen : WhiteRook;
  if (static_cast<uint32_t>(board[s]) - firstSlider < 4) attackers |= setMask[s];
  return attackers;
}
