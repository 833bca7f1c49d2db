#include "eval/evalcache.h"

#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "engine/settings.h"
#include "eval/tablesize.h"

void EvalCache::release() {
  std::free(entries);
  entries = nullptr;
  count = 0;
}

void EvalCache::allocate() {
  release();
  count = tableEntryCount(settings.evalHashMB, entryBytes);
  entries = static_cast<EvalCacheEntry*>(std::malloc(size_t(count) * sizeof(EvalCacheEntry)));
  if (entries == nullptr) {
    logMessage(engine, "Problem creating evaluation hash table!\n");
    shutdownEngine(1);
  }
  logMessage(engine, "Allocated %u ehash entries = %llu bytes\n", count,
             static_cast<unsigned long long>(count) * entryBytes);
  clear();
}

void EvalCache::clear() {
  if (entries != nullptr)
    std::memset(static_cast<void*>(entries), 0, size_t(count) * sizeof(EvalCacheEntry));
}
