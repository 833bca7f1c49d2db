/*
 * Starts a program with pipes on its standard input and output, and lets the caller exchange text
 * with it under deadlines. Settings are stored first and take effect in the forked child just
 * before the program is loaded. All output passes through one buffer, which the line readers and
 * the bulk readers both consume, so text taken by one is gone for the other. Once the child has
 * been reaped, its process id is cleared and the stored exit code answers later questions.
 */
#include "tests/support/child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

long long nowMs() {
  // The monotonic clock keeps deadlines right when the system time is changed.
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

ChildProcess::~ChildProcess() {
  closeInput();
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    int status;
    // Collects the killed child so that no zombie stays behind.
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  if (fromChild_ >= 0) close(fromChild_);
}

void ChildProcess::setEnvironment(const std::string& name, const std::string& value) {
  environment_.push_back(name + "=" + value);
}

void ChildProcess::setStandardErrorFile(const std::string& path) { standardErrorFile_ = path; }

void ChildProcess::limitAddressSpace(size_t bytes) { addressSpace_ = bytes; }

bool ChildProcess::start(const std::string& program, const std::string& workingFolder) {
  // Writing to a child that has gone must give an error, not kill the test.
  signal(SIGPIPE, SIG_IGN);
  int input[2], outputPipe[2];
  if (pipe2(input, O_CLOEXEC) != 0) return false;
  if (pipe2(outputPipe, O_CLOEXEC) != 0) {
    close(input[0]);
    close(input[1]);
    return false;
  }
  // The child's environment: this one's, with the variables set for it in place of their own.
  // Everything the child needs is made before the fork.
  std::vector<std::string> kept;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    // The name keeps its equals sign, so a setting PATH=x replaces an inherited PATH=/bin but
    // leaves PATHS=1 alone.
    const std::string name = text.substr(0, text.find('=') + 1);
    bool replaced = false;
    for (const std::string& set : environment_) replaced = replaced || set.rfind(name, 0) == 0;
    if (!replaced) kept.push_back(text);
  }
  kept.insert(kept.end(), environment_.begin(), environment_.end());
  std::vector<char*> childEnvironment;
  for (std::string& text : kept) childEnvironment.push_back(text.data());
  childEnvironment.push_back(nullptr);
  char* const arguments[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // The pipe ends are close-on-exec, but the copies dup2 makes are not, so only descriptors 0
    // and 1 carry the pipes into the program.
    dup2(input[0], 0);
    dup2(outputPipe[1], 1);
    if (!standardErrorFile_.empty()) {
      const int error = open(standardErrorFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (error < 0 || dup2(error, 2) < 0) _exit(125);
      if (error != 2) close(error);
    }
    if (addressSpace_ != 0) {
      const rlimit limit{rlim_t(addressSpace_), rlim_t(addressSpace_)};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(124);
    }
    if (!workingFolder.empty() && chdir(workingFolder.c_str()) != 0) _exit(126);
    // All bits set stands for no limit, which leaves 0 usable as a real limit.
    if (fileSizeLimit_ != ~0ull) {
      const rlimit limit{rlim_t(fileSizeLimit_), rlim_t(fileSizeLimit_)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(123);
    }
    execve(program.c_str(), arguments, childEnvironment.data());
    // A failed exec shows up only here: start still returns true, and waitExit later gives 127.
    // Codes 123 to 126 mark the earlier set-up steps in the same way.
    _exit(127);
  }
  close(input[0]);
  // While the parent held this write end, reading would never reach the end of the output.
  close(outputPipe[1]);
  pid_ = pid;
  toChild_ = input[1];
  fromChild_ = outputPipe[0];
  outputEnded_ = false;
  buffer_.clear();
  exitCode_ = -1;
  endSignal_ = 0;
  return true;
}

bool ChildProcess::send(const std::string& text) {
  if (toChild_ < 0) return false;
  size_t done = 0;
  while (done < text.size()) {
    ssize_t count = write(toChild_, text.data() + done, text.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    done += size_t(count);
  }
  return true;
}

void ChildProcess::closeInput() {
  if (toChild_ >= 0) close(toChild_);
  toChild_ = -1;
}

bool ChildProcess::fill(int timeoutMs) {
  if (outputEnded_ || fromChild_ < 0) return false;
  pollfd request{fromChild_, POLLIN, 0};
  int ready = poll(&request, 1, timeoutMs < 0 ? 0 : timeoutMs);
  // True here means "try again", not that bytes arrived; callers check their own deadlines.
  if (ready < 0 && errno == EINTR) return true;
  if (ready <= 0) return false;
  char chunk[65536];
  ssize_t count = read(fromChild_, chunk, sizeof chunk);
  if (count < 0 && errno == EINTR) return true;
  if (count <= 0) {
    outputEnded_ = true;
    return false;
  }
  buffer_.append(chunk, size_t(count));
  return true;
}

bool ChildProcess::readLine(std::string& line, int timeoutMs) {
  long long deadline = nowMs() + timeoutMs;
  for (;;) {
    // The buffer is searched before the clock, so a complete line already received is returned
    // even with a timeout of 0. An unfinished last line stays in the buffer for readFor.
    size_t newline = buffer_.find('\n');
    if (newline != std::string::npos) {
      line = buffer_.substr(0, newline);
      buffer_.erase(0, newline + 1);
      return true;
    }
    long long left = deadline - nowMs();
    if (left <= 0 || !fill(int(left))) {
      if (outputEnded_ || nowMs() >= deadline) return false;
    }
  }
}

bool ChildProcess::waitForLine(const std::string& wanted, int timeoutMs) {
  long long deadline = nowMs() + timeoutMs;
  std::string line;
  for (;;) {
    long long left = deadline - nowMs();
    if (left <= 0 || !readLine(line, int(left))) return false;
    // Lines that do not match are dropped and cannot be read again.
    if (line == wanted) return true;
  }
}

std::string ChildProcess::readFor(int waitMs) {
  long long deadline = nowMs() + waitMs;
  for (;;) {
    long long left = deadline - nowMs();
    if (left <= 0) break;
    fill(int(left));
    if (outputEnded_) break;
  }
  // Hands out everything buffered, including text left over from earlier reads, and leaves the
  // buffer empty.
  std::string text;
  text.swap(buffer_);
  return text;
}

std::string ChildProcess::readToEnd(int timeoutMs) { return readFor(timeoutMs); }

bool ChildProcess::stillRunningAfter(int waitMs) {
  if (pid_ <= 0) return false;
  long long deadline = nowMs() + waitMs;
  for (;;) {
    int status;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // The child is reaped now and its id may be reused, so it must not be waited for or
      // signalled again.
      pid_ = -1;
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      endSignal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
      return false;
    }
    if (nowMs() >= deadline) return true;
    usleep(2000);
  }
}

int ChildProcess::waitExit(int timeoutMs) {
  // Already reaped or never started: the stored code is the answer, -1 if there was no child.
  if (pid_ <= 0) return exitCode_;
  long long deadline = nowMs() + timeoutMs;
  for (;;) {
    int status;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      pid_ = -1;
      if (WIFEXITED(status))
        exitCode_ = WEXITSTATUS(status);
      else if (WIFSIGNALED(status))
        exitCode_ = 128 + WTERMSIG(status);
      endSignal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
      return exitCode_;
    }
    if (nowMs() >= deadline) {
      kill(pid_, SIGKILL);
      // SIGKILL cannot be caught, so this blocking wait is short; the result stays -1 rather than
      // 137 (128 + 9), which marks a timeout.
      waitpid(pid_, &status, 0);
      pid_ = -1;
      exitCode_ = -1;
      return -1;
    }
    // Keep draining the child's output so it never blocks on a full pipe.
    if (!outputEnded_ && fromChild_ >= 0)
      fill(5);
    else
      usleep(2000);
  }
}
