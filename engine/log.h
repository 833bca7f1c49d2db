#pragma once
// The engine's log file: either one file "brenvolog.txt" that every run appends to, or a new
// numbered file "<logFolder>log<nnnnn>.txt" for each opening.
#include <cstddef>

struct Engine;

struct Log {
  // The size of the buffer that collects the log's text between writes to the file.
  static constexpr size_t bufferSize = 4096;

  bool isOpen = false;      // output, logMessage and the input echo write only while set
  int file = -1;            // the descriptor of the open log file, or -1
  Engine* owner = nullptr;  // its output carries the failure messages

  explicit Log(Engine* owner) : owner(owner) {}
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  // Opens the log when the setting createLog is on and the log is not open yet.
  void open();
  // Clears isOpen; flushes and closes the file when there is one.
  void close();
  // The frame of lines at the top of a newly created numbered file.
  void writeHeader();
  // Writes text exactly as given (no formatting) while the log is open. The text collects in
  // the buffer; when the buffer is full, the file gets its whole lines and the start of a line
  // waits for the rest, so that several engines appending to one file never cut into each
  // other's lines. A line longer than the buffer goes out in a write of its own.
  void writeRaw(const char* text, size_t length);
  // Writes out everything in the buffer.
  void flush();

 private:
  // Writes first and then second to the file in one write where it can; a write that fails
  // (a full disk, a file-size limit) closes the log, and false is returned.
  bool writeOut(const char* first, size_t firstLength, const char* second, size_t secondLength);
  // Closes the file, dropping what is in the buffer.
  void closeFile();

  char buffer[bufferSize];
  size_t used = 0;  // bytes of text in buffer
};

// Creates the folders of a path level by level ("a\b\" makes "a\" then "a\b\"); whatever
// follows the last "\" is a file name and is ignored. An existing folder is no error. At any
// other failure prints "Error creating directory!" on standard output and returns false.
bool createFolders(const char* path);
