/*
 * Supplies the seed for book choices: the clock in seconds, unless a fixed seed has been set.
 */
#include "book/bookrandom.h"

#include "platform/wallclock.h"

namespace {
bool seedFixed = false;
uint32_t fixedSeed = 0;
}  // namespace

uint32_t bookSeed() {
  if (seedFixed) return fixedSeed;
  return static_cast<uint32_t>(currentSeconds());
}

void fixBookSeed(uint32_t seed) {
  seedFixed = true;
  fixedSeed = seed;
}

void releaseBookSeed() { seedFixed = false; }
