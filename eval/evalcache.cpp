/*
 * Manages the memory of the evaluation cache: allocate replaces the array with a zeroed one sized
 * from the settings, and release gives it back and returns the fields to their unallocated state.
 */
#include "eval/evalcache.h"

#include <cstring>

#include "engine/engine.h"
#include "engine/settings.h"
#include "eval/tablesize.h"
#include "platform/tablememory.h"

void EvalCache::release() {
  // The byte size is worked out from count, so this must come before the resets.
  releaseTableMemory(entries, size_t(count) * sizeof(EvalCacheEntry));
  entries = nullptr;
  count = 0;
  slot = RemainderBy();
}

void EvalCache::allocate() {
  release();
  count = tableEntryCount(settings.evalHashMB, entryBytes);
  entries = static_cast<EvalCacheEntry*>(
      allocateTableMemory(size_t(count) * sizeof(EvalCacheEntry), false));
  if (entries == nullptr)
    tableAllocationFailed("Problem creating evaluation hash table!", uint64_t(count) * entryBytes);
  // The divisor is one less than count: with 1024 entries the index runs from 0 to 1022.
  slot = RemainderBy(count - 1);
  logMessage(engine, "Allocated %u ehash entries = %llu bytes\n", count,
             static_cast<unsigned long long>(count) * entryBytes);
  clear();
}

void EvalCache::clear() {
  if (entries != nullptr)
    std::memset(static_cast<void*>(entries), 0, size_t(count) * sizeof(EvalCacheEntry));
}
