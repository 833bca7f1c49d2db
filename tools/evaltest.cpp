// The evaluation test: the FEN lines of a file taken two at a time; both positions are
// evaluated and the pair is GOOD when the two scores are equal, WRONG otherwise.
#include <string>

#include "board/position.h"
#include "engine/engine.h"
#include "eval/evaluate.h"
#include "protocols/extra.h"
#include "tools/textfile.h"

void ExtraProtocol::runEvalTest() {
  const std::string name = askForFileName();

  FILE* file = openReadableFile(name);
  if (!file) {
    output(engine, "I couldn't open the file %s!\n", name.c_str());
    return;
  }

  // Lines are read whole, whatever their length; a last line without a partner is not
  // evaluated. The evaluation caches are kept: a repeated position may come from them.
  std::string first;
  std::string second;
  while (readTextLine(file, first) && readTextLine(file, second)) {
    position.setFromFen(first.c_str());
    output(engine, "%s\n", first.c_str());
    const long firstScore = evaluate(position, -32767, 32767);
    position.setFromFen(second.c_str());
    output(engine, "%s\n", second.c_str());
    const long secondScore = evaluate(position, -32767, 32767);
    output(engine, "Eval1: %ld - Eval2: %ld - %s\n", firstScore, secondScore,
           firstScore == secondScore ? "GOOD" : "WRONG");
  }
  output(engine, "\n");
  fclose(file);
}
