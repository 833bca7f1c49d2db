#pragma once
// The engine's log file: either one file "brenvolog.txt" that every run appends to, or a new
// numbered file "<logFolder>log<nnnnn>.txt" for each opening.
#include <cstdio>

struct Engine;

struct Log {
  bool isOpen = false;      // output, logMessage and the input echo write only while set
  FILE* file = nullptr;     // the open log file, or none
  Engine* owner = nullptr;  // its output carries the failure messages

  explicit Log(Engine* owner) : owner(owner) {}

  // Opens the log when the setting createLog is on and the log is not open yet.
  void open();
  // Clears isOpen; flushes and closes the file when there is one.
  void close();
  // The frame of lines at the top of a newly created numbered file.
  void writeHeader();
  // Writes text exactly as given (no formatting) while the log is open.
  void writeRaw(const char* text, size_t length);
};

// Creates the folders of a path level by level ("a\b\" makes "a\" then "a\b\"); whatever
// follows the last "\" is a file name and is ignored. An existing folder is no error. At any
// other failure prints "Error creating directory!" on standard output and returns false.
bool createFolders(const char* path);
