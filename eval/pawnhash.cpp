/*
 * Manages the memory of the pawn hash, whose entries start zeroed and are filled in place by the
 * caller of probe after a miss.
 */
#include "eval/pawnhash.h"

#include <cstring>

#include "engine/engine.h"
#include "engine/settings.h"
#include "eval/tablesize.h"
#include "platform/tablememory.h"

void PawnHash::release() {
  releaseTableMemory(entries, size_t(count) * sizeof(PawnHashEntry));
  entries = nullptr;
  count = 0;
  slot = RemainderBy();
}

void PawnHash::allocate() {
  // Dropping the old array first means two tables are not held at once; its entries are lost.
  release();
  count = tableEntryCount(settings.pawnHashMB, entryBytes);
  entries = static_cast<PawnHashEntry*>(
      allocateTableMemory(size_t(count) * sizeof(PawnHashEntry), false));
  if (entries == nullptr)
    tableAllocationFailed("Problem creating pawn hash table!", uint64_t(count) * entryBytes);
  slot = RemainderBy(count - 1);
  logMessage(engine, "Allocated %u phash entries = %llu bytes\n", count,
             static_cast<unsigned long long>(count) * entryBytes);
  clear();
}

// The fill value must stay 0: probe recognises a written entry by the 1 in whiteRearmostRow[0], so
// any cleared entry misses.
void PawnHash::clear() {
  if (entries != nullptr)
    std::memset(static_cast<void*>(entries), 0, size_t(count) * sizeof(PawnHashEntry));
}
