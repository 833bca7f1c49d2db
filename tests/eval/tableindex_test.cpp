// The division-free index of the evaluation cache and the pawn hash: RemainderBy must give
// exactly x % divisor, for every table size the settings can give and for any key.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "eval/tablesize.h"

namespace {

// Keys where a remainder turns over: around 0, the divisor and its multiples, the top of the
// 32-bit range and the last multiple of the divisor below it.
std::vector<uint32_t> edgeKeys(uint32_t divisor) {
  std::vector<uint32_t> keys = {0u,          1u,          2u,          0x7FFFFFFFu,
                                0x80000000u, 0x80000001u, 0xFFFFFFFEu, 0xFFFFFFFFu};
  const uint64_t top = 0xFFFFFFFFull;
  for (uint64_t multiple : {uint64_t(1), uint64_t(2), uint64_t(3), top / divisor}) {
    const uint64_t at = multiple * divisor;
    for (uint64_t key : {at - 1, at, at + 1})
      if (key <= top) keys.push_back(static_cast<uint32_t>(key));
  }
  return keys;
}

void expectExact(uint32_t divisor, std::mt19937& random, int randomKeys) {
  const RemainderBy remainder(divisor);
  ASSERT_EQ(remainder.divisor(), divisor);
  for (uint32_t key : edgeKeys(divisor))
    ASSERT_EQ(remainder.of(key), key % divisor) << key << " % " << divisor;
  for (int i = 0; i < randomKeys; ++i) {
    const uint32_t key = static_cast<uint32_t>(random());
    ASSERT_EQ(remainder.of(key), key % divisor) << key << " % " << divisor;
  }
}

// Every table holds a power of two of entries, from 2 to 2^31, and is indexed MOD count - 1.
TEST(TableIndex, EveryTableSizeGivesTheRemainder) {
  std::mt19937 random(20261227);
  for (int bits = 1; bits <= 31; ++bits) expectExact((uint32_t(1) << bits) - 1, random, 100000);
}

// The sizes the settings produce are among those counts.
TEST(TableIndex, SettingsGiveOnlyTestedCounts) {
  for (uint32_t megabytes = 0; megabytes < 4096; ++megabytes) {
    for (uint32_t entryBytes : {16u, 72u}) {
      const uint32_t count = tableEntryCount(megabytes, entryBytes);
      ASSERT_GE(count, 2u);
      ASSERT_EQ(count & (count - 1), 0u) << megabytes << " MB";
    }
  }
}

// The method is not tied to those divisors: any 32-bit divisor gives the remainder.
TEST(TableIndex, AnyDivisorGivesTheRemainder) {
  std::mt19937 random(4096);
  for (uint32_t divisor : {1u, 2u, 3u, 7u, 10u, 641u, 65536u, 0x7FFFFFFFu, 0xFFFFFFFFu})
    expectExact(divisor, random, 10000);
  for (int i = 0; i < 2000; ++i) {
    // Divisors of every length, down to 1.
    const uint32_t divisor = (static_cast<uint32_t>(random()) >> (i % 32)) | 1u;
    expectExact(divisor, random, 200);
  }
}

// An index taken before any table is sized is 0, never out of a one-entry range.
TEST(TableIndex, DefaultDivisorIsOne) {
  const RemainderBy none;
  EXPECT_EQ(none.divisor(), 1u);
  EXPECT_EQ(none.of(0xFFFFFFFFu), 0u);
  EXPECT_EQ(none.of(12345u), 0u);
}

}  // namespace
