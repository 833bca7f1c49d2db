// The clock record's operations: the setters for the interfaces' time controls, the time
// allotment for one move and its one-time extension.
#include <cstdint>

#include "search/searcher.h"

TimeControl timeControl;

void TimeControl::clear() {
  const int32_t start = periodStartPly;
  *this = TimeControl();
  periodStartPly = start;
}

void TimeControl::setDefault() {
  clear();
  type = TimeControlType::MovesPerPeriod;
  movesPerPeriod = 40;
  ownTime = opponentTime = ownBase = opponentBase = 30000;
}

void TimeControl::setMovesPerPeriod(uint32_t moves, uint32_t baseCentiseconds) {
  clear();
  type = TimeControlType::MovesPerPeriod;
  movesPerPeriod = moves;
  ownTime = opponentTime = ownBase = opponentBase = baseCentiseconds;
}

void TimeControl::setBaseIncrement(uint32_t baseCentiseconds, uint32_t incrementCentiseconds) {
  clear();
  type = TimeControlType::BaseIncrement;
  ownTime = opponentTime = ownBase = opponentBase = baseCentiseconds;
  ownIncrement = opponentIncrement = incrementCentiseconds;
}

void TimeControl::setSuddenDeath(uint32_t baseCentiseconds) {
  clear();
  type = TimeControlType::SuddenDeath;
  ownTime = opponentTime = ownBase = opponentBase = baseCentiseconds;
}

void TimeControl::setFixedTime(uint32_t centiseconds) {
  clear();
  type = TimeControlType::FixedPerMove;
  fixedTime = centiseconds;
}

void TimeControl::updateMovesToGo(int32_t ply) {
  if (movesPerPeriod == 0) {  // not a moves-per-period control: nothing to count down
    movesToGo = 0;
    return;
  }
  // Plies played since the set-up; a take-back below it counts as none.
  const int32_t played = ply > periodStartPly ? ply - periodStartPly : 0;
  movesToGo = movesPerPeriod - (static_cast<uint32_t>(played / 2) % movesPerPeriod);
}

// Floating point with the running quotient held in a float, the result truncated toward zero.
uint32_t TimeControl::allotTime() const {
  if (fixedTime != 0) return fixedTime;

  float t;
  if (movesPerPeriod != 0) {
    // movesToGo 0 (not set for this control) counts as a whole period, never as a divisor of 0.
    const uint32_t toGo = movesToGo != 0 ? movesToGo : movesPerPeriod;
    t = static_cast<float>(ownTime) / static_cast<float>(toGo);
    t = static_cast<float>(t * 0.9);
    if (t < 1000 && toGo < 0.2 * movesPerPeriod) t = static_cast<float>(t * 0.85);
  } else {
    int32_t divisor = 30;
    if ((ownBase < 6000 && ownIncrement == 0) || ownTime < (2.0 / 3.0) * ownBase) {
      const int64_t lead = int64_t(opponentTime) - int64_t(ownTime);
      if (lead > 0.2 * opponentTime)
        divisor = 50;
      else if (lead > 0.1 * opponentTime)
        divisor = 40;
      else if (lead > 0.05 * opponentTime)
        divisor = 35;
    }
    const int64_t ahead = int64_t(ownTime) - int64_t(opponentTime);
    if (ahead > 0.2 * ownTime)
      divisor -= 15;
    else if (ahead > 0.1 * ownTime)
      divisor -= 10;
    else if (ahead > 0.05 * ownTime)
      divisor -= 5;
    if (ownTime <= 6000 && ownIncrement < 300) divisor += 30;

    t = static_cast<float>(ownTime) / static_cast<float>(divisor);
    if (ownIncrement != 0) {
      if (ownTime - t - ownIncrement > 500)
        t = static_cast<float>(t + ownIncrement);
      else if (ownTime - t - (2.0 / 3.0) * ownIncrement > 100)
        t = static_cast<float>(t + (2.0 / 3.0) * ownIncrement);
    }
  }

  uint32_t budgetNow = t >= 4294967295.0f ? UINT32_MAX : static_cast<uint32_t>(t);
  // A running clock never gets a budget of 0, which would mean a search without a time limit.
  if (budgetNow == 0 && (ownTime != 0 || ownIncrement != 0)) budgetNow = 1;
  return budgetNow;
}

bool TimeControl::extendTime() {
  if (movesPerPeriod != 0) {
    uint64_t need = (uint64_t(movesToGo) + 1) * budget;
    if (need < 1000) need = 1000;
    if (ownTime < need) return false;
  } else {
    uint64_t need = 2 * uint64_t(budget);
    if (need < 6000) need = 6000;
    if (ownIncrement != 0) {
      if (uint64_t(ownTime) + ownIncrement < need) return false;
    } else if (ownTime < need) {
      return false;
    }
  }
  const uint64_t doubled = 2 * uint64_t(budget);
  budget = doubled > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(doubled);
  return true;
}

void startClock(uint32_t& field) { field = currentTime(); }
