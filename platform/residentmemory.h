#pragma once
// The resident memory of this process, as the kernel reports it: what the hash tables really
// cost, beside the sizes they were given. Read by the memory bench and its test; the engine
// itself never asks.
#include <cstddef>

struct ResidentMemory {
  size_t now = 0;        // resident set now (VmRSS), bytes
  size_t peak = 0;       // largest resident set so far (VmHWM), bytes
  size_t hugePages = 0;  // of the resident set, anonymous memory in huge pages, bytes
};

// Fills memory from /proc/self/status and /proc/self/smaps_rollup; a figure the system does
// not report stays 0. False when the resident set cannot be read at all.
bool readResidentMemory(ResidentMemory& memory);
