#pragma once
// A fresh folder under /tmp for one test, removed with everything in it at the end.
#include <string>
#include <vector>

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string file(const std::string& name) const;

 private:
  std::string path_;
};

// Whole contents of a file; empty when it cannot be read.
std::string readWholeFile(const std::string& path);
// Writes text into a new (or truncated) file; false on failure.
bool writeWholeFile(const std::string& path, const std::string& text);
bool fileExists(const std::string& path);
// The names in the folder at path ("." and ".." left out), sorted; empty when it cannot be read.
std::vector<std::string> folderNames(const std::string& path);
bool folderExists(const std::string& path);

// Changes the working folder for the life of the object and changes it back afterwards.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::string& path);
  ~WorkingFolder();
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  std::string previous_;
};
