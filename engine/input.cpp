// Console input: tokenize, the waiting-input test, pollInput and the shared reading loop.
#include <stdlib.h>
#include <string.h>

#include "engine/driver.h"
#include "engine/engine.h"
#include "platform/input.h"
#include "protocols/protocol.h"

void* (*tokenAllocator)(size_t size) = malloc;

char** tokenize(const char* line) {
  // Words are separated by runs of blanks (character 32 only). Every run of blanks that follows
  // a non-blank character ends a word, and one more word is counted when the last character is
  // not a blank; so "go \n" gives "go" and an empty word, "\n" one empty word, "  " none.
  size_t count = 0;
  size_t length = strlen(line);
  for (size_t i = 1; i < length; ++i)
    if (line[i] == ' ' && line[i - 1] != ' ') ++count;
  if (length > 0 && line[length - 1] != ' ') ++count;

  char** words = static_cast<char**>(tokenAllocator((count + 1) * sizeof(char*)));
  if (!words) return nullptr;
  const char* at = line;
  for (size_t w = 0; w < count; ++w) {
    while (*at == ' ') ++at;
    size_t size = 0;
    while (at[size] != '\0' && at[size] != ' ' && at[size] != '\n') ++size;
    char* word = static_cast<char*>(tokenAllocator(size + 1));
    if (!word) {
      words[w] = nullptr;
      freeTokens(words);
      return nullptr;
    }
    memcpy(word, at, size);
    word[size] = '\0';
    words[w] = word;
    at += size;
  }
  words[count] = nullptr;
  return words;
}

void freeTokens(char** tokens) {
  if (!tokens) return;
  for (char** word = tokens; *word; ++word) free(*word);
  free(tokens);
}

int tokenCount(char* const* tokens) {
  int count = 0;
  if (tokens)
    while (tokens[count]) ++count;
  return count;
}

uint32_t inputAvailable() { return standardInput().available() ? 1 : 0; }

bool tryReadInputLine(std::string& line) {
  size_t dropped = 0;
  if (!standardInput().readLine(line, dropped)) return false;
  // A line put back by unreadInputLines is in the log already.
  if (engine && engine->log && engine->log->isOpen && !standardInput().lastLineWasUnread()) {
    engine->log->writeRaw(line.data(), line.size());
    if (dropped > 0)
      logMessage(engine, "Input line too long: %zu characters dropped\n", dropped);
  }
  return true;
}

void readInputLine(std::string& line) {
  // The interface has gone (end of input or a read error): end in order.
  if (!tryReadInputLine(line)) shutdownEngine(0);
}

bool inputHasEnded() { return standardInput().atEnd(); }

void unreadInputLines(const std::deque<std::string>& lines) { standardInput().unread(lines); }

bool pollInput() {
  if (inputAvailable() == 0) return false;
  LineReader& input = standardInput();
  if (input.atEnd()) {
    // No line will come any more. The protocol hears it once and decides what it means for
    // the running search; without a protocol the process ends as the reading loops end it.
    if (!input.takeEndNotice()) return false;
    if (!engine || !engine->protocol) shutdownEngine(0);
    engine->protocol->inputEnded();
    return true;
  }
  std::string line;  // its own buffer: the interrupted handler may still hold its line
  readInputLine(line);
  if (engine && engine->protocol) engine->protocol->command(line.c_str());
  return true;
}

void Protocol::readLoop(const uint8_t& finished) {
  std::string line;
  while (!finished) {
    readInputLine(line);
    command(line.c_str());
  }
}

void Protocol::inputEnded() { shutdownEngine(0); }
