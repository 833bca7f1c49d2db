/*
 * Reads the system's calendar clock in whole seconds, widened to 64 bits.
 */
#include "platform/wallclock.h"

#include <ctime>

// Two calls within one second can return the same value.
int64_t currentSeconds() { return static_cast<int64_t>(std::time(nullptr)); }
