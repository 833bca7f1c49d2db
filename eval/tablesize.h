#pragma once
// The size rule of the evaluation cache and the pawn hash, and their index arithmetic.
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

// x % divisor for any 32-bit x, the divisor fixed when a table is sized (its count - 1). A
// hardware division costs tens of cycles on every probe; this takes two multiplications with a
// 64-bit reciprocal, ceil(2^64 / divisor): the low 64 bits of reciprocal * x hold the fractional
// part of x / divisor (rounded up, in 64 binary places), and that fraction times the divisor,
// its high word kept, is the remainder. For 32-bit x and divisor the result is
// exact (Lemire, Kaser and Kurz, "Faster remainder by direct computation", 2019).
class RemainderBy {
 public:
  RemainderBy() = default;
  explicit RemainderBy(uint32_t divisor)
      : reciprocal_(~uint64_t(0) / divisor + 1),  // 2^64 wraps to 0 for the divisor 1
        divisor_(divisor) {}

  uint32_t divisor() const { return divisor_; }

  uint32_t of(uint32_t x) const {
#ifdef __SIZEOF_INT128__
    const uint64_t fraction = reciprocal_ * x;
    __extension__ typedef unsigned __int128 Wide;
    return static_cast<uint32_t>((Wide(fraction) * divisor_) >> 64);
#else
    return x % divisor_;
#endif
  }

 private:
  uint64_t reciprocal_ = 0;
  uint32_t divisor_ = 1;
};
