#include "engine/log.h"

#include <stdio.h>
#include <string.h>
#include <time.h>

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
    file = openRegularStream("brenvolog.txt", "a");
    if (!file) {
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
    if (file) {
      writeHeader();
      isOpen = true;
      fflush(file);
      return;
    }
  }
  // Every number taken: append to the last name tried.
  file = openRegularStream(name, "a");
  if (!file) {
    output(owner, "I can't create a log file!\n");
    return;
  }
  isOpen = true;
}

void Log::close() {
  isOpen = false;
  if (file) {
    fflush(file);
    fclose(file);
    file = nullptr;
  }
}

void Log::writeHeader() {
  if (!file) return;
  char date[64];
  formatDate(date, sizeof date);
  fputs("+---------------------------\n", file);
  fprintf(file, "+ %s LogFile\n", engineName.c_str());
  fprintf(file, "+ Info: %s\n", infoText.c_str());
  fprintf(file, "+ %s\n", date);
  fputs("+---------------------------\n\n", file);
}

void Log::writeRaw(const char* text, size_t length) {
  if (isOpen && file) fwrite(text, 1, length, file);
}
