// The WinBoard game loop: between commands it decides whether to think on the engine's move,
// ponder on the opponent's time, analyse, or read the next line; it plays the move found,
// keeps the resignation count and announces the end of the game.
#include <string.h>

#include <string>

#include "board/position.h"
#include "engine/engine.h"
#include "engine/settings.h"
#include "protocols/wb.h"
#include "search/searcher.h"

void WBProtocol::run() {
  while (!finished) step();
}

bool WBProtocol::willThink() const {
  return !analysing && !forceMode && !gameOver && !illegalPosition &&
         static_cast<int32_t>(position.sideToMove) == engineColour;
}

void WBProtocol::step() {
  // Lines that arrived while a search was being stopped come first, in their order.
  if (!deferred.empty()) {
    const std::string line = deferred.front();
    deferred.pop_front();
    command(line.c_str());
    return;
  }
  // With the input gone no new search starts: the read ends the program.
  if (inputHasEnded()) {
    readLine();
    return;
  }
  if (analysing) {
    // An analysis that ended by itself waits until the position changes; a refused set-up
    // is not analysed.
    if (illegalPosition ||
        (analysisFinished && position.hashKey == finishedKey && position.ply == finishedPly)) {
      readLine();
      return;
    }
    analysisFinished = 0;
    analyse();
    return;
  }
  if (forceMode || gameOver || illegalPosition) {
    readLine();
    return;
  }
  if (static_cast<int32_t>(position.sideToMove) != engineColour) {
    if (searcher.ponderEnabled && searcher.ponderMove != 0 && position.ply != 0 &&
        position.isLegalMove(searcher.ponderMove)) {
      ponder();
    } else {
      readLine();
    }
    return;
  }
  // A search that found nothing to play is not started again until a line has come.
  if (waitForLine) {
    waitForLine = 0;
    readLine();
    return;
  }
  think();
}

void WBProtocol::readLine() {
  answerPending();  // nothing is owed while the engine waits for the interface
  std::string line;
  readInputLine(line);  // the end of input ends the program with code 0
  command(line.c_str());
}

// The clock as a timed search needs it: an empty clock still gives the smallest budget, never
// the budget 0 that means no limit.
void WBProtocol::prepareClock() {
  searcher.maxDepth = 40;
  searcher.nodeLimit = 0;
  if (timeControl.type != TimeControlType::FixedPerMove && timeControl.ownTime == 0)
    timeControl.ownTime = 1;
  memset(searcher.rootMoves, 0, sizeof searcher.rootMoves);
  searcher.rootMoveCount = 0;
  searcher.startTime = currentTime();
  suppressMove = 0;
  stoppedForLine = 0;
  exitRequested = 0;
}

void WBProtocol::think() {
  searcher.mode = SearchMode::Think;
  prepareClock();
  searcher.depthCap = depthCap;
  Move move = 0;
  searcher.think(move, position);
  if (!suppressMove) announceMoveAndResult(move);
  searcher.mode = SearchMode::Idle;
  answerPending();
}

void WBProtocol::ponder() {
  searcher.mode = SearchMode::Ponder;
  logMessage(engine, "Starting pondering -> Hint: %s\n",
             moveToCoordinate(searcher.ponderMove).c_str());
  searcher.hashPonder = position.hashKey;
  memset(strMovDuranteBusqueda, 0, sizeof strMovDuranteBusqueda);
  overlongPonderMove.clear();
  prepareClock();
  searcher.depthCap = depthCap;
  Move move = 0;
  searcher.think(move, position);
  if (searcher.mode == SearchMode::Ponder) {
    endPonder();
  } else if (!suppressMove) {
    // The expected reply came: the search went on as the engine's own.
    announceMoveAndResult(move);
  }
  searcher.mode = SearchMode::Idle;
  answerPending();
}

void WBProtocol::analyse() {
  searcher.mode = SearchMode::Analyse;
  logMessage(engine, "Starting analysis\n");
  prepareClock();
  searcher.depthCap = 0;
  Move move = 0;
  searcher.think(move, position);
  searcher.mode = SearchMode::Idle;
  if (exitRequested) {
    // Out of the analysis into force mode: no search of our own follows.
    analysing = 0;
    forceMode = 1;
  } else if (!stoppedForLine && !inputHasEnded()) {
    // Ended by itself (one legal move, a mate found, a finished position): no move, no result.
    analysisFinished = 1;
    finishedKey = position.hashKey;
    finishedPly = position.ply;
  }
  exitRequested = 0;
  answerPending();
}

void WBProtocol::announceMoveAndResult(Move move) {
  if (move == 0 && searcher.gameResult == GameResult::None) {
    waitForLine = 1;
    return;
  }
  if (move != 0) {
    output(engine, "\nmove %s\n\n", moveToCoordinate(move).c_str());
    Move list[1] = {move};
    position.makeMove(list, 0);
    if (settings.resign && searcher.shouldResign()) {
      ++resignCount;
      logMessage(engine, "Increased resign counter (%d)\n", searcher.score);
    }
    // A mate the search reported stands; the draws by rule are tested only without one.
    if (searcher.gameResult == GameResult::None) {
      int32_t inSearch = 0, inGame = 0;
      position.countRepetitions(0, inSearch, inGame);
      if (inGame >= 3)
        searcher.gameResult = GameResult::Repetition;
      else if (position.halfmoveClock >= 101)
        searcher.gameResult = GameResult::FiftyMoves;
      else if (position.isInsufficientMaterial())
        searcher.gameResult = GameResult::InsufficientMaterial;
    }
  }
  if (searcher.gameResult == GameResult::None) {
    if (resignCount >= 6) {
      gameOver = 1;
      output(engine, engineColour == 1 ? "0-1 {White resigns}\n" : "1-0 {Black resigns}\n");
    }
    return;
  }
  gameOver = 1;
  switch (searcher.gameResult) {
    case GameResult::BlackMates: output(engine, "0-1 {Black mates}\n"); break;
    case GameResult::WhiteMates: output(engine, "1-0 {White mates}\n"); break;
    case GameResult::Stalemate: output(engine, "1/2-1/2 {Stalemate}\n"); break;
    case GameResult::FiftyMoves: output(engine, "1/2-1/2 {Fifty moves rule}\n"); break;
    case GameResult::Repetition: output(engine, "1/2-1/2 {Three fold repetition}\n"); break;
    case GameResult::InsufficientMaterial:
      output(engine, "1/2-1/2 {Insufficient material}\n");
      break;
    default: break;
  }
}

void WBProtocol::endPonder() {
  if (position.hashKey != searcher.hashPonder) {
    // The expected move never was the game's: the records the game keeps stay as they were
    // (KeptUndoRecords allows for the ponder search's extra ply).
    position.unmakeMove();
    if (position.hashKey != searcher.hashPonder) logMessage(engine, "Problem with hashPonder\n");
  }
  logMessage(engine, "strMovDuranteBusqueda: %s\n", strMovDuranteBusqueda);
  if (!overlongPonderMove.empty()) {
    output(engine, "Illegal move: %s\n", overlongPonderMove.c_str());
    overlongPonderMove.clear();
  } else if (strMovDuranteBusqueda[0] != '\0') {
    const std::string text = strMovDuranteBusqueda;
    memset(strMovDuranteBusqueda, 0, sizeof strMovDuranteBusqueda);
    userMove(text.c_str());
  }
  memset(strMovDuranteBusqueda, 0, sizeof strMovDuranteBusqueda);
}

void WBProtocol::answerPending() {
  while (!pendingPings.empty()) {
    output(engine, "pong %s\n", pendingPings.front().c_str());
    pendingPings.pop_front();
  }
}

void WBProtocol::inputEnded() {
  // A think runs to its limit and answers; a ponder search or an analysis stops at once.
  // Afterwards the loop reads, meets the end of input and ends the program with code 0.
  if (searcher.mode == SearchMode::Ponder || searcher.mode == SearchMode::Analyse)
    searcher.stop = 1;
}
