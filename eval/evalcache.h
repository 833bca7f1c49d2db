#pragma once
// The evaluation cache: the final score of positions already evaluated, by hash key.
#include <cstdint>

#include "eval/tablesize.h"
#include "search/searcher.h"

struct EvalCacheEntry {
  uint64_t key = 0;   // hashKey of the position; 0 in an entry never written
  int16_t score = 0;  // from the view of the side to move there
};

struct EvalCache {
  EvalCacheEntry* entries = nullptr;  // no array until the first allocate
  uint32_t count = 0;                 // a power of two, at least 2 once allocated
  RemainderBy slot;                   // x % (count - 1) for the entry index, set by allocate

  static constexpr uint32_t entryBytes = 16;

  // Sizes the table from settings.evalHashMB, allocates it and empties it; the old array is
  // dropped. A failed allocation ends the engine through tableAllocationFailed.
  void allocate();
  // Every entry's key and score to 0.
  void clear();

  // Entry of a key: low 32 bits MOD (count - 1), so the last entry is never addressed;
  // slot gives that remainder without a division.
  EvalCacheEntry& entryFor(uint64_t key) { return entries[slot.of(static_cast<uint32_t>(key))]; }
  // Asks the processor to fetch the key's entry into the cache ahead of its probe.
  [[gnu::always_inline]] void prefetch(uint64_t key) const {
    __builtin_prefetch(&entries[slot.of(static_cast<uint32_t>(key))]);
  }

  // Look-up; on a hit sets score and returns true. Counts probes and hits.
  bool probe(uint64_t key, int32_t& score) {
    ++searchStats.evalCacheProbes;
    const EvalCacheEntry& entry = entryFor(key);
    if (entry.key != key) return false;
    ++searchStats.evalCacheHits;
    score = entry.score;
    return true;
  }
  // Overwrites the key's entry. Counts stores.
  void store(uint64_t key, int32_t score) {
    ++searchStats.evalCacheStores;
    EvalCacheEntry& entry = entryFor(key);
    entry.key = key;
    entry.score = static_cast<int16_t>(score);
  }

  void release();
  ~EvalCache() { release(); }
};

extern EvalCache evalCache;
