#pragma once
// Memory of the engine's large hash tables (transposition table, evaluation cache, pawn hash).
// malloc promises only 16-byte alignment, so an entry could straddle two cache lines and cost
// two memory loads; these blocks start on a cache line. A table asked for with huge pages, of
// at least one huge page (2 MB), starts on a 2 MB boundary and is offered to the kernel for
// transparent huge pages, which take most translation misses out of its random probes. Where
// the system has no such pages the advice is skipped or refused, and the table works as well.
//
// Each block is a mapping of its own, given back to the system whole when it is released: the
// tables are resized at will (every UCI size option allocates anew), and blocks of that size
// taken from the heap fragment it and stay resident after they are freed.
#include <cstddef>

constexpr size_t CacheLineBytes = 64;
constexpr size_t HugePageBytes = size_t(2) << 20;

// A block of at least the bytes asked for, or null when it cannot be had. A new block reads as
// zeros on systems that map it (Linux and other POSIX systems); elsewhere its contents are
// undefined. Released with releaseTableMemory.
void* allocateTableMemory(size_t bytes, bool hugePages);
// Gives the block back; bytes is the size it was allocated with. Null is ignored.
void releaseTableMemory(void* block, size_t bytes);
