#include "engine/log.h"

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <string>

#include "engine/engine.h"
#include "engine/settings.h"
#include "platform/console.h"
#include "platform/files.h"

namespace {

constexpr size_t nameBufferSize = 256;
constexpr unsigned numberedFiles = 100000;

// The 24-character local date and time, "Sun Dec 27 13:51:18 2026", in English whatever the
// locale.
void formatDate(char* text, size_t size) {
  static const char days[7][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char months[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  time_t now = time(nullptr);
  tm local;
  if (!localtime_r(&now, &local)) {
    snprintf(text, size, "%s", "");
    return;
  }
  snprintf(text, size, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", days[local.tm_wday % 7],
           months[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
           local.tm_year + 1900);
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

bool createFolders(const char* path) {
  // Whatever follows the last separator is a file name; each folder level is created by its
  // full path, separators kept ("a\", then "a\b\").
  const char* last = nullptr;
  for (const char* at = path; *at; ++at)
    if (isSeparator(*at)) last = at;
  if (!last) return true;
  size_t end = size_t(last - path) + 1;
  std::string level;
  for (size_t i = 0; i < end; ++i) {
    level.push_back(path[i]);
    if (!isSeparator(path[i])) continue;
    if (!makeFolder(level.c_str())) {
      static const char message[] = "Error creating directory!\n";
      writeStdout(message, sizeof message - 1);
      return false;
    }
  }
  return true;
}

void Log::open() {
  if (!settings.createLog || isOpen) return;

  if (settings.logInSingleFile) {
    // Appended to: other engines may write into the same file at the same time.
    file = openRegularFile("brenvolog.txt", O_WRONLY | O_CREAT | O_APPEND);
    if (file < 0) {
      output(owner, "I couldn't open file brenvolog.txt\n");
      return;
    }
    isOpen = true;
    return;
  }

  // The folder names a folder whether or not its text ends with a separator; an empty text is
  // the working folder.
  std::string folder = settings.logFolder;
  if (!folder.empty() && !isSeparator(folder.back())) folder.push_back('/');
  // "%slog%05d.txt" must fit the name buffer: at most 243 characters of folder.
  if (folder.size() + strlen("log00000.txt") >= nameBufferSize) {
    output(owner, "I can't create a log file!\n");
    return;
  }
  createFolders(folder.c_str());

  char name[nameBufferSize];
  for (unsigned n = 0; n < numberedFiles; ++n) {
    snprintf(name, sizeof name, "%slog%05u.txt", folder.c_str(), n);
    // Created exclusively: a name already taken (by this or another engine) is skipped.
    file = createFileExclusive(name);
    if (file >= 0) {
      isOpen = true;
      writeHeader();
      flush();
      return;
    }
  }
  // Every number taken: append to the last name tried.
  file = openRegularFile(name, O_WRONLY | O_CREAT | O_APPEND);
  if (file < 0) {
    output(owner, "I can't create a log file!\n");
    return;
  }
  isOpen = true;
}

void Log::close() {
  isOpen = false;
  if (file >= 0) {
    flush();
    closeFile();
  }
}

void Log::writeHeader() {
  if (file < 0) return;
  char date[64];
  formatDate(date, sizeof date);
  const std::string frame = "+---------------------------\n";
  const std::string header = frame + "+ " + engineName + " LogFile\n" + "+ Info: " + infoText +
                             "\n" + "+ " + date + "\n" + frame + "\n";
  writeRaw(header.data(), header.size());
}

void Log::writeRaw(const char* text, size_t length) {
  if (!isOpen || file < 0) return;
  while (length > 0) {
    const size_t taken = std::min(length, bufferSize - used);
    memcpy(buffer + used, text, taken);
    used += taken;
    text += taken;
    length -= taken;
    if (length == 0) return;

    // The buffer is full and more text follows: the file gets the whole lines, and the start
    // of a line stays behind for its rest.
    const char* lastEnd = static_cast<const char*>(memrchr(buffer, '\n', used));
    if (lastEnd) {
      const size_t whole = size_t(lastEnd - buffer) + 1;
      if (!writeOut(buffer, whole, nullptr, 0)) return;
      memmove(buffer, buffer + whole, used - whole);
      used -= whole;
      continue;
    }
    // One line fills the whole buffer: it goes out with its rest, up to its end when this text
    // holds it.
    const char* end = static_cast<const char*>(memchr(text, '\n', length));
    const size_t rest = end ? size_t(end - text) + 1 : length;
    if (!writeOut(buffer, used, text, rest)) return;
    used = 0;
    text += rest;
    length -= rest;
  }
}

void Log::flush() {
  if (file < 0 || used == 0) return;
  if (writeOut(buffer, used, nullptr, 0)) used = 0;
}

bool Log::writeOut(const char* first, size_t firstLength, const char* second, size_t secondLength) {
  if (writeWhole(file, first, firstLength, second, secondLength)) return true;
  // The file takes no more (a full disk, a file-size limit, an error): the log ends here, as a
  // log that could not be opened, and the engine goes on without it. Nothing more is written
  // after what the file took, so no later line is joined to a line it cut short.
  isOpen = false;
  closeFile();
  return false;
}

void Log::closeFile() {
  closeDescriptor(file);
  file = -1;
  used = 0;
}
