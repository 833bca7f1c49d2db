#include "platform/files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string nativePath(const char* path) {
  std::string mapped(path);
  for (char& c : mapped)
    if (c == '\\') c = '/';
  return mapped;
}

FILE* openFile(const char* path, const char* mode) { return fopen(nativePath(path).c_str(), mode); }

int openRegularFile(const char* path, int flags, unsigned mode) {
  // O_NONBLOCK keeps the open of a FIFO or a device from waiting for its other end; a regular
  // file reads and writes the same with or without it, and it is dropped again below.
  int fd;
  do {
    fd = open(nativePath(path).c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode_t(mode));
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return -1;
  }
  const int status = fcntl(fd, F_GETFL);
  if (status >= 0) fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return fd;
}

FILE* openRegularStream(const char* path, const char* mode) {
  int flags;
  if (mode[0] == 'r')
    flags = O_RDONLY;
  else if (mode[0] == 'a')
    flags = O_WRONLY | O_CREAT | O_APPEND;
  else
    return nullptr;
  const int fd = openRegularFile(path, flags);
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, mode);
  if (!file) close(fd);
  return file;
}

FILE* createFileExclusive(const char* path) {
  int fd = open(nativePath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, "w");
  if (!file) close(fd);
  return file;
}

bool makeFolder(const char* path) {
  std::string mapped = nativePath(path);
  if (mkdir(mapped.c_str(), 0755) == 0) return true;
  if (errno != EEXIST) return false;
  struct stat info;
  return stat(mapped.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool pathExists(const char* path) {
  struct stat info;
  return stat(nativePath(path).c_str(), &info) == 0;
}
