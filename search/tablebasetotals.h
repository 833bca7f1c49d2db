#pragma once
// The program-wide tablebase totals that the progress lines and the statistics block show:
// probes and answers since the program started, never reset.
#include <cstdint>

// Until the tablebase record is in, no probe has been made.
inline uint64_t tablebaseProbeTotal() { return 0; }
inline uint64_t tablebaseHitTotal() { return 0; }
