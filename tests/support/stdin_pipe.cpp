/*
 * Puts a pipe in place of descriptor 0 and keeps a duplicate of the old one for the destructor,
 * resetting the engine's reader after each exchange.
 */
#include "tests/support/stdin_pipe.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/input.h"

StdinPipe::StdinPipe() {
  int ends[2];
  if (pipe(ends) != 0) return;
#ifdef F_SETPIPE_SZ
  fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);  // room for big test lines; best effort
#endif
  savedStdin_ = dup(0);
  dup2(ends[0], 0);
  close(ends[0]);
  writer_ = ends[1];
  resetStandardInput();
}

StdinPipe::~StdinPipe() {
  closeWriter();
  if (savedStdin_ >= 0) {
    dup2(savedStdin_, 0);
    close(savedStdin_);
  }
  resetStandardInput();
}

bool StdinPipe::write(const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t count = ::write(writer_, text.data() + done, text.size() - done);
    // A signal may interrupt the write before any byte went out; it is then tried again.
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    done += size_t(count);
  }
  return true;
}

void StdinPipe::closeWriter() {
  if (writer_ >= 0) close(writer_);
  writer_ = -1;
  // Keeps ok() true after a deliberate close.
  closed_ = true;
}
