// The settings file "brenvo.ini": one key ending in a colon and one value a line.
#include "engine/settings.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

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

// The values the reader refused, one note each, for the log (which opens after the file is read).
std::vector<std::string> refusedValues;

// A numeric key: the range of its number as written (percent of a ply for the reductions and
// extensions), inclusive, and how the number is stored. Inside the ranges the search keeps its
// clock and every depth fits its field; where a UCI option sets the same field the range is the
// option's. A number outside keeps the field as it was, as an out-of-range option does.
struct NumericKey {
  const char* name;
  int32_t low, high;
  bool zeroKeeps;  // the four sizes: 0 keeps the current size, without a note
  void (*store)(int32_t number);
  bool pieceValue;  // initPieceValues follows the line, whatever its value
};

// Percent of a ply, stored in sixteenths of a ply, truncated toward zero.
int16_t toPlyFraction(int32_t percent) { return static_cast<int16_t>(percent * 16 / 100); }

const NumericKey numericKeys[] = {
    {"HashMB:", 1, 1024, true, [](int32_t n) { settings.hashMB = uint32_t(n); }, false},
    {"PHashMB:", 1, 64, true, [](int32_t n) { settings.pawnHashMB = uint32_t(n); }, false},
    {"EHashMB:", 1, 512, true, [](int32_t n) { settings.evalHashMB = uint32_t(n); }, false},
    {"EGTBCacheMB:", 1, 64, true,
     [](int32_t n) { settings.tablebaseCacheBytes = uint32_t(n) * 1048576u; }, false},
    {"AspirationWindow:", 0, 9000, false, [](int32_t n) { settings.aspirationWindow = int16_t(n); },
     false},
    // A score the search can give: beyond it the test would hold always or never.
    {"ResignValue:", -32767, 32767, false, [](int32_t n) { settings.resignValue = n; }, false},
    {"NullMoveMin:", 0, 600, false, [](int32_t n) { settings.nullMoveMin = toPlyFraction(n); },
     false},
    {"NullMoveMax:", 0, 600, false, [](int32_t n) { settings.nullMoveMax = toPlyFraction(n); },
     false},
    {"CheckExtension:", 0, 500, false,
     [](int32_t n) { settings.checkExtension = toPlyFraction(n); }, false},
    {"RecapExtension:", 0, 500, false,
     [](int32_t n) { settings.recaptureExtension = toPlyFraction(n); }, false},
    {"SingleRepCheckExtension:", 0, 500, false,
     [](int32_t n) { settings.oneReplyExtension = toPlyFraction(n); }, false},
    {"MateThreatExtension:", 0, 500, false,
     [](int32_t n) { settings.mateThreatExtension = toPlyFraction(n); }, false},
    {"PawnPushExtension:", 0, 500, false,
     [](int32_t n) { settings.pawnPushExtension = toPlyFraction(n); }, false},
    {"PawnValue:", -2000, 2000, false, [](int32_t n) { settings.pawnValue = int16_t(n); }, true},
    {"KnightValue:", -2000, 2000, false, [](int32_t n) { settings.knightValue = int16_t(n); },
     true},
    {"BishopValue:", -2000, 2000, false, [](int32_t n) { settings.bishopValue = int16_t(n); },
     true},
    {"RookValue:", -2000, 2000, false, [](int32_t n) { settings.rookValue = int16_t(n); }, true},
    {"QueenValue:", -2000, 2000, false, [](int32_t n) { settings.queenValue = int16_t(n); }, true},
};

void applyNumeric(const NumericKey& key, const std::string& value) {
  const int32_t number = toInteger(value);
  if (number >= key.low && number <= key.high) {
    key.store(number);
  } else if (!key.zeroKeeps || number != 0) {
    refusedValues.push_back("Settings file: " + std::string(key.name) + " " + value +
                            " is out of range (" + std::to_string(key.low) + " to " +
                            std::to_string(key.high) + "), the setting stays as it was\n");
  }
  if (key.pieceValue) initPieceValues();
}

// The keys whose value is a word.
struct Key {
  const char* name;
  void (*apply)(const std::string& value);
};

const Key keys[] = {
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
  refusedValues.clear();
  // A FIFO or a device of that name is no settings file, and is never waited on.
  FILE* file = openRegularStream("brenvo.ini", "r");
  if (file == nullptr) return;
  std::string line, key, value;
  while (readLine(file, line)) {
    size_t pos = 0;
    if (!nextWord(line, pos, key) || !nextWord(line, pos, value)) continue;
    if (key[0] == ';' || key[0] == '[') continue;  // comment or section header
    bool numeric = false;
    for (const NumericKey& entry : numericKeys) {
      if (key == entry.name) {
        applyNumeric(entry, value);
        numeric = true;
        break;
      }
    }
    if (numeric) continue;
    for (const Key& entry : keys) {
      if (key == entry.name) {
        entry.apply(value);
        break;
      }
    }
  }
  std::fclose(file);
}

const std::vector<std::string>& settingsFileNotes() { return refusedValues; }
