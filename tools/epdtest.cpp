// The EPD test-suite runner and its best-move check.
#include <cinttypes>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/position.h"
#include "engine/engine.h"
#include "eval/evalcache.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "protocols/extra.h"
#include "search/searcher.h"
#include "search/transposition.h"
#include "tools/textfile.h"

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}

// The operands of every "bm" and every "am" operation of an EPD line: the operations follow the
// four position fields (six when the line carries the halfmove and fullmove numbers, as the FEN
// reader takes them), each an opcode, its operands (a quoted string is one operand) and ";".
struct EpdMoves {
  bool hasBest = false;
  bool hasAvoid = false;
  std::vector<std::string> best;
  std::vector<std::string> avoid;
};

// A field of digits alone: the halfmove clock or the fullmove number of a FEN; an opcode begins
// with a letter.
bool isNumberField(const char* at) {
  const char* start = at;
  while (*at >= '0' && *at <= '9') ++at;
  return at != start && (*at == '\0' || isBlank(*at));
}

const char* skipBlanks(const char* at) {
  while (*at != '\0' && isBlank(*at)) ++at;
  return at;
}

const char* skipWord(const char* at) {
  while (*at != '\0' && !isBlank(*at)) ++at;
  return at;
}

// A promotion written apart from its move, as in "f8 = Q": a word that begins with "=" after a
// move to the first or last rank, or a lone promotion letter (marks may follow) after such a move
// or after a "=", belongs to the operand before it.
bool continuesPromotion(const std::string& before, const std::string& word) {
  if (before.empty() || word.empty()) return false;
  const char last = before.back();
  const bool onEndRank = last == '1' || last == '8';
  if (word[0] == '=') return onEndRank;
  const bool lone = std::strchr("QRBN", word[0]) != nullptr &&
                    word.find_first_not_of("+#!?", 1) == std::string::npos;
  return lone && (onEndRank || last == '=');
}

EpdMoves readEpdMoves(const char* line) {
  EpdMoves moves;
  const char* at = line;
  for (int field = 0; field < 4; ++field) {
    at = skipBlanks(at);
    if (*at == '\0') return moves;
    at = skipWord(at);
  }
  // The halfmove clock and the fullmove number, when the line carries them (a lone number is
  // taken as the clock, as the FEN reader takes it).
  for (int field = 0; field < 2; ++field) {
    at = skipBlanks(at);
    if (!isNumberField(at)) break;
    at = skipWord(at);
  }
  for (;;) {
    while (*at != '\0' && (isBlank(*at) || *at == ';')) ++at;
    if (*at == '\0') return moves;
    const char* opcodeStart = at;
    while (*at != '\0' && !isBlank(*at) && *at != ';') ++at;
    const std::string opcode(opcodeStart, at);
    std::vector<std::string>* operands = nullptr;
    bool lastUnquoted = false;  // the operand before was a word of its own, not quoted
    if (opcode == "bm") {
      moves.hasBest = true;
      operands = &moves.best;
    } else if (opcode == "am") {
      moves.hasAvoid = true;
      operands = &moves.avoid;
    }
    for (;;) {
      at = skipBlanks(at);
      if (*at == '\0') return moves;
      if (*at == ';') {
        ++at;
        break;
      }
      std::string operand;
      const bool quoted = *at == '"';
      if (quoted) {
        const char* start = ++at;
        while (*at != '\0' && *at != '"') ++at;
        operand.assign(start, at);
        if (*at == '"') ++at;
      } else {
        const char* start = at;
        while (*at != '\0' && !isBlank(*at) && *at != ';') ++at;
        operand.assign(start, at);
      }
      if (!operands) continue;
      if (!quoted && lastUnquoted && continuesPromotion(operands->back(), operand))
        operands->back() += operand;
      else
        operands->push_back(operand);
      lastUnquoted = !quoted;
    }
  }
}

// The same move: the same squares, promotion and castling.
bool sameMove(Move a, Move b) {
  return Origen(a) == Origen(b) && Destino(a) == Destino(b) && Promocion(a) == Promocion(b) &&
         Enroque(a) == Enroque(b);
}

}  // namespace

bool ExtraProtocol::checkEpdSolution(Position& position, const char* line, Move move,
                                     std::vector<std::string>* notes) {
  const EpdMoves moves = readEpdMoves(line);
  if (!moves.hasBest && !moves.hasAvoid) return false;
  // The "bm" operation decides when the line has both.
  const bool best = moves.hasBest;
  const char* opcode = best ? "bm" : "am";
  // Each operand is read as a move of the position; one that names no legal move, or more than
  // one, names nothing. No move (0) is named by no operand.
  bool named = false;
  for (const std::string& operand : best ? moves.best : moves.avoid) {
    const MoveReading reading = readMoveText(position, operand);
    const bool single = reading.moves.size() == 1 || reading.ownSan;
    if (notes && reading.moves.empty())
      notes->push_back("Operand " + operand + " of " + opcode + " names no legal move");
    else if (notes && !single)
      notes->push_back("Operand " + operand + " of " + opcode + " names more than one move");
    if (!single || move == 0) continue;
    for (Move each : reading.moves) named = named || sameMove(each, move);
  }
  return best ? named : !named;
}

// ---- the runner ----

namespace {

constexpr int32_t MaxSeconds = 21474836;   // seconds x 100 must fit a signed 32-bit integer
constexpr size_t MaxEpdLineLength = 4095;  // a longer line is refused

// What the seconds line says, read as a decimal integer: blanks and a sign may lead, reading
// stops at the first character that is no digit, no digits give 0. Values beyond the limit in
// either direction saturate (a string of any number of digits is read without overflow).
int64_t readSeconds(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > int64_t(MaxSeconds) + 1) value = int64_t(MaxSeconds) + 1;
  }
  return negative ? -value : value;
}

// A percentage of the run, in single precision; 0 for a run of no position.
float percentOf(int32_t part, int32_t whole) {
  if (whole <= 0) return 0.0f;
  return static_cast<float>(part) / static_cast<float>(whole) * 100.0f;
}

// Seconds since a start, from a fresh reading of the clock.
double secondsSince(uint32_t start) { return elapsedTime(start) / 100.0; }

// Nodes per second: 0 when no time has passed, at most the largest signed 32-bit value.
int32_t nodesPerSecond(uint64_t nodes, double seconds) {
  if (!(seconds > 0.0)) return 0;
  const double rate = static_cast<double>(nodes) / seconds;
  if (!(rate < 2147483647.0)) return INT32_MAX;
  return static_cast<int32_t>(rate);
}

// A report file: every line is flushed as soon as it is written, so a run ended in the middle
// (by "quit") leaves whole lines.
void writeLine(FILE* file, const std::string& text) {
  fwrite(text.data(), 1, text.size(), file);
  fputc('\n', file);
  fflush(file);
}

void writeFormatted(FILE* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
void writeFormatted(FILE* file, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vfprintf(file, format, args);
  va_end(args);
  fflush(file);
}

// Closes a report file: true when any write to it failed, the last flush included.
bool closeReport(FILE* file) {
  const bool failed = ferror(file) != 0;
  return fclose(file) != 0 || failed;
}

// The two report names: the entered name without the extension of its file name (the last "."
// after the last "/" or "\\"), or the whole name when the file name has none, with the suffix.
std::string reportName(const std::string& name, const char* suffix) {
  const size_t folderEnd = name.find_last_of("/\\");
  const size_t fileStart = folderEnd == std::string::npos ? 0 : folderEnd + 1;
  const size_t dot = name.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot >= fileStart;
  return (hasExtension ? name.substr(0, dot) : name) + suffix;
}

}  // namespace

void ExtraProtocol::runEpdTest() {
  const std::string name = askForFileName();

  FILE* suite = openReadableFile(name);
  if (!suite) {
    output(engine, "I can't open the file %s!\n", name.c_str());
    return;
  }

  output(engine, "Seconds per position: ");
  std::string secondsLine;
  readInputLine(secondsLine);
  const int64_t seconds = readSeconds(secondsLine);
  if (seconds < 1) {
    output(engine, "The time must be >= 1 sec\n");
    fclose(suite);
    return;
  }
  if (seconds > MaxSeconds) {
    output(engine, "The time must be <= %d sec\n", MaxSeconds);
    fclose(suite);
    return;
  }
  const int32_t timePerPosition = static_cast<int32_t>(seconds) * 100;

  const std::string resultsName = reportName(name, "-results.txt");
  const std::string notFoundName = reportName(name, "-notfound.epd");
  FILE* results = openFile(resultsName.c_str(), "a");
  if (!results) {
    output(engine, "I couldn't open file %s for printing the results!\n", resultsName.c_str());
    fclose(suite);
    return;
  }
  FILE* notFound = openFile(notFoundName.c_str(), "a");
  if (!notFound) {
    output(engine, "I couldn't open file %s for store not found positions!\n",
           notFoundName.c_str());
    fclose(suite);
    fclose(results);
    return;
  }

  writeLine(results, engineName);
  writeLine(results, "EPD Test-Suite: " + name);
  writeFormatted(results, "Seconds per position: %d\n", static_cast<int32_t>(seconds));
  writeLine(results, std::string(80, '-'));
  const uint32_t runStart = currentTime();

  int32_t read = 0;  // positions searched
  int32_t solved = 0;
  int32_t blocks = 0;  // blocks printed: the positions and the lines refused
  size_t lineNumber = 0;
  SearchStats total;
  std::string line;
  // A line that holds no position gets its block, but no search, no count and no place among
  // the lines not found.
  auto refuse = [&](const std::string& shown) {
    output(engine, "Line refused: not searched, not counted\n");
    writeLine(results, shown);
    writeLine(results, "Result: REFUSED");
    writeLine(results, std::string(80, '-'));
  };
  while (readTextLine(suite, line)) {
    ++lineNumber;
    if (isBlankLine(line)) continue;                         // nothing in it: no block, no count
    output(engine, "\nPosition N\xC2\xBA %d:\n", ++blocks);  // "Nº", in UTF-8
    if (line.size() > MaxEpdLineLength) {
      char note[160];
      snprintf(note, sizeof note,
               "Line %zu of the file is too long: %zu characters, at most %zu are read", lineNumber,
               line.size(), MaxEpdLineLength);
      output(engine, "%s\n", note);
      refuse(note);
      continue;
    }
    output(engine, "%s\n", line.c_str());
    // The FEN reader's error lines follow the line they belong to.
    if (!position.setFromFen(line.c_str())) {
      refuse(line);
      continue;
    }
    ++read;
    transpositionTable.clear();
    evalCache.clear();
    timeControl.setFixedTime(static_cast<uint32_t>(timePerPosition));
    searcher.maxDepth = 40;  // a timed search; the search mode is left as it is
    writeLine(results, line);

    startClock(searcher.startTime);
    const uint32_t searchStart = searcher.startTime;
    Move move = 0;
    searcher.think(move, position);
    const std::string san = moveToSan(position, move);
    total.add(searchStats);
    writeFormatted(results, "Brenvo's move: %s Eval: %d Depth: %u Time: %.2f Nodes: %" PRIu64 "\n",
                   san.c_str(), searcher.score / 100, searcher.iteration, secondsSince(searchStart),
                   searchStats.nodes);
    writeLine(results, "");

    // The operands that name no move are told in the block, before its verdict.
    std::vector<std::string> notes;
    const bool solution = checkEpdSolution(position, line.c_str(), move, &notes);
    for (const std::string& note : notes) {
      output(engine, "%s\n", note.c_str());
      writeLine(results, note);
    }
    if (solution) {
      ++solved;
      output(engine, "Solution FOUND\n");
      writeLine(results, "Result: FOUND");
    } else {
      output(engine, "Solution NOT FOUND\n");
      writeLine(results, "Result: NOT FOUND");
      writeLine(notFound, line);
    }
    writeLine(results, std::string(80, '-'));
    output(engine, "Partial results: %d/%d\n", solved, read);
  }

  total.printStatistics(position, 0);

  const int32_t unsolved = read - solved;
  const float solvedPercent = percentOf(solved, read);
  const float unsolvedPercent = percentOf(unsolved, read);
  output(engine, "\n");
  output(engine, "FINAL RESULTS:\n");
  output(engine, "---------------\n\n");
  output(engine, "Found positions            -> %d (%f%%)\n", solved, solvedPercent);
  output(engine, "Not found positions        -> %d (%f%%)\n", unsolved, unsolvedPercent);
  output(engine, "-----------------------------\n");
  output(engine, "Total positions            -> %d (100.00%%)\n", read);
  output(engine, "Total time                 -> %f seg.\n\n", secondsSince(runStart));

  writeLine(results, "");
  writeFormatted(results, "POSITIONS:      %d\n", read);
  writeFormatted(results, "FOUND:          %d (%.2f%%)\n", solved, solvedPercent);
  writeFormatted(results, "NOT FOUND:      %d (%.2f%%)\n", unsolved, unsolvedPercent);
  writeFormatted(results, "TOTAL TIME:     %.2f seg\n", secondsSince(runStart));
  writeFormatted(results, "TOTAL NODES:    %" PRIu64 "\n", total.nodes);
  writeFormatted(results, "NPS:            %d\n",
                 nodesPerSecond(total.nodes, secondsSince(runStart)));
  writeLine(results, std::string(80, '='));
  writeLine(results, "");

  fclose(suite);
  // A report that lost a write (a full disk, say) is incomplete: the console names it.
  const bool resultsLost = closeReport(results);
  const bool notFoundLost = closeReport(notFound);
  if (resultsLost)
    output(engine, "I couldn't write file %s: its report is incomplete!\n", resultsName.c_str());
  if (notFoundLost)
    output(engine, "I couldn't write file %s: its report is incomplete!\n", notFoundName.c_str());
}
