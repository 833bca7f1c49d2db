/*
 * Resolves a path whose case may differ from the disk. findPathIgnoringCase tries the name as
 * given, then rebuilds it folder by folder, calling matchEntry only for components that do not
 * exist as written. Each match extends the prefix in which the next component is sought.
 */
#include "platform/pathlookup.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "platform/files.h"

namespace {

bool exists(const std::string& path, bool wantFolder) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return false;
  return !wantFolder || S_ISDIR(info.st_mode);
}

// Only A to Z are folded; other bytes must be equal, and both texts must end together.
bool equalIgnoringCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size(); i++) {
    if (b[i] == '\0') return false;
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return b[i] == '\0';
}

// The entry of `folder` matching `name` ignoring case, first in name order; empty when none.
std::string matchEntry(const std::string& folder, const std::string& name, bool wantFolder) {
  // An empty prefix means a relative path, so the current folder is searched.
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return std::string();
  std::vector<std::string> candidates;
  while (struct dirent* entry = readdir(dir)) {
    if (equalIgnoringCase(name, entry->d_name)) candidates.emplace_back(entry->d_name);
  }
  closedir(dir);
  // readdir gives no fixed order; sorting makes the choice repeatable, with "Book" before "book".
  std::sort(candidates.begin(), candidates.end());
  for (const std::string& candidate : candidates) {
    std::string full = folder + candidate;
    // A plain file is passed over when a folder is needed, and the next candidate is tried.
    if (exists(full, wantFolder)) return candidate;
  }
  return std::string();
}

}  // namespace

std::string findPathIgnoringCase(const std::string& path) {
  const std::string mapped = nativePath(path.c_str());
  if (mapped.empty() || exists(mapped, false)) return mapped;

  // Walk the components; `built` always ends with "/" (or is empty for a relative start).
  std::string built;
  size_t pos = 0;
  if (mapped[0] == '/') {
    built = "/";
    pos = 1;
  }
  // The <= admits the empty last component of "books/", which keeps its closing slash.
  while (pos <= mapped.size()) {
    size_t slash = mapped.find('/', pos);
    bool last = slash == std::string::npos;
    std::string component = mapped.substr(pos, last ? std::string::npos : slash - pos);
    if (component.empty() || component == "." || component == "..") {
      built += component;
    } else if (exists(built + component, !last)) {
      built += component;
    } else {
      // For "books/mybook.bin" the first match makes built "Books/", and "mybook.bin" is then
      // sought there.
      std::string match = matchEntry(built, component, !last);
      if (match.empty()) return mapped;
      built += match;
    }
    if (last) break;
    built += '/';
    pos = slash + 1;
  }
  return built;
}
