#pragma once
// Calendar time, for what must vary from one run to the next (the book's random choice).
#include <cstdint>

// Seconds since the epoch.
int64_t currentSeconds();
