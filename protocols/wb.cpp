// The WinBoard protocol object: construction, the feature line and the command handler of every
// search mode. The game loop is in wbloop.cpp.
#include "protocols/wb.h"

#include <string.h>

#include <string>

#include "board/position.h"
#include "engine/engine.h"
#include "engine/settings.h"
#include "eval/evalcache.h"
#include "eval/evaluate.h"
#include "eval/pawnhash.h"
#include "platform/console.h"
#include "search/searcher.h"
#include "search/transposition.h"
#include "tablebases/tablebaseaccess.h"

int32_t wbInteger(const char* word) {
  if (!word) return 0;
  const char* p = word;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > int64_t(INT32_MAX) + 1) value = int64_t(INT32_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  return static_cast<int32_t>(value);
}

namespace {

// Leading decimal digits of p as a non-negative count, capped; p moves past them.
int64_t readDigits(const char*& p) {
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p)
    if (value < 100000000) value = value * 10 + (*p - '0');
  return value;
}

uint32_t capped(int64_t centiseconds) {
  if (centiseconds < 0) return 0;
  return centiseconds > INT32_MAX ? INT32_MAX : static_cast<uint32_t>(centiseconds);
}

// A word the handlers can read as an argument: present and not empty.
const char* argument(char** words, int count, int index) {
  if (index >= count || !words[index] || words[index][0] == '\0') return nullptr;
  return words[index];
}

bool is(const char* word, const char* name) { return strcmp(word, name) == 0; }

// Lines the idle table takes without a reply.
bool isIgnored(const char* word) {
  static const char* const ignored[] = {"accepted", "rejected", "random", "name",
                                        "ics",      "computer", "rating", "xboard",
                                        "hint",     "bk",       "draw",   "otherengine"};
  for (const char* name : ignored)
    if (is(word, name)) return true;
  return false;
}

// Commands of the idle table that change the game or the engine's state; while pondering or
// analysing they stop the search and wait until it has returned.
bool actsWhenIdle(const char* word) {
  static const char* const acting[] = {
      "uci",   "clearh", "eval",     "tbrep",  "protover", "variant", "level",
      "st",    "sd",     "setboard", "undo",   "remove",   "white",   "black",
      "board", "go",     "analyze",  "result", "new",      "perft",   "usermove"};
  for (const char* name : acting)
    if (is(word, name)) return true;
  return checkMoveSyntax(word);
}

bool isMoveLine(const char* word) { return is(word, "usermove") || checkMoveSyntax(word); }

const char* moveText(char** words, int count) {
  return count > 1 && words[1] && words[1][0] != '\0' ? words[1] : words[0];
}

}  // namespace

uint32_t wbBaseCentiseconds(const char* word) {
  if (!word) return 0;
  const char* p = word;
  if (*p == '+') ++p;
  if (*p == '-') return 0;
  int64_t total = readDigits(p) * 6000;
  if (*p == ':') {
    ++p;
    total += readDigits(p) * 100;
  }
  return capped(total);
}

uint32_t wbSecondsCentiseconds(const char* word) {
  if (!word) return 0;
  const char* p = word;
  if (*p == '+') ++p;
  if (*p == '-') return 0;
  int64_t total = readDigits(p) * 100;
  if (*p == '.') {
    ++p;
    if (*p >= '0' && *p <= '9') total += 10 * (*p++ - '0');
    if (*p >= '0' && *p <= '9') total += *p - '0';
  }
  return capped(total);
}

WBProtocol::WBProtocol(Engine* engine) : Protocol(engine) {
  finished = 0;
  output(engine, "feature done=0\n");
  loadSettings();
  engine->log->open();
  for (const std::string& note : settingsFileNotes()) logMessage(engine, "%s", note.c_str());
  transpositionTable.allocate();
  evalCache.allocate();
  pawnHash.allocate();
  tablebases.initTablebases(settings.tablebaseFolder, settings.tablebaseCacheBytes);
  protover = 1;
  engineColour = 0;
  resignCount = 0;
  forceMode = 0;
  gameOver = 0;
  memset(strMovDuranteBusqueda, 0, sizeof strMovDuranteBusqueda);
  initConsole();
  logMessage(engine, "WB support started\n");
  logMessage(engine, stdinIsConsole() ? "Console Mode\n" : "Conected with pipe\n");
  startVariant = settings.gameVariant;
  searcher.mode = SearchMode::Idle;
  searcher.maxDepth = 40;
  searcher.nodeLimit = 0;
  searcher.ponderMove = 0;
  position.newGame();
  timeControl.periodStartPly = 0;
}

WBProtocol::~WBProtocol() { logMessage(engine, "WB support closed\n"); }

void WBProtocol::feature() {
  output(engine,
         "feature ping=1 setboard=1 usermove=1 draw=0 ics=1 name=1 sigint=0 sigterm=0 "
         "myname=\"%s\"",
         engineName.c_str());
  output(engine, " variants=\"normal,fischerandom,nocastle\"");
  output(engine, " done=1\n");
}

void WBProtocol::command(const char* line) {
  char** words = tokenize(line);
  logMessage(engine, "WB Received: %s\n", line);
  // Out of memory, or no word at all: the line is ignored.
  if (!words || !words[0] || words[0][0] == '\0') {
    freeTokens(words);
    return;
  }
  const int count = tokenCount(words);
  switch (searcher.mode) {
    case SearchMode::Think: thinkingCommand(line, words, count); break;
    case SearchMode::Ponder: ponderingCommand(line, words, count); break;
    case SearchMode::Analyse: analysingCommand(line, words, count); break;
    default: idleCommand(line, words, count); break;
  }
  freeTokens(words);
}

bool WBProtocol::switchCommand(const char* word) {
  if (is(word, "post")) {
    searcher.post = 1;
  } else if (is(word, "nopost")) {
    searcher.post = 0;
  } else if (is(word, "hard")) {
    searcher.ponderEnabled = 1;
  } else if (is(word, "easy")) {
    searcher.ponderEnabled = 0;
    if (searcher.mode == SearchMode::Ponder) stopSearch();
  } else {
    return false;
  }
  return true;
}

void WBProtocol::defer(const char* line) {
  deferred.emplace_back(line);
  stopSearch();
}

void WBProtocol::stopSearch() {
  searcher.stop = 1;
  stoppedForLine = 1;
}

void WBProtocol::thinkingCommand(const char* line, char** words, int count) {
  const char* word = words[0];
  if (is(word, "quit")) {
    freeTokens(words);
    shutdownEngine(0);
  } else if (is(word, "?")) {
    searcher.stop = 1;
  } else if (is(word, ".")) {
    searcher.postStatus();
  } else if (searcher.stop && !is(word, "force") && !is(word, "result") && !is(word, "ping")) {
    // The search is ending: the line is handled right after the move ("force", "new", ...).
    deferred.emplace_back(line);
  } else if (is(word, "force")) {
    forceMode = 1;
    searcher.stop = 1;
    suppressMove = 1;
  } else if (is(word, "result")) {
    gameOver = 1;
    searcher.stop = 1;
    suppressMove = 1;
  } else if (is(word, "ping")) {
    // Answered once the move (and the result, if any) is out.
    if (argument(words, count, 1)) pendingPings.emplace_back(words[1]);
  } else if (switchCommand(word)) {
  } else {
    output(engine, "Error (Unknown command): %s\n", line);
  }
}

void WBProtocol::ponderingCommand(const char* line, char** words, int count) {
  const char* word = words[0];
  if (is(word, "quit")) {
    freeTokens(words);
    shutdownEngine(0);
  }
  if (stoppedForLine) {
    // The search is being stopped for an earlier line; this one waits behind it.
    defer(line);
    return;
  }
  if (is(word, "time")) {
    if (argument(words, count, 1)) timeControl.ownTime = capped(wbInteger(words[1]));
  } else if (is(word, "otim")) {
    if (argument(words, count, 1)) timeControl.opponentTime = capped(wbInteger(words[1]));
  } else if (is(word, "force")) {
    forceMode = 1;
    stopSearch();
  } else if (is(word, "ping")) {
    if (argument(words, count, 1)) output(engine, "pong %s\n", words[1]);
  } else if (switchCommand(word)) {
  } else if (isMoveLine(word)) {
    const char* text = moveText(words, count);
    if (strlen(text) >= sizeof strMovDuranteBusqueda) {
      // Cannot be the expected reply; refused once the ponder search has ended.
      overlongPonderMove = text;
      stopSearch();
      return;
    }
    strncpy(strMovDuranteBusqueda, text, sizeof strMovDuranteBusqueda - 1);
    if (searcher.ponderMove != 0 && moveToCoordinate(searcher.ponderMove) == text) {
      logMessage(engine, "Search mode switched to normal\n");
      timeControl.updateMovesToGo(position.ply);
      uint32_t budget = timeControl.allotTime();
      timeControl.budget = budget != 0 ? budget : 1;
      logMessage(engine, "Left time: %u Thinking time: %u\n", timeControl.ownTime,
                 timeControl.budget);
      searcher.mode = SearchMode::Think;
      memset(strMovDuranteBusqueda, 0, sizeof strMovDuranteBusqueda);
    } else {
      // Another reply: played once the expected move is taken back; later lines wait for it.
      stopSearch();
    }
  } else if (actsWhenIdle(word)) {
    defer(line);
  }
  // Everything else is dropped.
}

void WBProtocol::analysingCommand(const char* line, char** words, int count) {
  const char* word = words[0];
  if (is(word, "quit")) {
    freeTokens(words);
    shutdownEngine(0);
  }
  if (stoppedForLine) {
    defer(line);
    return;
  }
  if (is(word, "exit")) {
    exitRequested = 1;
    stopSearch();
  } else if (is(word, ".")) {
    searcher.postStatus();
  } else if (is(word, "ping")) {
    if (argument(words, count, 1)) output(engine, "pong %s\n", words[1]);
  } else if (is(word, "time")) {
    if (argument(words, count, 1)) timeControl.ownTime = capped(wbInteger(words[1]));
  } else if (is(word, "otim")) {
    if (argument(words, count, 1)) timeControl.opponentTime = capped(wbInteger(words[1]));
  } else if (switchCommand(word)) {
  } else if (actsWhenIdle(word) || is(word, "force")) {
    defer(line);
  }
  // Everything else is dropped.
}

void WBProtocol::newGame() {
  gameOver = 0;
  forceMode = 0;
  resignCount = 0;
  engineColour = 0;
  illegalPosition = 0;
  depthCap = 0;
  analysisFinished = 0;
  searcher.maxDepth = 40;
  searcher.ponderMove = 0;
  settings.gameVariant = startVariant;
  position.newGame();
  timeControl.periodStartPly = 0;
}

void WBProtocol::setLevel(char** words, int count) {
  if (!argument(words, count, 1) || !argument(words, count, 2) || !argument(words, count, 3))
    return;
  const int32_t moves = wbInteger(words[1]);
  const uint32_t base = wbBaseCentiseconds(words[2]);
  const uint32_t increment = wbSecondsCentiseconds(words[3]);
  searcher.nodeLimit = 0;
  searcher.maxDepth = 40;
  if (moves > 0) {
    timeControl.setMovesPerPeriod(static_cast<uint32_t>(moves), base);
  } else if (increment != 0) {
    timeControl.setBaseIncrement(base, increment);
  } else {
    timeControl.setSuddenDeath(base);
  }
  timeControl.periodStartPly = position.ply;
}

void WBProtocol::setBoard(char** words, int count) {
  std::string fen;
  for (int i = 1; i < count; ++i) {
    fen += words[i];
    fen += ' ';
  }
  // A set-up starts a new game, which puts the clock record back to its default; the level an
  // interface sent before the position (xboard sends it first) stays in force.
  const TimeControl clock = timeControl;
  const bool taken = position.setFromFen(fen.c_str());
  timeControl = clock;
  forceMode = 1;
  searcher.ponderMove = 0;
  analysisFinished = 0;
  timeControl.periodStartPly = position.ply;
  illegalPosition = taken ? 0 : 1;
  if (illegalPosition) output(engine, "tellusererror Illegal position\n");
}

void WBProtocol::userMove(const char* text) {
  if (!illegalPosition) {
    const Move move = parseCoordinateMove(position, text);
    if (move != 0 && position.isLegalMove(move)) {
      Move list[1] = {move};
      position.makeMove(list, 0);
      return;
    }
  }
  output(engine, "Illegal move: %s\n", text);
}

void WBProtocol::setSideToMove(uint32_t side) {
  if (position.sideToMove == side) return;
  // A turn that would leave the side not on move in check makes a position no set-up is allowed
  // to make (its king could be taken): the side stays as it is.
  position.sideToMove = side;
  const bool kingOpen = position.isMoverInCheck();
  position.sideToMove = side ^ 1;
  if (kingOpen) {
    logMessage(engine, "Side to move kept: the other king would be in check\n");
    return;
  }
  // Black to move is the complemented key; a side that did not just move leaves no en-passant
  // capture behind.
  position.sideToMove = side;
  position.epSquare = NoSquare;
  position.hashKey = position.computeHashKey();
  position.undoRecord(position.ply).hashKey = position.hashKey;
  searcher.ponderMove = 0;
}

void WBProtocol::takeBack(int moves) {
  // A take-back to a position whose records the undo ring no longer keeps is refused, as one
  // at the set-up is (nothing is said to the interface); the log tells the two apart.
  for (int i = 0; i < moves; ++i) {
    if (!position.takeBackMove()) {
      logMessage(engine, "Take-back refused: the records before ply %d are no longer kept\n",
                 position.undoFloor);
      break;
    }
  }
  searcher.ponderMove = 0;
  analysisFinished = 0;
}

void WBProtocol::idleCommand(const char* line, char** words, int count) {
  const char* word = words[0];
  const char* first = argument(words, count, 1);
  if (is(word, "uci")) {
    finished = 1;
    engine->requestedKind = ProtocolKind::UCI;
  } else if (is(word, "clearh")) {
    transpositionTable.clear();
    evalCache.clear();
  } else if (is(word, "eval")) {
    output(engine, "Eval: %d\n", evaluate(position, -32767, 32767));
  } else if (is(word, "tbrep")) {
    tablebases.reportTablebaseMoves(position);
  } else if (is(word, "protover")) {
    if (first) {
      protover = wbInteger(first);
      if (protover >= 2) feature();
    }
  } else if (is(word, "time")) {
    if (first) timeControl.ownTime = capped(wbInteger(first));
  } else if (is(word, "otim")) {
    if (first) timeControl.opponentTime = capped(wbInteger(first));
  } else if (isIgnored(word)) {
  } else if (is(word, "variant")) {
    if (first) {
      if (is(first, "normal"))
        settings.gameVariant = Variant::Normal;
      else if (is(first, "nocastle"))
        settings.gameVariant = Variant::NoCastle;
      else if (is(first, "fischerandom"))
        settings.gameVariant = Variant::FischerRandom;
      // The position that stands keeps only the castling the variant plays.
      position.restrictCastlingToVariant();
    }
  } else if (is(word, "level")) {
    setLevel(words, count);
  } else if (is(word, "st")) {
    if (first) {
      const uint32_t time = wbSecondsCentiseconds(first);
      searcher.nodeLimit = 0;
      searcher.maxDepth = 40;
      timeControl.setFixedTime(time != 0 ? time : 1);  // "st 0": the smallest budget
    }
  } else if (is(word, "sd")) {
    if (first) {
      const int32_t depth = wbInteger(first);
      searcher.nodeLimit = 0;
      depthCap = depth < 1 ? 1 : depth > 40 ? 40 : static_cast<uint32_t>(depth);
    }
  } else if (is(word, "setboard")) {
    setBoard(words, count);
  } else if (switchCommand(word)) {
  } else if (is(word, "undo")) {
    takeBack(1);
  } else if (is(word, "remove")) {
    takeBack(2);
  } else if (is(word, "white")) {
    engineColour = Black;
    setSideToMove(White);
  } else if (is(word, "black")) {
    engineColour = White;
    setSideToMove(Black);
  } else if (is(word, "board")) {
    position.printBoard();
  } else if (is(word, "go")) {
    forceMode = 0;
    gameOver = 0;
    engineColour = static_cast<int32_t>(position.sideToMove);
  } else if (is(word, "analyze")) {
    forceMode = 0;
    searcher.maxDepth = 40;
    analysing = 1;
    analysisFinished = 0;
  } else if (is(word, "exit")) {
    // Out of an analysis that had ended by itself: force mode, no search of our own.
    if (analysing) {
      analysing = 0;
      forceMode = 1;
    }
  } else if (is(word, "result")) {
    gameOver = 1;
  } else if (is(word, "new")) {
    newGame();
  } else if (is(word, "quit")) {
    freeTokens(words);
    shutdownEngine(0);
  } else if (is(word, "force")) {
    forceMode = 1;
  } else if (is(word, "ping")) {
    // On the engine's move the answer waits until the move is out.
    if (first) {
      if (willThink())
        pendingPings.emplace_back(first);
      else
        output(engine, "pong %s\n", first);
    }
  } else if (is(word, ".") && analysing) {
    // Between two analyses (or after one that ended by itself): the last one's status.
    searcher.postStatus();
  } else if (isMoveLine(word)) {
    userMove(moveText(words, count));
  } else if (is(word, "perft")) {
    if (first) searcher.runPerft(position, wbInteger(first));
  } else {
    output(engine, "Error (Unknown command): %s\n", line);
  }
}
