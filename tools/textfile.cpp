/*
 * Probes a file on opening, then hands out its lines one by one until readTextLine returns false;
 * the caller closes the file.
 */
#include "tools/textfile.h"

#include <stdio.h>
#include <stdlib.h>

#include "engine/engine.h"
#include "platform/files.h"

FILE* openReadableFile(const std::string& name) {
  FILE* file = openFile(name.c_str(), "r");
  if (!file) return nullptr;
  // A folder opens for reading on Linux but gives an error at the first read.
  const int first = getc(file);
  // An empty file also gives EOF but sets no error, so it still opens.
  if (first == EOF && ferror(file)) {
    fclose(file);
    return nullptr;
  }
  if (first != EOF) ungetc(first, file);
  return file;
}

bool readTextLine(FILE* file, std::string& line) {
  line.clear();
  char* buffer = nullptr;
  size_t capacity = 0;
  const ssize_t length = getline(&buffer, &capacity, file);
  if (length > 0) line.assign(buffer, static_cast<size_t>(length));
  // getline may allocate even when it fails, so this precedes the early return.
  free(buffer);
  if (length <= 0) return false;
  if (line.back() == '\n') {
    line.pop_back();
    // "ab\r\n" becomes "ab", but a final "ab\r" keeps its carriage return.
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  return true;
}

bool isBlankLine(const std::string& line) {
  return line.find_first_not_of(" \t\r") == std::string::npos;
}

std::string askForFileName() {
  output(engine, "EPD Filename: ");
  std::string name;
  readInputLine(name);
  const size_t newline = name.find('\n');
  // Erases everything from the first line feed on.
  if (newline != std::string::npos) name.erase(newline);
  return name;
}
