/*
 * Forks a child to run a body that is meant to end the process, then returns its exit code, log
 * text and captured output as plain values for the parent to check. The allocation check builds on
 * this: its child picks the sizes, caps its own address space and allocates, so the parent's
 * limits stay untouched.
 */
#include "tests/support/allocation_failure.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "tests/support/captured_log.h"
#include "tests/support/temp_dir.h"

ChildRun runInChild(const std::function<void()>& body, ProtocolKind kind) {
  ChildRun run;
  TempDir caught;
  const std::string outPath = caught.file("stdout"), errPath = caught.file("stderr");
  CapturedLog log(kind);  // a fresh engine object for the child, which inherits it
  // The body may end through exit, which would write out stdio text inherited unflushed and so
  // repeat the parent's output.
  fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return run;
  if (child == 0) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(97);
    body();
    _exit(98);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.log = log.textSinceStart();
  run.standardOutput = readWholeFile(outPath);
  run.standardError = readWholeFile(errPath);
  return run;
}

void expectAllocationFailureExit(const std::function<void()>& setSizes,
                                 const std::function<void()>& allocate,
                                 const std::string& expectedLog, const std::string& said) {
#ifdef BRENVO_SANITIZED
  GTEST_SKIP() << "memory limits do not mix with the address sanitizer";
#endif
  const ChildRun run = runInChild(
      [&] {
        setSizes();
        // Room for what the process already holds, far from the size asked for.
        long pages = 0;
        if (FILE* statm = fopen("/proc/self/statm", "r")) {
          if (fscanf(statm, "%ld", &pages) != 1) pages = 0;
          fclose(statm);
        }
        // Current use plus 128 MiB: 10000 pages of 4096 bytes give 40960000 + 134217728 =
        // 175178728 bytes.
        const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(128) << 20);
        rlimit memory{limit, limit};
        if (setrlimit(RLIMIT_AS, &memory) != 0) _exit(99);
        allocate();
      },
      ProtocolKind::None);
  // Codes 97, 98 and 99 instead mean failed redirection, an allocate that returned and a refused
  // limit.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.log, expectedLog);
  EXPECT_EQ(run.standardError, said);
  EXPECT_EQ(run.standardOutput, "");
}
