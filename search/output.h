#pragma once
// The values the search's progress lines and statistics block derive from the counters and the
// clock, each computed anew for every line.
#include <cstdint>

namespace searchoutput {

// Centiseconds from start to now: unsigned 32-bit, right across a wrap of the tick.
constexpr uint32_t elapsedCentiseconds(uint32_t now, uint32_t start) { return now - start; }

// The UCI "time" field: elapsed centiseconds in milliseconds (always a multiple of 10).
constexpr uint32_t uciMilliseconds(uint32_t centiseconds) { return centiseconds * 10u; }

// The UCI "nps" field: 1 when no node was searched or no time has passed; otherwise
// nodes / ((milliseconds + 1) / 1000), truncated.
uint32_t uciNodesPerSecond(uint64_t nodes, uint32_t milliseconds);

// The "nps" of the thinking bracket: 1 when no node was searched; otherwise
// nodes / ((centiseconds + 1) / 100), truncated (0 centiseconds gives nodes x 100).
int32_t thinkingNodesPerSecond(uint64_t nodes, uint32_t centiseconds);

// Scores beyond +-MateScoreBound are mate scores.
constexpr int32_t MateScoreBound = 32267;
constexpr bool isMateScore(int32_t score) {
  return score > MateScoreBound || score < -MateScoreBound;
}
// The "mate" figure of a mate score: (32768 - score) / 2 when winning, -((32767 + score) / 2)
// when losing (integer division truncating toward zero).
constexpr int32_t mateDistance(int32_t score) {
  return score > 0 ? (32768 - score) / 2 : -((32767 + score) / 2);
}

// The face of the thinking line for a score (printed right-aligned in five columns).
const char* scoreFace(int32_t score);

// x per y in percent for the statistics block: x x 100 / (y + 1), formed in double precision so
// that neither large counters nor a divisor of 2^32 - 1 can wrap.
constexpr double percentage(uint64_t x, uint64_t y) {
  return static_cast<double>(x) * 100.0 / (static_cast<double>(y) + 1.0);
}

}  // namespace searchoutput
