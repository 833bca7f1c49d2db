#pragma once
// Bit operations on square sets, the one place every subsystem takes them from. Built with the
// population-count instruction (the x86-64 default, see BRENVO_POPCNT in CMakeLists.txt) the
// count is that one instruction; otherwise, where the compiler's builtin would be a library
// call, it is the inline parallel count. The others map to single instructions.
#include <cstdint>

#include "board/types.h"

// Number of squares in the set.
inline int popCount(Bitboard set) {
#ifdef __POPCNT__
  return __builtin_popcountll(set);
#else
  set = set - ((set >> 1) & 0x5555555555555555ull);
  set = (set & 0x3333333333333333ull) + ((set >> 2) & 0x3333333333333333ull);
  set = (set + (set >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<int>((set * 0x0101010101010101ull) >> 56);
#endif
}

// Lowest and highest square of a non-empty set.
inline int lowestSquare(Bitboard set) { return __builtin_ctzll(set); }
inline int highestSquare(Bitboard set) { return 63 - __builtin_clzll(set); }
// Highest square of a non-empty 32-bit half (squares 0-31 of that half).
inline int highestSquare32(uint32_t half) { return 31 - __builtin_clz(half); }

// Takes the lowest (highest) square out of a non-empty set and returns it.
inline int popLowest(Bitboard& set) {
  const int square = lowestSquare(set);
  set &= set - 1;
  return square;
}
inline int popHighest(Bitboard& set) {
  const int square = highestSquare(set);
  set &= ~(Bitboard(1) << square);
  return square;
}

// More than one square in the set.
inline bool moreThanOne(Bitboard set) { return (set & (set - 1)) != 0; }
