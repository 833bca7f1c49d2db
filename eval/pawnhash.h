#pragma once
// The pawn hash: pawn-structure facts and score of pawn configurations already analysed.
#include <cstdint>

#include "board/types.h"
#include "eval/tablesize.h"
#include "search/searcher.h"

// Per-file arrays have ten places indexed by file + 1 (a-file 1 ... h-file 8); places 0 and 9
// stand for the files beside the board and keep their start values.
struct PawnHashEntry {
  uint64_t pawnKey = 0;
  int16_t score = 0;  // pawn-structure score, White's view
  uint8_t blackPawnsOnFile[10] = {};
  uint8_t whitePawnsOnFile[10] = {};
  uint8_t whiteRearmostRow[10] = {};  // largest row of a white pawn on the file; 1 when none
  uint8_t blackRearmostRow[10] = {};  // smallest row of a black pawn on the file; 6 when none
  Bitboard whitePawnAttackSet = 0;
  Bitboard blackPawnAttackSet = 0;
};
static_assert(sizeof(PawnHashEntry) == 72, "pawn hash entries are 72 bytes");

struct PawnHash {
  PawnHashEntry* entries = nullptr;  // no array until the first allocate
  uint32_t count = 0;                // a power of two, at least 2 once allocated
  RemainderBy slot;                  // x % (count - 1) for the entry index, set by allocate

  static constexpr uint32_t entryBytes = 72;

  // Sizes the table from settings.pawnHashMB, allocates it and empties it; the old array is
  // dropped. A failed allocation ends the engine through tableAllocationFailed.
  void allocate();
  // Every entry to 0 (no command reaches it; allocate empties the table).
  void clear();

  // Entry of a pawn key: low 32 bits MOD (count - 1), so the last entry is never addressed;
  // slot gives that remainder without a division.
  PawnHashEntry& entryFor(uint64_t key) { return entries[slot.of(static_cast<uint32_t>(key))]; }
  // Asks the processor to fetch the key's entry into the cache ahead of its probe.
  [[gnu::always_inline]] void prefetch(uint64_t key) const {
    __builtin_prefetch(&entries[slot.of(static_cast<uint32_t>(key))]);
  }

  // The key's entry; hit tells whether it holds that key. Counts probes and hits. On a miss the
  // caller rebuilds the returned entry (evaluatePawns).
  // A position without pawns has the pawn key 0, which is also the key of every entry never
  // written. A written entry always holds the start row 1 in its off-board place 0 of
  // whiteRearmostRow, an empty one holds 0 there, so an empty entry is never taken for a hit.
  PawnHashEntry* probe(uint64_t key, bool& hit) {
    ++searchStats.pawnHashProbes;
    PawnHashEntry* entry = &entryFor(key);
    hit = entry->pawnKey == key && entry->whiteRearmostRow[0] == 1;
    if (hit) ++searchStats.pawnHashHits;
    return entry;
  }

  void release();
  ~PawnHash() { release(); }
};

extern PawnHash pawnHash;
