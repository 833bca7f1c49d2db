#pragma once
// The fixed-seed generator of the Zobrist keys. The opening book stores keys drawn from it, so
// its arithmetic, seed and drawing order never change.
#include <cstdint>

struct KeyRandom {
  uint64_t x[27];
  int32_t a, b, c;
};

extern KeyRandom keyRandom;  // plain data, zero before seeding

void seedKeyRandom(uint64_t seed);
uint64_t nextKeyRandom();
