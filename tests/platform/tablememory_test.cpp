// Memory of the hash tables: blocks start on a cache line, huge-page blocks on a 2 MB boundary,
// the whole size asked for can be written, and a released block goes back to the system, also
// when the three tables are resized over and over.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/settings.h"
#include "eval/evalcache.h"
#include "eval/pawnhash.h"
#include "platform/residentmemory.h"
#include "platform/tablememory.h"
#include "search/transposition.h"

namespace {

// Allocates, checks the start against the alignment, writes every byte asked for, releases.
void expectBlock(size_t bytes, bool hugePages, size_t alignment) {
  void* block = allocateTableMemory(bytes, hugePages);
  ASSERT_NE(block, nullptr) << bytes;
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u) << bytes;
  std::memset(block, 0x5A, bytes);
  releaseTableMemory(block, bytes);
}

TEST(TableMemory, BlocksStartOnACacheLine) {
  for (size_t bytes : {size_t(1), size_t(72), size_t(589824), size_t(1048576), size_t(2359296)})
    expectBlock(bytes, false, CacheLineBytes);
}

TEST(TableMemory, HugePageBlocksStartOnAHugePage) {
  // 3 MB is no multiple of the huge page: the caller sees its 3 MB.
  for (size_t bytes : {HugePageBytes, size_t(3) << 20, size_t(16) << 20})
    expectBlock(bytes, true, HugePageBytes);
}

TEST(TableMemory, SmallTablesKeepSmallPages) {
  // Below one huge page there is nothing to gain: a cache-line block as without huge pages.
  expectBlock(size_t(1) << 20, true, CacheLineBytes);
}

TEST(TableMemory, ImpossibleSizeIsRefused) {
  EXPECT_EQ(allocateTableMemory(SIZE_MAX - 8, true), nullptr);
  EXPECT_EQ(allocateTableMemory(SIZE_MAX - 8, false), nullptr);
  releaseTableMemory(nullptr, 0);  // no effect
}

// True when no page of [block, block + bytes) is mapped any more.
bool unmapped(const void* block, size_t bytes) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t first = reinterpret_cast<uintptr_t>(block) / page * page;
  unsigned char resident = 0;
  for (uintptr_t at = first; at < reinterpret_cast<uintptr_t>(block) + bytes; at += page) {
    if (mincore(reinterpret_cast<void*>(at), 1, &resident) == 0 || errno != ENOMEM) return false;
  }
  return true;
}

// A new block reads as zeros, also where a written block was just released, and a released
// block leaves the address space whole: every page of the size it had, no more kept.
TEST(TableMemory, NewBlocksAreZeroAndReleasedBlocksAreGivenBack) {
  struct Case {
    size_t bytes;
    bool hugePages;
  };
  for (const Case& c : {Case{589824, false}, Case{size_t(3) << 20, true},
                        Case{size_t(16) << 20, false}, Case{size_t(16) << 20, true}}) {
    for (int round = 0; round < 3; ++round) {
      unsigned char* block = static_cast<unsigned char*>(allocateTableMemory(c.bytes, c.hugePages));
      ASSERT_NE(block, nullptr) << c.bytes;
      size_t nonZero = 0;
      for (size_t i = 0; i < c.bytes; ++i) nonZero += block[i] != 0;
      EXPECT_EQ(nonZero, 0u) << c.bytes << " round " << round;
      std::memset(block, 0xA5, c.bytes);
      releaseTableMemory(block, c.bytes);
      EXPECT_TRUE(unmapped(block, c.bytes)) << c.bytes << " round " << round;
    }
  }
}

// The three tables resized at random from 1 to 31 MB, as the UCI size options do: after every
// allocation the process holds no more than what it held without tables, the tables' own size
// and a small margin (the released tables' memory went back to the system).
TEST(TableMemory, ResizedTablesGiveTheirMemoryBack) {
  transpositionTable.release();
  evalCache.release();
  pawnHash.release();
  ResidentMemory before;
  ASSERT_TRUE(readResidentMemory(before));
  const size_t margin = size_t(8) << 20;

  uint64_t state = 1;
  auto nextSize = [&state] {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<uint32_t>((state >> 33) % 31) + 1;
  };
  size_t worstExcess = 0;
  for (int round = 0; round < 200; ++round) {
    for (int table = 0; table < 3; ++table) {
      if (table == 0) {
        settings.hashMB = nextSize();
        transpositionTable.allocate();
      } else if (table == 1) {
        settings.evalHashMB = nextSize();
        evalCache.allocate();
      } else {
        settings.pawnHashMB = nextSize();
        pawnHash.allocate();
      }
      const size_t tables = size_t(transpositionTable.bucketCount) * sizeof(HashEntry) +
                            size_t(evalCache.count) * sizeof(EvalCacheEntry) +
                            size_t(pawnHash.count) * sizeof(PawnHashEntry);
      ResidentMemory now;
      ASSERT_TRUE(readResidentMemory(now));
      const size_t allowed = before.now + tables;
      if (now.now > allowed && now.now - allowed > worstExcess) worstExcess = now.now - allowed;
    }
  }
  EXPECT_LE(worstExcess, margin) << "resident memory beyond the tables, in MB: "
                                 << worstExcess / 1048576.0;
  transpositionTable.release();
  evalCache.release();
  pawnHash.release();
  settings = Settings();
}

}  // namespace
