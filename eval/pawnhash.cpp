#include "eval/pawnhash.h"

#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "engine/settings.h"
#include "eval/tablesize.h"

void PawnHash::release() {
  std::free(entries);
  entries = nullptr;
  count = 0;
}

void PawnHash::allocate() {
  release();
  count = tableEntryCount(settings.pawnHashMB, entryBytes);
  entries = static_cast<PawnHashEntry*>(std::malloc(size_t(count) * sizeof(PawnHashEntry)));
  if (entries == nullptr) {
    logMessage(engine, "Problem creating pawn hash table!\n");
    shutdownEngine(1);
  }
  logMessage(engine, "Allocated %u phash entries = %llu bytes\n", count,
             static_cast<unsigned long long>(count) * entryBytes);
  clear();
}

void PawnHash::clear() {
  if (entries != nullptr)
    std::memset(static_cast<void*>(entries), 0, size_t(count) * sizeof(PawnHashEntry));
}
