#pragma once
// Move-ordering bonuses and limits. The helpers themselves are members of the Searcher
// (search/searcher.h) and live in search/ordering.cpp.
#include <cstdint>

namespace ordering {
constexpr int32_t HashMoveBonus = 128000000;  // hash move and principal-variation move
constexpr int32_t CaptureBonus = 10000000;    // capture or promotion with exchange value >= 0
constexpr int32_t Killer1Bonus = 7000000;
constexpr int32_t Killer2Bonus = 5000000;
constexpr int32_t TakenScore = -1000000;  // a move already taken by pickNextMove
constexpr int32_t NoIndex = -1000000;     // pickNextMove's index when no move is left

// History counters saturate here: with every bonus added on top, an ordering score stays far
// inside 32 bits however long an analysis runs.
constexpr int32_t HistoryLimit = 1 << 30;
}  // namespace ordering
