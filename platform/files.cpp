/*
 * Opens, creates and writes files, passing every path through nativePath just before the system
 * call. openRegularStream builds on openRegularFile, which judges the type on the open descriptor.
 * Descriptors and streams handed out belong to the caller, who closes them.
 */
#include "platform/files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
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
  // Checking the descriptor rather than the path means a rename after the open cannot change the
  // answer.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return -1;
  }
  const int status = fcntl(fd, F_GETFL);
  // F_SETFL replaces the flags as a set, so the ones read go back and O_APPEND survives.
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
  // fdopen owns the descriptor only on success; otherwise it would leak here.
  if (!file) close(fd);
  return file;
}

int createFileExclusive(const char* path) {
  const int fd = open(nativePath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  return fd < 0 ? -1 : fd;
}

bool writeWhole(int fd, const char* first, size_t firstLength, const char* second,
                size_t secondLength) {
  iovec pieces[2] = {{const_cast<char*>(first), firstLength},
                     {const_cast<char*>(second), secondLength}};
  iovec* next = pieces;
  int count = secondLength > 0 ? 2 : 1;
  // Empty leading pieces are skipped, since a writev of nothing returns 0 and would count as
  // failure.
  while (count > 0 && next->iov_len == 0) {
    ++next;
    --count;
  }
  while (count > 0) {
    const ssize_t written = writev(fd, next, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    // A short write (the file reached its limit, say): the rest goes in the next write.
    size_t left = size_t(written);
    // With pieces of 5 and 4 bytes and 7 written, the first is passed and the second resumes 2
    // bytes in.
    while (count > 0 && left >= next->iov_len) {
      left -= next->iov_len;
      ++next;
      --count;
    }
    if (count > 0) {
      next->iov_base = static_cast<char*>(next->iov_base) + left;
      next->iov_len -= left;
    }
  }
  return true;
}

void closeDescriptor(int fd) {
  if (fd >= 0) close(fd);
}

bool makeFolder(const char* path) {
  std::string mapped = nativePath(path);
  if (mkdir(mapped.c_str(), 0755) == 0) return true;
  // EEXIST also comes for a plain file, so the stat below decides.
  if (errno != EEXIST) return false;
  struct stat info;
  return stat(mapped.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool pathExists(const char* path) {
  struct stat info;
  return stat(nativePath(path).c_str(), &info) == 0;
}
