#include "search/transposition.h"

#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "engine/settings.h"
#include "search/searcher.h"

uint32_t TranspositionTable::bucketCountFor(uint32_t hashMB) {
  if (hashMB > MaxHashMB) hashMB = MaxHashMB;
  // 64-bit arithmetic throughout: hashMB * 1048576 passes 2^32 from 4096 MB on.
  const uint64_t bytes = static_cast<uint64_t>(hashMB) * 1048576u;
  const uint64_t buckets = bytes / sizeof(HashEntry);
  uint64_t count = 1;
  while (count * 2 <= buckets) count *= 2;
  return static_cast<uint32_t>(count);
}

void TranspositionTable::release() {
  releaseTableMemory(entries, static_cast<size_t>(bucketCount) * sizeof(HashEntry));
  entries = nullptr;
  bucketCount = 0;
}

void TranspositionTable::allocate() {
  release();

  const uint32_t count = bucketCountFor(settings.hashMB);
  const size_t bytes = static_cast<size_t>(count) * sizeof(HashEntry);
  // Huge pages where the system has them: the probes land anywhere in the table.
  entries = static_cast<HashEntry*>(allocateTableMemory(bytes, true));
  if (!entries) {
    tableAllocationFailed("Problem creating main hash table!", bytes);
  }
  bucketCount = count;
  logMessage(engine, "Allocated %u hash entries = %u bytes\n", 2u * bucketCount,
             static_cast<unsigned>(bytes));
  clear();
}

void TranspositionTable::clear() {
  if (entries) std::memset(entries, 0, static_cast<size_t>(bucketCount) * sizeof(HashEntry));
  std::memset(ageCount, 0, sizeof ageCount);
  filledSlots = 0;
}

void TranspositionTable::nextAge() {
  uint32_t next = static_cast<uint32_t>(age) + 1;
  if (next > 7) next = 1;
  age = static_cast<uint8_t>(next);
}

int32_t TranspositionTable::probe(uint64_t key, int32_t ply, int32_t beta, int32_t depth,
                                  Move& move, int32_t& score, bool& mateThreat, bool& allowNull) {
  move = 0;
  mateThreat = false;
  searchStats.ttProbes++;
  if (!entries) return 0;

  const HashEntry& bucket = bucketFor(key);
  uint32_t info;
  if (bucket.depthKey == key && ttinfo::age(bucket.depthInfo) == age) {
    info = bucket.depthInfo;
    move = bucket.depthMove;
  } else if (bucket.alwaysKey == key) {
    info = bucket.alwaysInfo;
    move = bucket.alwaysMove;
  } else {
    return 0;
  }

  searchStats.ttHits++;
  mateThreat = ttinfo::mateThreat(info) != 0;

  const int32_t storedDepth = ttinfo::depth(info);
  const int32_t storedScore = ttinfo::score(info);
  const uint32_t bound = ttinfo::bound(info);

  // A shallower fail-low that still stays below beta: a null move would hardly succeed here.
  if (bound == UpperBound && storedDepth >= depth - 48 && storedScore < beta) allowNull = false;

  if (storedDepth < depth) return 4;

  if (storedScore > ttinfo::MateBound) {
    score = storedScore - ply;
  } else if (storedScore < -ttinfo::MateBound) {
    score = storedScore + ply;
  } else {
    score = storedScore;
  }
  return static_cast<int32_t>(bound);
}

void TranspositionTable::store(uint64_t key, int32_t ply, int32_t score, BoundType bound, Move move,
                               bool mateThreat, int32_t depth) {
  searchStats.ttStores++;
  if (!entries) return;
  HashEntry& bucket = bucketFor(key);

  // Mate scores are kept relative to the node. The corrected score is saturated to the 16-bit
  // field's symmetric range, so a deep mate never wraps into a mate for the other side.
  int64_t stored = score;
  if (score > ttinfo::MateBound) {
    stored = static_cast<int64_t>(score) + ply;
  } else if (score < -ttinfo::MateBound) {
    stored = static_cast<int64_t>(score) - ply;
  }
  if (stored > ttinfo::MaxScore) stored = ttinfo::MaxScore;
  if (stored < -ttinfo::MaxScore) stored = -ttinfo::MaxScore;

  // The depth field holds 0..1023; deeper results are kept as 1023.
  if (depth > ttinfo::MaxDepth) depth = ttinfo::MaxDepth;
  if (depth < 0) depth = 0;

  const uint32_t threat = mateThreat ? 1u : 0u;
  const uint32_t oldAge = ttinfo::age(bucket.depthInfo);

  if (ttinfo::depth(bucket.depthInfo) > depth && oldAge == age) {
    if (bucket.alwaysKey == 0) filledSlots++;
    bucket.alwaysKey = key;
    bucket.alwaysMove = move;
    bucket.alwaysInfo = ttinfo::pack(static_cast<int32_t>(stored), depth, 0, threat, bound);
    return;
  }

  if (oldAge != age) {
    if (oldAge != 0) ageCount[oldAge - 1]--;
    if (age != 0) ageCount[age - 1]++;
  }
  bucket.depthKey = key;
  bucket.depthMove = move;
  bucket.depthInfo = ttinfo::pack(static_cast<int32_t>(stored), depth, age, threat, bound);
}

uint32_t TranspositionTable::hashFull() const {
  // Each share in floating point, truncated toward zero; then their mean, truncated.
  const double slots = static_cast<double>(bucketCount) + 1.0;
  const uint32_t current = (age >= 1 && age <= 7) ? ageCount[age - 1] : 0u;
  const uint32_t a = static_cast<uint32_t>(static_cast<double>(filledSlots) * 1000.0 / slots);
  const uint32_t b = static_cast<uint32_t>(static_cast<double>(current) * 1000.0 / slots);
  return static_cast<uint32_t>((static_cast<double>(a) + static_cast<double>(b)) * 0.5);
}
