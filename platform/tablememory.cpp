#include "platform/tablememory.h"

#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

void* allocateTableMemory(size_t bytes, bool hugePages) {
  const bool huge = hugePages && bytes >= HugePageBytes;
  const size_t alignment = huge ? HugePageBytes : CacheLineBytes;
  // aligned_alloc takes a size that is a multiple of the alignment.
  const size_t rounded = (bytes + alignment - 1) / alignment * alignment;
  if (rounded < bytes) return nullptr;
  void* block = std::aligned_alloc(alignment, rounded);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // Advice only: a kernel without transparent huge pages refuses it, and the table keeps its
  // small pages.
  if (block != nullptr && huge) madvise(block, rounded, MADV_HUGEPAGE);
#endif
  return block;
}

void releaseTableMemory(void* block) { std::free(block); }
