#pragma once
// Writes move words into a caller's list of 256 from a start count. The bounded writer checks
// every word against the end of the list; the generators take it only for material that could
// fill the list.
#include <cstdint>

#include "board/types.h"

constexpr uint32_t ListCapacity = 256;

template <bool Bounded>
struct MoveWriter {
  Move* list;
  uint32_t count;
  inline void add(Move m) {
    if constexpr (Bounded) {
      if (count >= ListCapacity) return;
    }
    list[count++] = m;
  }
  inline void addPromotions(Move base, uint32_t side) {
    // Queen, rook, bishop, knight in the mover's colour (White 9 7 11 3, Black 10 8 12 4).
    add(base | (pieceCode(WhiteQueen, side) << 20));
    add(base | (pieceCode(WhiteRook, side) << 20));
    add(base | (pieceCode(WhiteBishop, side) << 20));
    add(base | (pieceCode(WhiteKnight, side) << 20));
  }
};
