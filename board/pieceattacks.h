#pragma once
// The attack set of a knight, bishop, rook or queen, chosen at compile time by the man's white
// code (either colour moves alike), over the position's current occupancy.
#include <cstdint>

#include "board/position.h"
#include "board/tables.h"

template <uint32_t WhiteCode>
inline Bitboard pieceAttacks(const Position& pos, int square) {
  static_assert(WhiteCode == WhiteKnight || WhiteCode == WhiteBishop || WhiteCode == WhiteRook ||
                    WhiteCode == WhiteQueen,
                "a knight, bishop, rook or queen");
  if constexpr (WhiteCode == WhiteKnight) {
    return knightAttacks[square];
  } else if constexpr (WhiteCode == WhiteBishop) {
    return pos.bishopAttacksFrom(square);
  } else if constexpr (WhiteCode == WhiteRook) {
    return pos.rookAttacksFrom(square);
  } else {
    return pos.queenAttacksFrom(square);
  }
}
