#pragma once
// The engine's clock: centiseconds from a monotonic tick, as an unsigned 32-bit count that
// wraps after about 497 days. Always take differences with elapsedTime (or plain unsigned
// subtraction), never compare two readings with < or >.
#include <cstdint>

// CLOCK_MONOTONIC milliseconds divided by 10, truncated to 32 bits (or the held reading, below).
uint32_t currentTime();

// Test hook: while held, currentTime() answers the given reading instead of the tick, so that a
// test can fix "so many centiseconds since the start" for every line it checks. The engine never
// holds the clock. releaseClock() returns to the monotonic tick.
void holdClock(uint32_t reading);
void releaseClock();

// Holds the clock for the life of the object.
struct ClockHold {
  explicit ClockHold(uint32_t reading) { holdClock(reading); }
  ~ClockHold() { releaseClock(); }
  ClockHold(const ClockHold&) = delete;
  ClockHold& operator=(const ClockHold&) = delete;
};

// Centiseconds from start to now; right across a wrap of the counter.
inline uint32_t elapsedTime(uint32_t start) { return currentTime() - start; }

// Centiseconds from earlier to later; right across a wrap of the counter.
constexpr uint32_t timeDifference(uint32_t later, uint32_t earlier) { return later - earlier; }

// Converts a millisecond count to the 32-bit centisecond tick (the wrap included).
constexpr uint32_t centisecondsFromMilliseconds(uint64_t milliseconds) {
  return static_cast<uint32_t>(milliseconds / 10);
}
