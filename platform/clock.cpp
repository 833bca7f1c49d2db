#include "platform/clock.h"

#include <time.h>

uint32_t currentTime() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  uint64_t milliseconds = uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000;
  return centisecondsFromMilliseconds(milliseconds);
}
