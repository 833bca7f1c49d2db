#pragma once
// A time limit for code that must never wait, such as opening a FIFO that nobody writes: when it
// waits after all, SIGALRM ends the test program, and the test fails instead of hanging.
#include <unistd.h>

class Watchdog {
 public:
  explicit Watchdog(unsigned seconds) { alarm(seconds); }
  ~Watchdog() { alarm(0); }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
};
