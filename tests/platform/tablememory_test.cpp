// Memory of the hash tables: blocks start on a cache line, huge-page blocks on a 2 MB boundary,
// and the whole size asked for can be written.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/tablememory.h"

namespace {

// Allocates, checks the start against the alignment, writes every byte asked for, releases.
void expectBlock(size_t bytes, bool hugePages, size_t alignment) {
  void* block = allocateTableMemory(bytes, hugePages);
  ASSERT_NE(block, nullptr) << bytes;
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u) << bytes;
  std::memset(block, 0x5A, bytes);
  releaseTableMemory(block);
}

TEST(TableMemory, BlocksStartOnACacheLine) {
  for (size_t bytes : {size_t(1), size_t(72), size_t(589824), size_t(1048576), size_t(2359296)})
    expectBlock(bytes, false, CacheLineBytes);
}

TEST(TableMemory, HugePageBlocksStartOnAHugePage) {
  // 3 MB is no multiple of the huge page: the block is rounded up, the caller sees its 3 MB.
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
  releaseTableMemory(nullptr);  // no effect
}

}  // namespace
