#pragma once
// Memory of the engine's large hash tables (transposition table, evaluation cache, pawn hash).
// malloc promises only 16-byte alignment, so an entry could straddle two cache lines and cost
// two memory loads; these blocks start on a cache line. A table asked for with huge pages, of
// at least one huge page (2 MB), starts on a 2 MB boundary and is offered to the kernel for
// transparent huge pages, which take most translation misses out of its random probes. Where
// the system has no such pages the advice is skipped or refused, and the table works as well.
#include <cstddef>

constexpr size_t CacheLineBytes = 64;
constexpr size_t HugePageBytes = size_t(2) << 20;

// A block of at least the bytes asked for, or null when it cannot be had. Its contents are
// undefined. Released with releaseTableMemory.
void* allocateTableMemory(size_t bytes, bool hugePages);
// Gives the block back; null is ignored.
void releaseTableMemory(void* block);
