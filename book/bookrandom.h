#pragma once
// The book's pseudo-random numbers: a small linear congruential generator yielding 0..32767,
// the same on every platform. chooseBookMove seeds it from the time in seconds at every call,
// so two choices within one second draw the same numbers; tests may fix the seed.
#include <cstdint>

class BookRandom {
 public:
  // The seed is scrambled first, so that seeds one second apart start far apart.
  void seed(uint32_t value) {
    value ^= value >> 16;
    value *= 0x7FEB352Du;
    value ^= value >> 15;
    value *= 0x846CA68Bu;
    value ^= value >> 16;
    state = value;
  }
  // Next number, 0 to 32767.
  uint32_t next() {
    state = state * 214013u + 2531011u;
    return (state >> 16) & 0x7FFFu;
  }

 private:
  uint32_t state = 1;
};

// The seed of the next book choice: the current time in seconds, or the fixed seed.
uint32_t bookSeed();
// Makes every later book choice start from this seed (tests).
void fixBookSeed(uint32_t seed);
// Back to seeding from the clock.
void releaseBookSeed();
