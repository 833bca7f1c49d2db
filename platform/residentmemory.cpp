/*
 * Picks named figures out of the kernel's /proc text and converts them to bytes.
 * readResidentMemory zeroes the struct, then lends readKilobyteLines pointers into it, so a name
 * not found leaves 0.
 */
#include "platform/residentmemory.h"

#include <cstdio>
#include <cstring>

namespace {

// Reads the "Name:   1234 kB" lines of a /proc file: each wanted name's figure in bytes.
struct WantedLine {
  const char* name;  // with its colon
  size_t* bytes;
};

bool readKilobyteLines(const char* path, const WantedLine* wanted, int count) {
  FILE* file = std::fopen(path, "r");
  if (file == nullptr) return false;
  char line[256];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    for (int i = 0; i < count; ++i) {
      const size_t length = std::strlen(wanted[i].name);
      unsigned long long kilobytes = 0;
      // %llu skips the blanks after the colon: "VmRSS:   1234 kB" gives 1234 * 1024 = 1263616.
      if (std::strncmp(line, wanted[i].name, length) == 0 &&
          std::sscanf(line + length, "%llu", &kilobytes) == 1)
        *wanted[i].bytes = static_cast<size_t>(kilobytes) * 1024u;
    }
  }
  std::fclose(file);
  return true;
}

}  // namespace

bool readResidentMemory(ResidentMemory& memory) {
  memory = ResidentMemory();
  const WantedLine status[] = {{"VmRSS:", &memory.now}, {"VmHWM:", &memory.peak}};
  if (!readKilobyteLines("/proc/self/status", status, 2) || memory.now == 0) return false;
  const WantedLine rollup[] = {{"AnonHugePages:", &memory.hugePages}};
  // The result is ignored: without this file hugePages stays 0.
  readKilobyteLines("/proc/self/smaps_rollup", rollup, 1);
  return true;
}
