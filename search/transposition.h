#pragma once
// The transposition table: buckets of two slots (depth-preferred and always-replace) keyed by the
// position's hash key, each slot holding the best move and a packed info word.
#include <cstdint>
#include <string>

#include "board/types.h"
#include "platform/tablememory.h"

struct Position;

enum BoundType : uint32_t {
  UpperBound = 1,  // no move raised alpha: the true score is at most the stored one
  LowerBound = 2,  // a fail-high: the true score is at least the stored one
  Exact = 3,
};

// One bucket: the depth-preferred slot and the always-replace slot.
struct HashEntry {
  uint64_t depthKey;
  uint64_t alwaysKey;
  Move depthMove;
  uint32_t depthInfo;
  Move alwaysMove;
  uint32_t alwaysInfo;
};
static_assert(sizeof(HashEntry) == 32, "a bucket is 32 bytes");

// The info word of a slot:
//   bits 0-1 bound, bit 2 mate threat, bits 3-5 age (0 in the always-replace slot),
//   bits 6-15 depth in sixteenths of a ply (0..1023), bits 16-31 signed 16-bit score
//   (mate scores counted from the node).
namespace ttinfo {
constexpr int32_t MaxDepth = 1023;
constexpr int32_t MateBound = 32267;  // scores beyond +-MateBound are mate scores
constexpr int32_t MaxScore = 32767;   // stored scores are kept within +-MaxScore

constexpr uint32_t bound(uint32_t info) { return info & 3u; }
constexpr uint32_t mateThreat(uint32_t info) { return (info >> 2) & 1u; }
constexpr uint32_t age(uint32_t info) { return (info >> 3) & 7u; }
constexpr int32_t depth(uint32_t info) { return static_cast<int32_t>((info >> 6) & 1023u); }
constexpr int32_t score(uint32_t info) {
  return static_cast<int32_t>(static_cast<int16_t>(static_cast<uint16_t>(info >> 16)));
}
// Packs the fields; depth and score must already be within their ranges.
constexpr uint32_t pack(int32_t score, int32_t depth, uint32_t age, uint32_t mateThreat,
                        uint32_t bound) {
  return (static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(score))) << 16) |
         (static_cast<uint32_t>(depth) << 6) | ((age & 7u) << 3) | ((mateThreat & 1u) << 2) |
         (bound & 3u);
}
}  // namespace ttinfo

struct TranspositionTable {
  HashEntry* entries = nullptr;  // none until the first allocate
  uint32_t bucketCount = 0;      // a power of two once allocated
  uint8_t age = 0;               // 0 before the first search, then 1..7
  uint32_t filledSlots = 0;      // always-replace slots written since allocate / clear
  uint32_t ageCount[7] = {};     // depth-preferred slots by stored age 1..7 (index age - 1)

  TranspositionTable() = default;
  ~TranspositionTable() { release(); }  // releases the array at exit
  TranspositionTable(const TranspositionTable&) = delete;
  TranspositionTable& operator=(const TranspositionTable&) = delete;

  // Sizes the table from settings.hashMB (capped at MaxHashMB), allocates and empties it.
  // On allocation failure: tableAllocationFailed (the log note, the reason said, exit code 1).
  void allocate();
  // Empties every bucket and the counters; the age stays.
  void clear();
  // Gives the array back; no array and no buckets afterwards.
  void release();
  // The next search's age: 1..7, wrapping from 7 to 1.
  void nextAge();

  // 0 miss; 1..3 the stored bound with the score delivered; 4 the stored depth is too small
  // (move and mate-threat flag delivered, score not). May switch allowNull off, never on.
  int32_t probe(uint64_t key, int32_t ply, int32_t beta, int32_t depth, Move& move, int32_t& score,
                bool& mateThreat, bool& allowNull);
  void store(uint64_t key, int32_t ply, int32_t score, BoundType bound, Move move, bool mateThreat,
             int32_t depth);

  // (storedMove and appendPvFromTable: search/transposition_pv.cpp)
  // The stored move of the position when it still fits the position (pseudo-legal), else 0.
  Move storedMove(Position& pos) const;
  // The fill in per mille.
  uint32_t hashFull() const;
  // Appends the continuation stored in the table from the position, at most limit - 1 moves;
  // coordinate 1 gives coordinate text, 0 SAN with move numbers (brackets around each move when
  // brackets is set). The position is unchanged afterwards.
  void appendPvFromTable(Position& pos, int32_t limit, std::string& text, bool brackets,
                         int coordinate);

  // The largest hashMB used; larger settings are capped to it (the byte count of the log note
  // stays within 32 bits: 2^26 buckets = 2048 MB).
  static constexpr uint32_t MaxHashMB = 4095;
  // The bucket count that hashMB megabytes give (largest power of two that fits, at least 1).
  static uint32_t bucketCountFor(uint32_t hashMB);

  HashEntry& bucketFor(uint64_t key) {
    return entries[static_cast<uint32_t>(key) & (bucketCount - 1)];
  }
  const HashEntry& bucketFor(uint64_t key) const {
    return entries[static_cast<uint32_t>(key) & (bucketCount - 1)];
  }
  // Asks the processor to fetch the key's bucket into the cache ahead of its probe (nothing
  // before the first allocate).
  [[gnu::always_inline]] void prefetch(uint64_t key) const {
    if (entries) __builtin_prefetch(&bucketFor(key));
  }
};

// The engine's one table (defined in engine/globals.cpp).
extern TranspositionTable transpositionTable;
