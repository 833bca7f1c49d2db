#include "protocols/extra.h"

#include <string.h>

#include "board/position.h"
#include "engine/engine.h"
#include "engine/settings.h"
#include "eval/evalcache.h"
#include "eval/pawnhash.h"
#include "platform/console.h"
#include "search/transposition.h"
#include "tablebases/tablebaseaccess.h"

ExtraProtocol::ExtraProtocol(Engine* engine) : Protocol(engine) {
  finished = 0;

  // Hash tables, in this order; each failure ends the program with code 1.
  transpositionTable.allocate();
  evalCache.allocate();
  pawnHash.allocate();
  tablebases.initTablebases(settings.tablebaseFolder, settings.tablebaseCacheBytes);

  // Standard output unbuffered and flushed (standard input is read through the platform's
  // own line reader only).
  initConsole();

  logMessage(engine, "Extra support started\n");
  logMessage(engine, stdinIsConsole() ? "Console Mode\n" : "Conected with pipe\n");
}

ExtraProtocol::~ExtraProtocol() { logMessage(engine, "Extra support closed\n"); }

void ExtraProtocol::run() { readLoop(finished); }

void ExtraProtocol::inputEnded() {
  if (!runInProgress) Protocol::inputEnded();
}

void ExtraProtocol::runTool(void (ExtraProtocol::*tool)()) {
  // The runner's searches read the input while they run and hand it back to command: a test
  // typed meanwhile is ignored instead of starting inside the running one.
  if (runInProgress) return;
  runInProgress = 1;
  (this->*tool)();
  runInProgress = 0;
  position.newGame();
}

void ExtraProtocol::command(const char* line) {
  char** words = tokenize(line);
  logMessage(engine, "Extra Received: %s\n", line);
  // Out of memory, or no word at all: the line is ignored.
  if (!words || !words[0]) {
    freeTokens(words);
    return;
  }
  const char* word = words[0];
  if (strcmp(word, "quit") == 0) {
    freeTokens(words);
    shutdownEngine(0);
  } else if (strcmp(word, "xboard") == 0) {
    finished = 1;
    engine->requestedKind = ProtocolKind::WB;
  } else if (strcmp(word, "uci") == 0) {
    finished = 1;
    engine->requestedKind = ProtocolKind::UCI;
  } else if (strcmp(word, "evaltest") == 0) {
    runTool(&ExtraProtocol::runEvalTest);
  } else if (strcmp(word, "epdtest") == 0) {
    runTool(&ExtraProtocol::runEpdTest);
  }
  freeTokens(words);
}
