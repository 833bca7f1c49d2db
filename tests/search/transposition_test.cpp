// The transposition table on its own: sizes and log lines, packing, mate scores, replacement,
// ageing, probe results and the null-move veto, fill.
#include "search/transposition.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/engine.h"
#include "engine/settings.h"
#include "search/searcher.h"
#include "tests/support/allocation_failure.h"
#include "tests/support/captured_log.h"

namespace {

constexpr uint64_t KeyA = 0x123456789ABCDEF1ull;
constexpr uint64_t KeyB = 0x0FEDCBA987654321ull;
constexpr Move MoveA = makeMoveWord(52, 36, WhitePawn);    // e2e4
constexpr Move MoveB = makeMoveWord(62, 45, WhiteKnight);  // g1f3

// Mate at ply p, seen from the root.
constexpr int32_t mateIn(int32_t p) { return 32767 - p; }

class TranspositionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings.hashMB = 1;
    table.allocate();
    table.age = 1;
    searchStats.clear();
  }

  // Probe with a generous beta and no veto expected; returns the result.
  int32_t probeAt(uint64_t key, int32_t ply, int32_t depth, int32_t& score, Move& move) {
    bool threat = false;
    bool allowNull = true;
    score = -99999;
    return table.probe(key, ply, 32767, depth, move, score, threat, allowNull);
  }

  TranspositionTable table;
};

TEST(TranspositionSizes, BucketCountsAndLogLines) {
  struct Case {
    uint32_t hashMB;
    uint32_t buckets;
    const char* logLine;
  };
  const Case cases[] = {
      {1, 32768, "## Allocated 65536 hash entries = 1048576 bytes\n"},
      {2, 65536, "## Allocated 131072 hash entries = 2097152 bytes\n"},
      {3, 65536, "## Allocated 131072 hash entries = 2097152 bytes\n"},  // rounded down
  };
  for (const Case& c : cases) {
    CapturedLog log;
    settings.hashMB = c.hashMB;
    TranspositionTable table;
    table.allocate();
    EXPECT_EQ(table.bucketCount, c.buckets) << c.hashMB;
    EXPECT_EQ(log.textSinceStart(), c.logLine) << c.hashMB;
    // No bucket spans two cache lines; from one huge page on the table starts on one.
    const uintptr_t start = reinterpret_cast<uintptr_t>(table.entries);
    EXPECT_EQ(start % (c.hashMB >= 2 ? HugePageBytes : CacheLineBytes), 0u) << c.hashMB;
  }
  settings.hashMB = 1;
}

TEST(TranspositionSizes, SizesComputedIn64BitsAndCappedFrom4096) {
  // 4095 MB is the cap: 2^26 buckets (2 GB, whose byte count still fits the log line's %u).
  struct Case {
    uint32_t hashMB;
    uint32_t buckets;
  };
  const Case cases[] = {
      {0, 1},           {1, 32768},
      {1024, 1u << 25}, {2047, 1u << 25},
      {2048, 1u << 26}, {4095, 1u << 26},
      {4096, 1u << 26}, {4097, 1u << 26},
      {8192, 1u << 26}, {0xFFFFFFFFu, 1u << 26},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TranspositionTable::bucketCountFor(c.hashMB), c.buckets) << c.hashMB;
  }
}

TEST(TranspositionSizes, AllocateEmptiesAndKeepsAge) {
  settings.hashMB = 1;
  TranspositionTable table;
  table.allocate();
  table.age = 5;
  table.store(KeyA, 1, 10, Exact, MoveA, false, 32);
  table.store(KeyA, 1, 10, Exact, MoveA, false, 16);
  EXPECT_EQ(table.filledSlots, 1u);
  EXPECT_EQ(table.ageCount[4], 1u);
  table.allocate();
  EXPECT_EQ(table.age, 5);
  EXPECT_EQ(table.filledSlots, 0u);
  EXPECT_EQ(table.ageCount[4], 0u);
  EXPECT_EQ(table.bucketFor(KeyA).depthKey, 0u);
  EXPECT_EQ(table.bucketFor(KeyA).alwaysKey, 0u);
}

TEST(TranspositionInfo, PackedFields) {
  const uint32_t info = ttinfo::pack(-1234, 1023, 7, 1, Exact);
  EXPECT_EQ(ttinfo::score(info), -1234);
  EXPECT_EQ(ttinfo::depth(info), 1023);
  EXPECT_EQ(ttinfo::age(info), 7u);
  EXPECT_EQ(ttinfo::mateThreat(info), 1u);
  EXPECT_EQ(ttinfo::bound(info), 3u);
  // bound bits 0-1, threat bit 2, age 3-5, depth 6-15, score 16-31
  EXPECT_EQ(ttinfo::pack(1, 2, 3, 1, UpperBound), (1u << 16) | (2u << 6) | (3u << 3) | 4u | 1u);
}

TEST_F(TranspositionTest, NextAgeRunsOneToSevenAndWraps) {
  table.age = 0;
  const int expected[] = {1, 2, 3, 4, 5, 6, 7, 1, 2};
  for (int e : expected) {
    table.nextAge();
    EXPECT_EQ(table.age, e);
  }
}

TEST_F(TranspositionTest, ClearEmptiesAndKeepsAge) {
  table.age = 3;
  table.store(KeyA, 1, 10, Exact, MoveA, false, 32);
  table.store(KeyA, 1, 10, Exact, MoveA, false, 16);
  table.clear();
  EXPECT_EQ(table.age, 3);
  EXPECT_EQ(table.filledSlots, 0u);
  EXPECT_EQ(table.ageCount[2], 0u);
  int32_t score;
  Move move;
  EXPECT_EQ(probeAt(KeyA, 1, 0, score, move), 0);
}

TEST_F(TranspositionTest, MissAndFull64BitKeyCompare) {
  int32_t score;
  Move move = 77;
  EXPECT_EQ(probeAt(KeyA, 1, 16, score, move), 0);
  EXPECT_EQ(move, 0u);
  table.store(KeyA, 1, 10, Exact, MoveA, false, 32);
  // Same bucket (same low 32 bits), other key.
  const uint64_t sameBucket = KeyA ^ 0xFFFF000000000000ull;
  EXPECT_EQ(probeAt(sameBucket, 1, 16, score, move), 0);
  EXPECT_EQ(probeAt(KeyA, 1, 16, score, move), 3);
  EXPECT_EQ(score, 10);
  EXPECT_EQ(move, MoveA);
  EXPECT_EQ(searchStats.ttProbes, 3u);
  EXPECT_EQ(searchStats.ttHits, 1u);
  EXPECT_EQ(searchStats.ttStores, 1u);
}

TEST_F(TranspositionTest, MateScoresAreKeptRelativeToTheNode) {
  // Mate found at root ply p, stored at ply n, probed at ply m: the same distance from the node,
  // so a win comes back larger by n - m and a loss smaller by n - m.
  struct Case {
    int32_t p, n, m;
  };
  const Case cases[] = {{10, 4, 2}, {10, 4, 4}, {10, 4, 9}, {30, 1, 1}, {7, 7, 3}, {400, 3, 20}};
  for (const Case& c : cases) {
    for (int sign : {1, -1}) {
      const int32_t found = sign * mateIn(c.p);
      const int32_t expected = sign * mateIn(c.p - c.n + c.m);
      table.store(KeyA, c.n, found, Exact, MoveA, false, 32);
      int32_t score;
      Move move;
      ASSERT_EQ(probeAt(KeyA, c.m, 32, score, move), 3);
      EXPECT_EQ(score, expected) << "p " << c.p << " n " << c.n << " m " << c.m << " sign " << sign;
    }
  }
}

TEST_F(TranspositionTest, OrdinaryScoresAreNotCorrected) {
  for (int32_t s : {0, 1, -1, 250, -250, 32267, -32267}) {
    table.store(KeyA, 12, s, LowerBound, MoveA, false, 32);
    int32_t score;
    Move move;
    ASSERT_EQ(probeAt(KeyA, 3, 32, score, move), 2);
    EXPECT_EQ(score, s);
  }
  // Just beyond the bound the correction applies.
  table.store(KeyA, 12, 32268, LowerBound, MoveA, false, 32);
  EXPECT_EQ(ttinfo::score(table.bucketFor(KeyA).depthInfo), 32280);
}

TEST_F(TranspositionTest, MateCorrectionSaturatesInsteadOfWrapping) {
  struct Case {
    int32_t score;
    int32_t ply;
    int32_t stored;
  };
  const Case cases[] = {
      {mateIn(2), 10, 32767},    // 32765 + 10 would wrap into -32761
      {-mateIn(2), 10, -32767},  // -32765 - 10 would wrap into +32761
      {32767, 1, 32767},        {-32767, 1, -32767}, {mateIn(60), 60, 32767},  // exactly at the top
      {mateIn(60), 59, 32766},
  };
  for (const Case& c : cases) {
    table.store(KeyA, c.ply, c.score, Exact, MoveA, false, 32);
    const int32_t stored = ttinfo::score(table.bucketFor(KeyA).depthInfo);
    EXPECT_EQ(stored, c.stored) << c.score << " at ply " << c.ply;
    // Still a mate for the same side when probed back.
    int32_t score;
    Move move;
    ASSERT_EQ(probeAt(KeyA, c.ply, 32, score, move), 3);
    EXPECT_GT(score * (c.score > 0 ? 1 : -1), 32267);
  }
}

TEST_F(TranspositionTest, DepthBeyond1023IsCappedBeforePacking) {
  table.store(KeyA, 1, -77, UpperBound, MoveA, true, 5000);
  const uint32_t info = table.bucketFor(KeyA).depthInfo;
  EXPECT_EQ(ttinfo::depth(info), 1023);
  EXPECT_EQ(ttinfo::score(info), -77);  // the score bits are untouched
  EXPECT_EQ(ttinfo::age(info), 1u);
  EXPECT_EQ(ttinfo::mateThreat(info), 1u);
  EXPECT_EQ(ttinfo::bound(info), 1u);
  int32_t score;
  Move move;
  EXPECT_EQ(probeAt(KeyA, 1, 1023, score, move), 1);
  EXPECT_EQ(score, -77);
  EXPECT_EQ(probeAt(KeyA, 1, 1024, score, move), 4);
  // A capped store of the same key replaces it (equal depth after the cap).
  table.store(KeyA, 1, 55, LowerBound, MoveB, false, 1024);
  EXPECT_EQ(table.bucketFor(KeyA).depthMove, MoveB);
  EXPECT_EQ(table.bucketFor(KeyA).alwaysKey, 0u);
}

TEST_F(TranspositionTest, DeeperCurrentSlotSurvivesShallowerStore) {
  table.store(KeyA, 1, 40, Exact, MoveA, false, 64);
  table.store(KeyA, 1, -15, UpperBound, MoveB, true, 32);
  const HashEntry& bucket = table.bucketFor(KeyA);
  EXPECT_EQ(bucket.depthKey, KeyA);
  EXPECT_EQ(bucket.depthMove, MoveA);
  EXPECT_EQ(ttinfo::depth(bucket.depthInfo), 64);
  EXPECT_EQ(bucket.alwaysKey, KeyA);
  EXPECT_EQ(bucket.alwaysMove, MoveB);
  EXPECT_EQ(ttinfo::age(bucket.alwaysInfo), 0u);  // always 0 in the always-replace slot
  EXPECT_EQ(ttinfo::depth(bucket.alwaysInfo), 32);
  EXPECT_EQ(ttinfo::mateThreat(bucket.alwaysInfo), 1u);
  EXPECT_EQ(table.filledSlots, 1u);
  EXPECT_EQ(table.ageCount[0], 1u);
  // The probe still answers from the deeper slot.
  int32_t score;
  Move move;
  EXPECT_EQ(probeAt(KeyA, 1, 32, score, move), 3);
  EXPECT_EQ(score, 40);
  EXPECT_EQ(move, MoveA);
  // Writing the always-replace slot again does not count it twice.
  table.store(KeyA ^ (1ull << 50), 1, 1, Exact, MoveB, false, 16);  // same bucket, other key
  EXPECT_EQ(table.filledSlots, 1u);
}

TEST_F(TranspositionTest, EqualDepthReplaces) {
  table.store(KeyA, 1, 40, Exact, MoveA, false, 64);
  table.store(KeyA, 1, 90, LowerBound, MoveB, false, 64);
  const HashEntry& bucket = table.bucketFor(KeyA);
  EXPECT_EQ(bucket.depthMove, MoveB);
  EXPECT_EQ(bucket.alwaysKey, 0u);
  EXPECT_EQ(table.ageCount[0], 1u);  // the same slot, the same age: counted once
  int32_t score;
  Move move;
  EXPECT_EQ(probeAt(KeyA, 1, 64, score, move), 2);
  EXPECT_EQ(score, 90);
  // A deeper store replaces too; the old contents are not moved to the other slot.
  table.store(KeyA, 1, 7, Exact, MoveA, false, 80);
  EXPECT_EQ(bucket.depthMove, MoveA);
  EXPECT_EQ(bucket.alwaysKey, 0u);
}

TEST_F(TranspositionTest, OlderAgeIgnoredByProbeAndReplacedByStore) {
  table.store(KeyA, 1, 40, Exact, MoveA, false, 200);  // deep, age 1
  EXPECT_EQ(table.ageCount[0], 1u);
  table.nextAge();  // age 2
  int32_t score;
  Move move;
  EXPECT_EQ(probeAt(KeyA, 1, 16, score, move), 0);  // older depth-preferred slot ignored
  EXPECT_EQ(move, 0u);

  // An always-replace slot is taken at any age.
  table.age = 1;
  table.store(KeyB, 1, 5, UpperBound, MoveB, false, 16);  // depth slot of KeyB's bucket
  table.store(KeyB, 1, 6, LowerBound, MoveA, false, 8);   // shallower: always slot
  table.age = 2;
  EXPECT_EQ(probeAt(KeyB, 1, 8, score, move), 2);
  EXPECT_EQ(score, 6);
  EXPECT_EQ(move, MoveA);

  // A store at the new age replaces the older slot whatever its depth.
  table.store(KeyA, 1, -3, UpperBound, MoveB, false, 16);
  const HashEntry& bucket = table.bucketFor(KeyA);
  EXPECT_EQ(bucket.depthMove, MoveB);
  EXPECT_EQ(ttinfo::depth(bucket.depthInfo), 16);
  EXPECT_EQ(ttinfo::age(bucket.depthInfo), 2u);
  EXPECT_EQ(bucket.alwaysKey, 0u);
  EXPECT_EQ(table.ageCount[0], 1u);  // KeyB's slot is still of age 1
  EXPECT_EQ(table.ageCount[1], 1u);
  EXPECT_EQ(probeAt(KeyA, 1, 16, score, move), 1);
  EXPECT_EQ(score, -3);
}

TEST_F(TranspositionTest, AgeCountsFollowTheDepthSlots) {
  // Eight buckets written at age 1, three of them rewritten at age 2, then one at age 3.
  for (uint64_t i = 0; i < 8; ++i) table.store(i + 1, 1, 0, Exact, MoveA, false, 16);
  EXPECT_EQ(table.ageCount[0], 8u);
  table.nextAge();
  for (uint64_t i = 0; i < 3; ++i) table.store(i + 1, 1, 0, Exact, MoveA, false, 16);
  EXPECT_EQ(table.ageCount[0], 5u);
  EXPECT_EQ(table.ageCount[1], 3u);
  table.nextAge();
  table.store(100, 1, 0, Exact, MoveA, false, 16);  // an empty slot
  EXPECT_EQ(table.ageCount[2], 1u);
  uint32_t total = 0;
  for (uint32_t c : table.ageCount) total += c;
  EXPECT_EQ(total, 9u);
}

TEST_F(TranspositionTest, ShallowSlotGivesResult4WithMoveThreatAndVeto) {
  table.store(KeyA, 1, 50, UpperBound, MoveA, true, 64);
  struct Case {
    int32_t beta, depth;
    int32_t result;
    bool allowNull;
  };
  const Case cases[] = {
      {100, 96, 4, false},   // 64 >= 96 - 48 and 50 < 100: veto
      {100, 112, 4, false},  // 64 >= 64: veto
      {100, 113, 4, true},   // 64 < 65: no veto
      {50, 96, 4, true},     // 50 is not below beta
      {100, 64, 1, false},   // deep enough: the bound and the score, and the veto too
      {51, 16, 1, false},
  };
  for (const Case& c : cases) {
    Move move = 0;
    int32_t score = -99999;
    bool threat = false;
    bool allowNull = true;
    const int32_t result = table.probe(KeyA, 1, c.beta, c.depth, move, score, threat, allowNull);
    EXPECT_EQ(result, c.result) << c.beta << " " << c.depth;
    EXPECT_EQ(move, MoveA);
    EXPECT_TRUE(threat);
    EXPECT_EQ(allowNull, c.allowNull) << c.beta << " " << c.depth;
    EXPECT_EQ(score, c.result == 4 ? -99999 : 50);
  }
  // The probe never switches the null move on.
  Move move;
  int32_t score;
  bool threat;
  bool allowNull = false;
  table.probe(KeyA, 1, -500, 16, move, score, threat, allowNull);
  EXPECT_FALSE(allowNull);
  // A lower bound never vetoes.
  table.store(KeyB, 1, -50, LowerBound, MoveB, false, 64);
  allowNull = true;
  EXPECT_EQ(table.probe(KeyB, 1, 100, 96, move, score, threat, allowNull), 4);
  EXPECT_TRUE(allowNull);
  EXPECT_FALSE(threat);
  EXPECT_EQ(move, MoveB);
}

TEST_F(TranspositionTest, HashFullZeroWhenEmptyAndBelow1000WhenFull) {
  EXPECT_EQ(table.hashFull(), 0u);
  const uint32_t buckets = table.bucketCount;
  // Half the depth-preferred slots: 16384 * 1000 / 32769 = 499.98 -> 499, halved: 249.
  for (uint32_t i = 0; i < buckets / 2; ++i) table.store(i + 1, 1, 0, Exact, MoveA, false, 64);
  EXPECT_EQ(table.hashFull(), 249u);
  // Every slot of both kinds.
  for (uint32_t i = 0; i < buckets; ++i) {
    const uint64_t key = (uint64_t(1) << 40) | i;
    table.store(key, 1, 0, Exact, MoveA, false, 64);
    table.store(key, 1, 0, Exact, MoveA, false, 16);
  }
  EXPECT_EQ(table.filledSlots, buckets);
  EXPECT_EQ(table.ageCount[0], buckets);
  EXPECT_EQ(table.hashFull(), 999u);
  // Slots of an older age no longer count.
  table.nextAge();
  EXPECT_EQ(table.hashFull(), 499u);
}

}  // namespace

TEST(TranspositionAllocation, FailureNotesItsLineAndExitsWithCode1) {
  expectAllocationFailureExit([] { settings.hashMB = 1024; }, [] { transpositionTable.allocate(); },
                              "## Problem creating main hash table!\n",
                              "Problem creating main hash table! (1024 MB)\n");
}
