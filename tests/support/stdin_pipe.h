#pragma once
// Replaces standard input (fd 0) of the test process by a pipe the test writes into, and resets
// the engine's input reader so that it reads the pipe. The old standard input comes back at the
// end (and the reader is reset again).
#include <string>

class StdinPipe {
 public:
  StdinPipe();
  ~StdinPipe();
  StdinPipe(const StdinPipe&) = delete;
  StdinPipe& operator=(const StdinPipe&) = delete;

  // Writes all of text into the pipe (blocks when the pipe is full: about 1 MiB of room).
  bool write(const std::string& text);
  // Closes the writing end: the reader then sees the end of input.
  void closeWriter();
  bool ok() const { return writer_ >= 0 || closed_; }

 private:
  int writer_ = -1;
  int savedStdin_ = -1;
  bool closed_ = false;
};
