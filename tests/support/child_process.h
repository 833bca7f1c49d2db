#pragma once
// Runs a program (the brenvo binary) as a child process with its standard input and output on
// pipes, the way a chess interface does. Every wait has a timeout; the destructor kills a child
// that is still running.
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Settings for the next start: the variable name set to value in the child's environment;
  // the child's standard error written to the file at path (else it shares the test's); the
  // child's address space limited to bytes (RLIMIT_AS).
  void setEnvironment(const std::string& name, const std::string& value);
  void setStandardErrorFile(const std::string& path);
  void limitAddressSpace(size_t bytes);

  // Starts program (no arguments) in workingFolder (empty: the current one). False on failure.
  bool start(const std::string& program, const std::string& workingFolder = "");

  // Children started from now on get a file-size limit of bytes (RLIMIT_FSIZE): a write that
  // would pass it fails or, without the signal ignored, kills the child with SIGXFSZ.
  void limitFileSize(unsigned long long bytes) { fileSizeLimit_ = bytes; }

  // Writes all of text to the child's standard input; false when the child has closed it.
  bool send(const std::string& text);
  // Closes the child's standard input (the child sees the end of input).
  void closeInput();

  // The next line of the child's output, newline removed; false when none came within
  // timeoutMs or the output ended.
  bool readLine(std::string& line, int timeoutMs);
  // Reads until a line equal to wanted arrives; false on timeout or end of output.
  bool waitForLine(const std::string& wanted, int timeoutMs);
  // Everything the child writes within waitMs (stops early when its output ends).
  std::string readFor(int waitMs);
  // Reads the output until it ends (the child closed it or exited), at most timeoutMs.
  std::string readToEnd(int timeoutMs);

  // Waits for the child to exit: its exit code, 128 + signal when a signal ended it, or -1 when
  // it did not end within timeoutMs (it is then killed).
  int waitExit(int timeoutMs);
  // The signal that ended the child, once it has ended; 0 when it exited by itself.
  int endSignal() const { return endSignal_; }

  // True when the child is still running after waitMs (it is left running); false when it has
  // exited (its code is then kept for waitExit).
  bool stillRunningAfter(int waitMs);

  bool running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

 private:
  // Reads what is there within timeoutMs into buffer_; false on timeout or end of output.
  bool fill(int timeoutMs);

  pid_t pid_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
  bool outputEnded_ = false;
  std::string buffer_;
  int exitCode_ = -1;
  unsigned long long fileSizeLimit_ = ~0ull;  // none
  int endSignal_ = 0;
  std::vector<std::string> environment_;  // "name=value" for the child
  std::string standardErrorFile_;
  size_t addressSpace_ = 0;  // 0: no limit
};
