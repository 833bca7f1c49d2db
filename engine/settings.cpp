// The settings file "brenvo.ini": one key ending in a colon and one value a line.
#include "engine/settings.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "eval/piecevalues.h"
#include "platform/files.h"

namespace {

// Longest line the reader takes; a line of this many characters or more ends the reading.
constexpr size_t LineLimit = 4096;

// A leading decimal integer: optional blanks and sign, then digits up to the first other
// character; no digits give 0. Held in 32 bits (a longer number stops at the 32-bit limit).
int32_t toInteger(const std::string& word) {
  size_t i = 0;
  while (i < word.size() && (word[i] == ' ' || word[i] == '\t')) ++i;
  bool negative = false;
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) negative = word[i++] == '-';
  int64_t value = 0;
  for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) {
    value = value * 10 + (word[i] - '0');
    if (value > int64_t(INT32_MAX) + 1) value = int64_t(INT32_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  return static_cast<int32_t>(value);
}

std::string lowerCased(std::string word) {
  for (char& c : word)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return word;
}

bool toBoolean(const std::string& word) { return lowerCased(word) == "true"; }

// Percent of a ply, stored in sixteenths of a ply, truncated toward zero, low 16 bits kept.
int16_t toPlyFraction(const std::string& word) {
  return static_cast<int16_t>(int64_t(toInteger(word)) * 16 / 100);
}

// The four size keys: 0 keeps the current size, and so do sizes that do not fit (negative, or
// 4096 MB and more, whose byte count passes 32 bits).
bool toSize(const std::string& word, uint32_t& megabytes) {
  const int32_t n = toInteger(word);
  if (n <= 0 || n >= 4096) return false;
  megabytes = static_cast<uint32_t>(n);
  return true;
}

void setPieceValue(int16_t& field, const std::string& word) {
  field = static_cast<int16_t>(toInteger(word));
  initPieceValues();
}

struct Key {
  const char* name;
  void (*apply)(const std::string& value);
};

const Key keys[] = {
    {"HashMB:", [](const std::string& v) { toSize(v, settings.hashMB); }},
    {"PHashMB:", [](const std::string& v) { toSize(v, settings.pawnHashMB); }},
    {"EHashMB:", [](const std::string& v) { toSize(v, settings.evalHashMB); }},
    {"EGTBCacheMB:",
     [](const std::string& v) {
       uint32_t megabytes;
       if (toSize(v, megabytes)) settings.tablebaseCacheBytes = megabytes * 1048576u;
     }},
    {"OPNBookFile:", [](const std::string& v) { settings.bookFile = lowerCased(v); }},
    {"Resign:", [](const std::string& v) { settings.resign = toBoolean(v); }},
    {"CreateLog:", [](const std::string& v) { settings.createLog = toBoolean(v); }},
    {"LogInSingleFile:", [](const std::string& v) { settings.logInSingleFile = toBoolean(v); }},
    {"UniqueLogPerGame:", [](const std::string& v) { settings.uniqueLogPerGame = toBoolean(v); }},
    {"OpeningsBook:", [](const std::string& v) { settings.ownBook = toBoolean(v); }},
    {"ExtraInfo:", [](const std::string& v) { settings.extraInfo = toBoolean(v); }},
    {"LazyEval:", [](const std::string& v) { settings.lazyEval = toBoolean(v); }},
    {"NullMove:", [](const std::string& v) { settings.nullMove = toBoolean(v); }},
    {"Futility:", [](const std::string& v) { settings.futility = toBoolean(v); }},
    {"DeltaPrune:", [](const std::string& v) { settings.deltaPrune = toBoolean(v); }},
    {"IID:", [](const std::string& v) { settings.iid = toBoolean(v); }},
    {"LogFolder:", [](const std::string& v) { settings.logFolder = v; }},
    {"EGTBDir:", [](const std::string& v) { settings.tablebaseFolder = v; }},
    {"AspirationWindow:",
     [](const std::string& v) { settings.aspirationWindow = static_cast<int16_t>(toInteger(v)); }},
    {"ResignValue:", [](const std::string& v) { settings.resignValue = toInteger(v); }},
    {"NullMoveMin:", [](const std::string& v) { settings.nullMoveMin = toPlyFraction(v); }},
    {"NullMoveMax:", [](const std::string& v) { settings.nullMoveMax = toPlyFraction(v); }},
    {"CheckExtension:", [](const std::string& v) { settings.checkExtension = toPlyFraction(v); }},
    {"RecapExtension:",
     [](const std::string& v) { settings.recaptureExtension = toPlyFraction(v); }},
    {"SingleRepCheckExtension:",
     [](const std::string& v) { settings.oneReplyExtension = toPlyFraction(v); }},
    {"MateThreatExtension:",
     [](const std::string& v) { settings.mateThreatExtension = toPlyFraction(v); }},
    {"PawnPushExtension:",
     [](const std::string& v) { settings.pawnPushExtension = toPlyFraction(v); }},
    {"PawnValue:", [](const std::string& v) { setPieceValue(settings.pawnValue, v); }},
    {"KnightValue:", [](const std::string& v) { setPieceValue(settings.knightValue, v); }},
    {"BishopValue:", [](const std::string& v) { setPieceValue(settings.bishopValue, v); }},
    {"RookValue:", [](const std::string& v) { setPieceValue(settings.rookValue, v); }},
    {"QueenValue:", [](const std::string& v) { setPieceValue(settings.queenValue, v); }},
    {"Variant:",
     [](const std::string& v) {
       const std::string word = lowerCased(v);
       settings.gameVariant = word == "frc"        ? Variant::FischerRandom
                              : word == "nocastle" ? Variant::NoCastle
                                                   : Variant::Normal;
     }},
};

// Reads one line without its line end (a CR before the newline, as a file written on Windows
// has, belongs to the line end). False at the end of the file or when the line reaches LineLimit
// characters: either ends the reading.
bool readLine(FILE* file, std::string& line) {
  line.clear();
  int c = std::fgetc(file);
  if (c == EOF) return false;
  while (c != EOF && c != '\n') {
    if (c == '\r') {
      const int next = std::fgetc(file);
      if (next == '\n' || next == EOF) break;  // the CR belongs to the line end
      std::ungetc(next, file);
    }
    line.push_back(static_cast<char>(c));
    if (line.size() >= LineLimit) return false;
    c = std::fgetc(file);
  }
  return true;
}

// The next word of the line from pos on; words are separated by blanks or tabs.
bool nextWord(const std::string& line, size_t& pos, std::string& word) {
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  if (pos >= line.size()) return false;
  const size_t start = pos;
  while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') ++pos;
  word.assign(line, start, pos - start);
  return true;
}

}  // namespace

void loadSettings() {
  FILE* file = openFile("brenvo.ini", "r");
  if (file == nullptr) return;
  std::string line, key, value;
  while (readLine(file, line)) {
    size_t pos = 0;
    if (!nextWord(line, pos, key) || !nextWord(line, pos, value)) continue;
    if (key[0] == ';' || key[0] == '[') continue;  // comment or section header
    for (const Key& entry : keys) {
      if (key == entry.name) {
        entry.apply(value);
        break;
      }
    }
  }
  std::fclose(file);
}
