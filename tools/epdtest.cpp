// The EPD test-suite runner and its best-move check.
#include <cinttypes>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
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

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n'; }

// The move text as compared: trailing check, mate and annotation marks dropped, castling written
// with zeros taken as written with letters.
std::string comparableSan(std::string text) {
  while (!text.empty() && (text.back() == '+' || text.back() == '#' || text.back() == '!' ||
                           text.back() == '?'))
    text.pop_back();
  if (text == "0-0") return "O-O";
  if (text == "0-0-0") return "O-O-O";
  return text;
}

// The operands of every "bm" and every "am" operation of an EPD line: the operations follow the
// four position fields, each an opcode, its operands (a quoted string is one operand) and ";".
struct EpdMoves {
  bool hasBest = false;
  bool hasAvoid = false;
  std::vector<std::string> best;
  std::vector<std::string> avoid;
};

EpdMoves readEpdMoves(const char* line) {
  EpdMoves moves;
  const char* at = line;
  for (int field = 0; field < 4; ++field) {
    while (*at != '\0' && isBlank(*at)) ++at;
    if (*at == '\0') return moves;
    while (*at != '\0' && !isBlank(*at)) ++at;
  }
  for (;;) {
    while (*at != '\0' && (isBlank(*at) || *at == ';')) ++at;
    if (*at == '\0') return moves;
    const char* opcodeStart = at;
    while (*at != '\0' && !isBlank(*at) && *at != ';') ++at;
    const std::string opcode(opcodeStart, at);
    std::vector<std::string>* operands = nullptr;
    if (opcode == "bm") {
      moves.hasBest = true;
      operands = &moves.best;
    } else if (opcode == "am") {
      moves.hasAvoid = true;
      operands = &moves.avoid;
    }
    for (;;) {
      while (*at != '\0' && isBlank(*at)) ++at;
      if (*at == '\0') return moves;
      if (*at == ';') {
        ++at;
        break;
      }
      std::string operand;
      if (*at == '"') {
        const char* start = ++at;
        while (*at != '\0' && *at != '"') ++at;
        operand.assign(start, at);
        if (*at == '"') ++at;
      } else {
        const char* start = at;
        while (*at != '\0' && !isBlank(*at) && *at != ';') ++at;
        operand.assign(start, at);
      }
      if (operands) operands->push_back(comparableSan(operand));
    }
  }
}

}  // namespace

bool ExtraProtocol::checkEpdSolution(Position& position, const char* line, Move move) {
  const EpdMoves moves = readEpdMoves(line);
  // No move (its text is "xxxx") equals no operand.
  const std::string san = move == 0 ? std::string() : comparableSan(moveToSan(position, move));
  auto named = [&san](const std::vector<std::string>& operands) {
    if (san.empty() || san == "xxxx") return false;
    for (const std::string& operand : operands)
      if (operand == san) return true;
    return false;
  };
  if (moves.hasBest) return named(moves.best);
  if (moves.hasAvoid) return !named(moves.avoid);
  return false;
}
