#pragma once
// The two orders in which the move generators take the squares of a set. Each works on a copy
// of the set that the caller passes by value and removes the square it takes.
//   scanForward: lowest square first (0, 1, ..., 63).
//   scanReverse: the highest square among 0-31 while the set has any there, then the highest
//                among 32-63 (31 ... 0, then 63 ... 32).
#include <cstdint>

#include "board/bits.h"
#include "board/types.h"

// Calls visit(square) for every square of the set, lowest first.
template <typename Visit>
inline void scanForward(Bitboard set, Visit visit) {
  while (set) {
    visit(popLowest(set));
  }
}

// Calls visit(square) for every square of the set in the reverse order described above.
template <typename Visit>
inline void scanReverse(Bitboard set, Visit visit) {
  uint32_t low = static_cast<uint32_t>(set);
  while (low) {
    int square = highestSquare32(low);
    low ^= 1u << square;
    visit(square);
  }
  uint32_t high = static_cast<uint32_t>(set >> 32);
  while (high) {
    int square = highestSquare32(high);
    high ^= 1u << square;
    visit(square + 32);
  }
}

// The scan by colour: White (1) scans forward, Black (0) in reverse.
template <uint32_t Side, typename Visit>
inline void scanBySide(Bitboard set, Visit visit) {
  if constexpr (Side == 1) {
    scanForward(set, visit);
  } else {
    scanReverse(set, visit);
  }
}
