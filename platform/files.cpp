/*
 * Wraps the system's file calls so that each path goes through nativePath first.
 */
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

FILE* createFileExclusive(const char* path) {
  int fd = open(nativePath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, "w");
  // fdopen takes over the descriptor only when it succeeds; otherwise it would leak here.
  if (!file) close(fd);
  return file;
}

bool makeFolder(const char* path) {
  std::string mapped = nativePath(path);
  if (mkdir(mapped.c_str(), 0755) == 0) return true;
  // A name already taken is success only if it is a folder; stat follows links, so a link to a
  // folder passes too.
  if (errno != EEXIST) return false;
  struct stat info;
  return stat(mapped.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool pathExists(const char* path) {
  struct stat info;
  return stat(nativePath(path).c_str(), &info) == 0;
}
