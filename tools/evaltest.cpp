// The evaluation test: the FEN lines of a file taken two at a time; both positions are
// evaluated and the pair is GOOD when the two scores are equal, WRONG otherwise.
#include <string>

#include "board/position.h"
#include "engine/engine.h"
#include "eval/evaluate.h"
#include "protocols/extra.h"
#include "tools/textfile.h"

namespace {

// The next line that is not blank.
bool readPositionLine(FILE* file, std::string& line) {
  while (readTextLine(file, line))
    if (!isBlankLine(line)) return true;
  return false;
}

}  // namespace

void ExtraProtocol::runEvalTest() {
  const std::string name = askForFileName();

  FILE* file = openReadableFile(name);
  if (!file) {
    output(engine, "I couldn't open the file %s!\n", name.c_str());
    return;
  }

  // Lines are read whole, whatever their length, and blank lines are passed over; a last line
  // without a partner is not evaluated. The evaluation caches are kept: a repeated position may
  // come from them.
  std::string first;
  std::string second;
  while (readPositionLine(file, first) && readPositionLine(file, second)) {
    // Each line is printed before its set-up, so that the FEN reader's error lines follow it.
    output(engine, "%s\n", first.c_str());
    const bool firstTaken = position.setFromFen(first.c_str());
    const long firstScore = firstTaken ? evaluate(position, -32767, 32767) : 0;
    output(engine, "%s\n", second.c_str());
    const bool secondTaken = position.setFromFen(second.c_str());
    const long secondScore = secondTaken ? evaluate(position, -32767, 32767) : 0;
    if (!firstTaken || !secondTaken) {
      output(engine, "Pair refused: not evaluated\n");
      continue;
    }
    output(engine, "Eval1: %ld - Eval2: %ld - %s\n", firstScore, secondScore,
           firstScore == secondScore ? "GOOD" : "WRONG");
  }
  output(engine, "\n");
  fclose(file);
}
