/*
 * Produces 64-bit keys from a ring of 27 words; seeding must come first, because the zeroed state
 * would yield only zeros.
 */
#include "board/keyrandom.h"

KeyRandom keyRandom;

namespace {
inline uint64_t rotl(uint64_t v, int n) { return (v << n) | (v >> (64 - n)); }
inline uint64_t rotr(uint64_t v, int n) { return (v >> n) | (v << (64 - n)); }
}  // namespace

void seedKeyRandom(uint64_t seed) {
  keyRandom.x[0] = seed;
  for (int k = 1; k < 27; ++k) keyRandom.x[k] = rotl(keyRandom.x[k - 1], 5) + 97;
  keyRandom.a = 0;
  keyRandom.b = 10;
  keyRandom.c = 21;
}

uint64_t nextKeyRandom() {
  KeyRandom& r = keyRandom;
  const uint64_t v = rotl(r.x[r.a], 5) + rotl(r.x[r.b], 3) + rotr(r.x[r.c], 11);
  r.x[r.a] = v;
  // The indices wrap from 0 to 26 and keep their spacing.
  r.a = r.a == 0 ? 26 : r.a - 1;
  r.b = r.b == 0 ? 26 : r.b - 1;
  r.c = r.c == 0 ? 26 : r.c - 1;
  return v;
}
