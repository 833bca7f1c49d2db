#include "platform/tablememory.h"

#include <cstdint>
#include <cstdlib>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#include <unistd.h>
#define BRENVO_TABLES_MAPPED 1
#endif

#if defined(BRENVO_TABLES_MAPPED)

namespace {

size_t pageBytes() {
  static const size_t bytes = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return bytes;
}

// The length of a block's mapping: its size in whole pages, at least one; 0 when that does
// not fit a size_t. Allocation and release compute it alike from the size asked for.
size_t mappingBytes(size_t bytes) {
  const size_t page = pageBytes();
  if (bytes == 0) return page;
  if (bytes > SIZE_MAX - (page - 1)) return 0;
  return (bytes + page - 1) / page * page;
}

}  // namespace

void* allocateTableMemory(size_t bytes, bool hugePages) {
  const size_t length = mappingBytes(bytes);
  if (length == 0) return nullptr;
  const bool huge = hugePages && bytes >= HugePageBytes;
  // A mapping starts on a page. For a 2 MB start, map up to one huge page less one page more
  // and trim the ends around the aligned block. (A size that is no multiple of 2 MB keeps small
  // pages in its last, partial huge page; the tables' sizes are powers of two.)
  const size_t slack = huge ? HugePageBytes - pageBytes() : 0;
  if (length > SIZE_MAX - slack) return nullptr;
  void* mapped =
      mmap(nullptr, length + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  char* block = static_cast<char*>(mapped);
  if (huge) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + HugePageBytes - 1) & ~uintptr_t(HugePageBytes - 1);
    const size_t head = aligned - start;
    const size_t tail = slack - head;
    block = static_cast<char*>(mapped) + head;
    if (head > 0) munmap(mapped, head);
    if (tail > 0) munmap(block + length, tail);
#if defined(MADV_HUGEPAGE)
    // Advice only: a kernel without transparent huge pages refuses it, and the table keeps its
    // small pages.
    madvise(block, length, MADV_HUGEPAGE);
#endif
  }
  return block;
}

void releaseTableMemory(void* block, size_t bytes) {
  if (block != nullptr) munmap(block, mappingBytes(bytes));
}

#else  // no mappings: aligned blocks from the heap

void* allocateTableMemory(size_t bytes, bool hugePages) {
  const size_t alignment = hugePages && bytes >= HugePageBytes ? HugePageBytes : CacheLineBytes;
  // aligned_alloc takes a size that is a multiple of the alignment.
  const size_t rounded = (bytes + alignment - 1) / alignment * alignment;
  if (rounded < bytes) return nullptr;
  return std::aligned_alloc(alignment, rounded);
}

void releaseTableMemory(void* block, size_t) { std::free(block); }

#endif
