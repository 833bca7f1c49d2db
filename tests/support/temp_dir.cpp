/*
 * Makes and removes scratch folders on disk for tests, and reads, writes and lists files by path.
 * Two classes tie a change to an object's life: the constructor makes it and keeps a path, the
 * destructor undoes it, and an empty path means there is nothing to undo.
 */
#include "tests/support/temp_dir.h"

#include <dirent.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

TempDir::TempDir() {
  char pattern[] = "/tmp/brenvo-test-XXXXXX";
  if (mkdtemp(pattern)) path_ = pattern;
}

namespace {
int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }
}  // namespace

TempDir::~TempDir() {
  // FTW_DEPTH visits a folder after its contents, so it is empty when remove reaches it; FTW_PHYS
  // removes a symbolic link itself and doesn't follow it.
  if (!path_.empty()) nftw(path_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string TempDir::file(const std::string& name) const { return path_ + "/" + name; }

std::string readWholeFile(const std::string& path) {
  std::string text;
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) return text;
  char chunk[65536];
  size_t count;
  while ((count = fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, count);
  fclose(file);
  return text;
}

bool writeWholeFile(const std::string& path, const std::string& text) {
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = fwrite(text.data(), 1, text.size(), file) == text.size();
  // fclose comes first so the file is closed even after a short write; buffered bytes may fail
  // only at this flush.
  return fclose(file) == 0 && ok;
}

bool fileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool folderExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

WorkingFolder::WorkingFolder(const std::string& path) {
  std::vector<char> buffer(4096);
  if (getcwd(buffer.data(), buffer.size())) previous_ = buffer.data();
  // After a failed change the destructor has nothing to restore.
  if (chdir(path.c_str()) != 0) previous_.clear();
}

WorkingFolder::~WorkingFolder() {
  if (!previous_.empty() && chdir(previous_.c_str()) != 0) {
  }
}

std::vector<std::string> folderNames(const std::string& path) {
  std::vector<std::string> names;
  DIR* folder = opendir(path.c_str());
  if (!folder) return names;
  while (dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(folder);
  // readdir gives no fixed order.
  std::sort(names.begin(), names.end());
  return names;
}
