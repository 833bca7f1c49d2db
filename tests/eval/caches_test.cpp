// The evaluation cache and the pawn hash: sizes and log lines, the index rule, hits, clearing,
// and the exit on a failed allocation.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "eval/evalcache.h"
#include "eval/pawnhash.h"
#include "search/searcher.h"
#include "tests/support/allocation_failure.h"
#include "tests/support/captured_log.h"
#include "tests/support/temp_dir.h"

namespace {

// Writes an entry the way evaluatePawns leaves it: the key, and the start row in the off-board
// place that marks a written entry.
PawnHashEntry* writePawnEntry(PawnHashEntry* entry, uint64_t key) {
  entry->pawnKey = key;
  entry->whiteRearmostRow[0] = 1;
  return entry;
}

// The holders start empty; only allocate gives them an array.
TEST(CacheHolders, EmptyBeforeTheFirstAllocate) {
  EXPECT_EQ(evalCache.entries, nullptr);
  EXPECT_EQ(evalCache.count, 0u);
  EXPECT_EQ(pawnHash.entries, nullptr);
  EXPECT_EQ(pawnHash.count, 0u);
  EXPECT_EQ(sizeof(EvalCacheEntry), 16u);
  EXPECT_EQ(sizeof(PawnHashEntry), 72u);
}

// An engine whose log is an open temporary file, so the tables' notes can be read back.
class Caches : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = settings;
    capture = std::make_unique<CapturedLog>();
    ASSERT_TRUE(capture->ok());
    searchStats.clear();
  }
  void TearDown() override {
    capture.reset();
    settings = saved;
    // Leave small tables behind for the next test.
    evalCache.release();
    pawnHash.release();
    searchStats.clear();
  }
  // What the log received since the last call.
  std::string takeLog() { return capture->takeNewText(); }
  Settings saved;
  std::unique_ptr<CapturedLog> capture;  // the engine object and its log
};

TEST_F(Caches, EntryCountsAndLogLines) {
  struct Case {
    uint32_t megabytes;
    uint32_t evalEntries;
    const char* evalLine;
    uint32_t pawnEntries;
    const char* pawnLine;
  } cases[] = {
      {1, 65536, "## Allocated 65536 ehash entries = 1048576 bytes\n", 8192,
       "## Allocated 8192 phash entries = 589824 bytes\n"},
      {3, 131072, "## Allocated 131072 ehash entries = 2097152 bytes\n", 32768,
       "## Allocated 32768 phash entries = 2359296 bytes\n"},
#ifndef BRENVO_SANITIZED
      {64, 4194304, "## Allocated 4194304 ehash entries = 67108864 bytes\n", 524288,
       "## Allocated 524288 phash entries = 37748736 bytes\n"},
#endif
  };
  for (const Case& c : cases) {
    settings.evalHashMB = c.megabytes;
    settings.pawnHashMB = c.megabytes;
    evalCache.allocate();
    EXPECT_EQ(evalCache.count, c.evalEntries) << c.megabytes << " MB";
    EXPECT_EQ(takeLog(), c.evalLine);
    pawnHash.allocate();
    EXPECT_EQ(pawnHash.count, c.pawnEntries) << c.megabytes << " MB";
    EXPECT_EQ(takeLog(), c.pawnLine);
  }
}

#ifndef BRENVO_SANITIZED
TEST_F(Caches, LargestEvaluationCacheOfTheOptions) {
  settings.evalHashMB = 512;
  evalCache.allocate();
  EXPECT_EQ(evalCache.count, 33554432u);
  EXPECT_EQ(takeLog(), "## Allocated 33554432 ehash entries = 536870912 bytes\n");
  EXPECT_EQ(evalCache.entries[33554431].key, 0u);
}
#endif

TEST_F(Caches, NeverASingleEntry) {
  // No setting stores 0, but a table of one entry would make the index divisor 0.
  settings.evalHashMB = 0;
  settings.pawnHashMB = 0;
  evalCache.allocate();
  pawnHash.allocate();
  EXPECT_EQ(evalCache.count, 2u);
  EXPECT_EQ(pawnHash.count, 2u);
  evalCache.store(0x123456789ull, 7);
  int32_t score = 0;
  EXPECT_TRUE(evalCache.probe(0x123456789ull, score));
  EXPECT_EQ(score, 7);
  EXPECT_EQ(evalCache.entries[1].key, 0u);  // the last entry is never addressed
}

TEST_F(Caches, AllocateEmptiesTheTable) {
  settings.evalHashMB = 1;
  settings.pawnHashMB = 1;
  evalCache.allocate();
  pawnHash.allocate();
  evalCache.store(42, 5);
  bool hit = true;
  writePawnEntry(pawnHash.probe(42, hit), 42);
  evalCache.allocate();
  pawnHash.allocate();
  int32_t score;
  EXPECT_FALSE(evalCache.probe(42, score));
  pawnHash.probe(42, hit);
  EXPECT_FALSE(hit);
}

TEST_F(Caches, IndexIsTheLowWordModCountMinusOne) {
  settings.evalHashMB = 1;
  settings.pawnHashMB = 1;
  evalCache.allocate();
  pawnHash.allocate();
  const uint32_t e = evalCache.count - 1;  // 65535
  const uint32_t p = pawnHash.count - 1;   // 8191
  const struct {
    uint64_t key;
    uint32_t evalIndex, pawnIndex;
  } cases[] = {
      {0, 0, 0},
      {1, 1, 1},
      {65535, 0, 65535 % 8191},
      {65536, 1, 65536 % 8191},
      {8191, 8191, 0},
      {0xFFFFFFFFull, uint32_t(0xFFFFFFFFull % 65535), uint32_t(0xFFFFFFFFull % 8191)},
      {0xABCDEF0000000005ull, 5, 5},  // the high word plays no part
      {uint64_t(65535) * 1000, 0, uint32_t((uint64_t(65535) * 1000) % 8191)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(&evalCache.entryFor(c.key) - evalCache.entries, c.evalIndex) << c.key;
    EXPECT_EQ(&pawnHash.entryFor(c.key) - pawnHash.entries, c.pawnIndex) << c.key;
  }
  EXPECT_EQ(e, 65535u);
  EXPECT_EQ(p, 8191u);

  // Two keys whose low words differ by a multiple of count - 1 share an entry.
  evalCache.store(100, 11);
  evalCache.store(100 + 3 * uint64_t(e), 22);
  int32_t score = 0;
  EXPECT_FALSE(evalCache.probe(100, score));
  EXPECT_TRUE(evalCache.probe(100 + 3 * uint64_t(e), score));
  EXPECT_EQ(score, 22);

  // Whatever is stored, the last entry of each array stays untouched.
  for (uint64_t low = 0; low < 3 * uint64_t(evalCache.count); low += 7) {
    evalCache.store(low | 0x5500000000000000ull, 1);
    bool hit;
    writePawnEntry(pawnHash.probe(low | 0x5500000000000000ull, hit), low | 0x5500000000000000ull);
  }
  EXPECT_EQ(evalCache.entries[evalCache.count - 1].key, 0u);
  EXPECT_EQ(evalCache.entries[evalCache.count - 1].score, 0);
  EXPECT_EQ(pawnHash.entries[pawnHash.count - 1].pawnKey, 0u);
}

// Both arrays start on a cache line, so no 16-byte evaluation entry spans two lines.
TEST_F(Caches, ArraysStartOnACacheLine) {
  for (uint32_t megabytes : {1u, 3u}) {
    settings.evalHashMB = megabytes;
    settings.pawnHashMB = megabytes;
    evalCache.allocate();
    pawnHash.allocate();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(evalCache.entries) % 64, 0u) << megabytes << " MB";
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pawnHash.entries) % 64, 0u) << megabytes << " MB";
  }
}

TEST_F(Caches, HitOnlyOnTheFull64BitKey) {
  settings.evalHashMB = 1;
  settings.pawnHashMB = 1;
  evalCache.allocate();
  pawnHash.allocate();
  const uint64_t key = 0x0123456789ABCDEFull;
  const uint64_t sameLowWord = key ^ 0x0000010000000000ull;
  int32_t score = 0;

  evalCache.store(key, -321);
  EXPECT_TRUE(evalCache.probe(key, score));
  EXPECT_EQ(score, -321);
  EXPECT_FALSE(evalCache.probe(sameLowWord, score));
  evalCache.store(sameLowWord, 99);  // the new result overwrites the entry
  EXPECT_FALSE(evalCache.probe(key, score));
  EXPECT_TRUE(evalCache.probe(sameLowWord, score));
  EXPECT_EQ(score, 99);
  EXPECT_EQ(searchStats.evalCacheStores, 2u);
  EXPECT_EQ(searchStats.evalCacheProbes, 4u);
  EXPECT_EQ(searchStats.evalCacheHits, 2u);

  bool hit = true;
  PawnHashEntry* entry = pawnHash.probe(key, hit);
  EXPECT_FALSE(hit);
  writePawnEntry(entry, key);  // what evaluatePawns does on a miss
  entry->score = 25;
  PawnHashEntry* again = pawnHash.probe(key, hit);
  EXPECT_TRUE(hit);
  EXPECT_EQ(again, entry);
  EXPECT_EQ(again->score, 25);
  EXPECT_EQ(pawnHash.probe(sameLowWord, hit), entry);  // same entry, other key: a miss
  EXPECT_FALSE(hit);
  EXPECT_EQ(searchStats.pawnHashProbes, 3u);
  EXPECT_EQ(searchStats.pawnHashHits, 1u);
  EXPECT_EQ(searchStats.pawnHashStores, 0u);  // counted by evaluatePawns, not by the probe

  // The pawnless key 0 never hits an entry that was never written.
  pawnHash.probe(0, hit);
  EXPECT_FALSE(hit);
}

TEST_F(Caches, ClearEmptiesTheEvaluationCacheAndKeepsThePawnHash) {
  settings.evalHashMB = 1;
  settings.pawnHashMB = 1;
  evalCache.allocate();
  pawnHash.allocate();
  bool hit;
  for (uint64_t key = 1; key < 5000; key += 3) {
    evalCache.store(key * 0x9E3779B97F4A7C15ull, 10);
    writePawnEntry(pawnHash.probe(key, hit), key);
  }
  evalCache.clear();
  int32_t score;
  for (uint32_t i = 0; i < evalCache.count; ++i) {
    ASSERT_EQ(evalCache.entries[i].key, 0u);
    ASSERT_EQ(evalCache.entries[i].score, 0);
  }
  EXPECT_FALSE(evalCache.probe(4 * 0x9E3779B97F4A7C15ull, score));
  pawnHash.probe(4, hit);
  EXPECT_TRUE(hit);
  // Only the allocation lines: clear writes no note.
  EXPECT_EQ(takeLog(),
            "## Allocated 65536 ehash entries = 1048576 bytes\n"
            "## Allocated 8192 phash entries = 589824 bytes\n");
}

// A table that cannot be allocated notes its line in the log and ends the engine with code 1.
TEST(CacheAllocation, EvaluationCacheFailureExitsWithCode1) {
  expectAllocationFailureExit([] { settings.evalHashMB = 1024; }, [] { evalCache.allocate(); },
                              "## Problem creating evaluation hash table!\n",
                              "Problem creating evaluation hash table! (1024 MB)\n");
}

TEST(CacheAllocation, PawnHashFailureExitsWithCode1) {
  expectAllocationFailureExit([] { settings.pawnHashMB = 1024; }, [] { pawnHash.allocate(); },
                              "## Problem creating pawn hash table!\n",
                              "Problem creating pawn hash table! (576 MB)\n");
}

}  // namespace
