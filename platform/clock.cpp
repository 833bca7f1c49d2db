/*
 * Gives the time in centiseconds from the monotonic tick, or a fixed reading while one is held.
 */
#include "platform/clock.h"

#include <time.h>

namespace {
bool clockHeld = false;
uint32_t heldReading = 0;
}  // namespace

void holdClock(uint32_t reading) {
  heldReading = reading;
  clockHeld = true;
}

void releaseClock() { clockHeld = false; }

uint32_t currentTime() {
  if (clockHeld) return heldReading;
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Seconds are widened before multiplying; 2 s and 345678901 ns give 2345 ms, hence 234.
  uint64_t milliseconds = uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000;
  return centisecondsFromMilliseconds(milliseconds);
}
