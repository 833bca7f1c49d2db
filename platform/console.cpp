#include "platform/console.h"

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

bool stdinIsConsole() { return isatty(0) != 0; }

void initConsole() {
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);  // a file-size limit fails the write (EFBIG), as a full disk does
  setvbuf(stdout, nullptr, _IONBF, 0);
  fflush(nullptr);
}

// The length alone bounds the text, so it needs no terminating zero.
void writeStdout(const char* text, size_t length) {
  fwrite(text, 1, length, stdout);
  fflush(stdout);
}

void writeStderr(const char* text, size_t length) {
  fwrite(text, 1, length, stderr);
  fflush(stderr);
}
