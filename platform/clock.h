#pragma once
// The engine's clock: centiseconds from a monotonic tick, as an unsigned 32-bit count that
// wraps after about 497 days. Always take differences with elapsedTime (or plain unsigned
// subtraction), never compare two readings with < or >.
#include <cstdint>

// CLOCK_MONOTONIC milliseconds divided by 10, truncated to 32 bits.
uint32_t currentTime();

// Centiseconds from start to now; right across a wrap of the counter.
inline uint32_t elapsedTime(uint32_t start) { return currentTime() - start; }

// Centiseconds from earlier to later; right across a wrap of the counter.
constexpr uint32_t timeDifference(uint32_t later, uint32_t earlier) { return later - earlier; }

// Converts a millisecond count to the 32-bit centisecond tick (the wrap included).
constexpr uint32_t centisecondsFromMilliseconds(uint64_t milliseconds) {
  return static_cast<uint32_t>(milliseconds / 10);
}
