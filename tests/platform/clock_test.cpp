// The centisecond clock.
#include <gtest/gtest.h>
#include <time.h>

#include "platform/clock.h"

namespace {

TEST(Clock, DifferencesStayRightAcrossTheWrap) {
  struct Case {
    uint32_t later, earlier, difference;
  };
  const Case cases[] = {
      {150, 100, 50},      {5, 0xFFFFFFFBu, 10},  // the counter wrapped between the two readings
      {0, 0xFFFFFFFFu, 1}, {0x7FFFFFFFu, 0, 0x7FFFFFFFu}, {100, 100, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(timeDifference(c.later, c.earlier), c.difference);
}

TEST(Clock, MillisecondsBecomeCentisecondsTruncatedTo32Bits) {
  EXPECT_EQ(centisecondsFromMilliseconds(0), 0u);
  EXPECT_EQ(centisecondsFromMilliseconds(19), 1u);
  EXPECT_EQ(centisecondsFromMilliseconds(12345), 1234u);
  // 2^32 centiseconds later the counter reads the same.
  EXPECT_EQ(centisecondsFromMilliseconds(42950u + (uint64_t(1) << 32) * 10), 4295u);
}

TEST(Clock, TicksInCentiseconds) {
  uint32_t start = currentTime();
  timespec pause{0, 120 * 1000 * 1000};  // 120 ms
  nanosleep(&pause, nullptr);
  uint32_t elapsed = elapsedTime(start);
  EXPECT_GE(elapsed, 11u);
  EXPECT_LT(elapsed, 200u);  // generous for loaded machines
}

}  // namespace
