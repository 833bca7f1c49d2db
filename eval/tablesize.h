#pragma once
// The size rule of the evaluation cache and the pawn hash.
#include <cstdint>

// The largest power of two n with n * entryBytes <= megabytes * 1048576, computed in 64 bits;
// at least 2, since entries are found by the low key word MOD (count - 1) and a count of 1 would
// make that divisor 0; at most 2^31, the largest power of two a 32-bit count holds.
constexpr uint32_t tableEntryCount(uint32_t megabytes, uint32_t entryBytes) {
  const uint64_t bytes = uint64_t(megabytes) * 1048576u;
  uint64_t n = 2;
  while (n < (uint64_t(1) << 31) && (n * 2) * entryBytes <= bytes) n *= 2;
  return static_cast<uint32_t>(n);
}

static_assert(tableEntryCount(1, 16) == 65536, "1 MB evaluation cache");
static_assert(tableEntryCount(3, 16) == 131072, "3 MB rounds down to 2 MB");
static_assert(tableEntryCount(1, 72) == 8192, "1 MB pawn hash");
static_assert(tableEntryCount(0, 16) == 2, "never a single entry");
