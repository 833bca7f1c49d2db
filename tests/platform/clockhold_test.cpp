// The test hold on the centisecond clock: a held reading stands still and wraps like the tick;
// released, the clock follows the monotonic tick again.
#include <gtest/gtest.h>
#include <time.h>

#include "platform/clock.h"

namespace {

TEST(ClockHold, HeldReadingStandsStillUntilReleased) {
  {
    ClockHold hold(0xFFFFFFA0u + 250u);  // past the wrap of the 32-bit count
    EXPECT_EQ(currentTime(), 154u);
    EXPECT_EQ(elapsedTime(0xFFFFFFA0u), 250u);
    timespec pause{0, 30 * 1000 * 1000};
    nanosleep(&pause, nullptr);
    EXPECT_EQ(currentTime(), 154u);
    holdClock(7);  // a new reading replaces the old one
    EXPECT_EQ(currentTime(), 7u);
  }
  // Released: two readings of the tick a pause apart differ.
  const uint32_t start = currentTime();
  timespec pause{0, 50 * 1000 * 1000};
  nanosleep(&pause, nullptr);
  const uint32_t elapsed = elapsedTime(start);
  EXPECT_GE(elapsed, 4u);
  EXPECT_LT(elapsed, 1000u);
}

}  // namespace
