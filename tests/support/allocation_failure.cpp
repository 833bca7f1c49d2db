#include "tests/support/allocation_failure.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "tests/support/captured_log.h"

void expectAllocationFailureExit(const std::function<void()>& setSizes,
                                 const std::function<void()>& allocate,
                                 const std::string& expectedLog) {
#ifdef BRENVO_SANITIZED
  GTEST_SKIP() << "memory limits do not mix with the address sanitizer";
#endif
  CapturedLog log;  // a fresh engine object for the child, which inherits it
  fflush(nullptr);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setSizes();
    // Room for what the process already holds, far from the size asked for.
    long pages = 0;
    if (FILE* statm = fopen("/proc/self/statm", "r")) {
      if (fscanf(statm, "%ld", &pages) != 1) pages = 0;
      fclose(statm);
    }
    const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(128) << 20);
    rlimit memory{limit, limit};
    if (setrlimit(RLIMIT_AS, &memory) != 0) _exit(99);
    allocate();
    _exit(98);  // not reached: the allocation must fail and end the engine
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(log.textSinceStart(), expectedLog);
}
