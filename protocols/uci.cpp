// The UCI protocol object: start-up, the command handler between and during searches,
// "position", and "go" with its reply. The identification and the options are in
// protocols/ucioptions.cpp.
#include "protocols/uci.h"

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "board/position.h"
#include "engine/engine.h"
#include "eval/evalcache.h"
#include "eval/pawnhash.h"
#include "platform/console.h"
#include "protocols/ucinumbers.h"
#include "search/searcher.h"
#include "search/transposition.h"
#include "tablebases/tablebaseaccess.h"

namespace {

bool is(const char* token, const char* word) { return token && strcmp(token, word) == 0; }

// The moves of the position that are legal, into list; returns the count.
int legalMoves(Position& pos, Move* list) {
  Move all[256];
  if (pos.isInCheck())
    pos.generateEvasions(all);
  else
    pos.generateAllMoves(all);
  const int count = static_cast<int>(pos.moveCount);
  int legal = 0;
  for (int i = 0; i < count; ++i) {
    pos.makeMove(all, i);
    const bool illegal = pos.isMoverInCheck();
    pos.unmakeMove();
    if (!illegal) list[legal++] = all[i];
  }
  return legal;
}

}  // namespace

Move parseUciMove(Position& pos, const char* text) {
  if (!text || !*text) return 0;
  const Move move = parseCoordinateMove(pos, text);
  if (move != 0 || settings.gameVariant != Variant::FischerRandom) return move;
  // Fischer random chess takes castling in both forms, whichever one the writer uses now.
  Move list[256];
  const int count = legalMoves(pos, list);
  for (int i = 0; i < count; ++i) {
    const uint32_t castle = Enroque(list[i]);
    if (castle != 1 && castle != 2) continue;
    if (strcmp(text, castle == 1 ? "O-O" : "O-O-O") == 0) return list[i];
    const int wing = (Pieza(list[i]) == BlackKing ? 2 : 0) + (castle == 1 ? 1 : 0);
    const int rook = pos.rookStartSquare[wing];
    if (rook < 0 || rook > 63) continue;
    char from[3], to[3];
    squareName(static_cast<int>(Origen(list[i])), from);
    squareName(rook, to);
    if (strlen(text) == 4 && strncmp(text, from, 2) == 0 && strncmp(text + 2, to, 2) == 0)
      return list[i];
  }
  return 0;
}

std::string uciMoveText(Move move) { return move == 0 ? "0000" : moveToCoordinate(move); }

GoArguments readGoArguments(char* const* tokens) {
  GoArguments args;
  timeControl.clear();
  searcher.nodeLimit = 0;
  searcher.maxDepth = 40;
  const bool white = position.sideToMove == White;
  const int count = tokenCount(tokens);
  for (int i = 1; i < count; ++i) {
    const char* word = tokens[i];
    if (is(word, "infinite")) {
      args.infinite = true;
      searcher.mode = SearchMode::Analyse;
      break;
    }
    if (is(word, "ponder")) {
      args.ponder = true;
      searcher.mode = searcher.ponderEnabled ? SearchMode::Ponder : SearchMode::Think;
      continue;
    }
    if (i + 1 >= count) break;  // a keyword at the end of the line has no value
    const char* value = tokens[i + 1];
    if (is(word, "wtime")) {
      (white ? timeControl.ownTime : timeControl.opponentTime) = clockCentiseconds(value);
    } else if (is(word, "btime")) {
      (white ? timeControl.opponentTime : timeControl.ownTime) = clockCentiseconds(value);
    } else if (is(word, "winc")) {
      (white ? timeControl.ownIncrement : timeControl.opponentIncrement) =
          incrementCentiseconds(value);
    } else if (is(word, "binc")) {
      (white ? timeControl.opponentIncrement : timeControl.ownIncrement) =
          incrementCentiseconds(value);
    } else if (is(word, "movestogo")) {
      timeControl.movesToGo = countIn32Bits(value);
    } else if (is(word, "depth")) {
      // 1-39: 40 marks a timed search, and the iteration records end at 40.
      const int64_t depth = readWholeNumber(value);
      searcher.maxDepth = static_cast<uint32_t>(depth < 1 ? 1 : depth > 39 ? 39 : depth);
    } else if (is(word, "nodes")) {
      searcher.nodeLimit = countIn32Bits(value);
    } else if (is(word, "movetime")) {
      timeControl.setFixedTime(clockCentiseconds(value));
    } else {
      continue;  // not a keyword: the walk goes on with the next token
    }
    ++i;  // the value is consumed
  }
  if (searcher.mode == SearchMode::Idle) searcher.mode = SearchMode::Think;
  return args;
}

UCIProtocol::UCIProtocol(Engine* engine) : Protocol(engine) {
  finished = 0;
  // The three tables, sized from the settings and emptied; a failure ends the program.
  transpositionTable.allocate();
  evalCache.allocate();
  pawnHash.allocate();
  tablebases.initTablebases(settings.tablebaseFolder, settings.tablebaseCacheBytes);
  logMessage(engine, "UCI support started\n");
  logMessage(engine, stdinIsConsole() ? "Console Mode\n" : "Conected with pipe\n");
  sendIdAndOptions();
  position.newGame();
}

UCIProtocol::~UCIProtocol() {
  // The next protocol writes castling its own way.
  if (chess960) castlingAsKingTakesRook = false;
  logMessage(engine, "UCI support closed\n");
}

void UCIProtocol::run() { readLoop(finished); }

void UCIProtocol::command(const char* line) {
  char** tokens = tokenize(line);
  logMessage(engine, "UCI Received: %s\n", line);
  if (!tokens || !tokens[0]) {
    freeTokens(tokens);
    return;
  }
  const char* word = tokens[0];
  if (goRunning && !isSearching(searcher.mode) && !is(word, "isready") && !is(word, "quit")) {
    // The search has been stopped and is unwinding: this line waits for the reply.
    pendingLines.emplace_back(line);
  } else if (isSearching(searcher.mode)) {
    if (is(word, "stop")) {
      searcher.mode = SearchMode::Idle;
      searcher.stop = 1;
      waitEnded = true;
      logMessage(engine, "Search stopped\n");
    } else if (is(word, "ponderhit") && ponderAsked) {
      if (searcher.mode == SearchMode::Ponder) {
        searcher.mode = SearchMode::Think;
        logMessage(engine, "Search mode switched to normal\n");
      }
      waitEnded = true;
    }
  } else if (is(word, "xboard")) {
    finished = 1;
    engine->requestedKind = ProtocolKind::WB;
  } else if (is(word, "ucinewgame")) {
    position.newGame();
    positionRefused = false;
    logMessage(engine, "New game ready\n");
  } else if (is(word, "genmoves")) {
    // Without an accepted position the list is empty, as "go" then has no move either.
    if (positionRefused) {
      fputs("\n", stdout);
      fflush(stdout);
    } else {
      printLegalMoves(position);
    }
  } else if (is(word, "setoption")) {
    setOption(tokens);
  } else if (is(word, "position")) {
    setPosition(tokens);
  } else if (is(word, "go")) {
    go(tokens);
    freeTokens(tokens);
    return;
  }
  if (is(word, "isready")) {
    output(engine, "readyok\n");
  } else if (is(word, "quit")) {
    freeTokens(tokens);
    shutdownEngine(0);
  }
  freeTokens(tokens);
}

void UCIProtocol::inputEnded() {
  if (!isSearching(searcher.mode)) return;
  // A search with a limit (depth, nodes, a fixed time or a clock) runs on to it and answers;
  // one without any would never end.
  const bool limited = searcher.maxDepth < 40 || searcher.nodeLimit != 0 ||
                       timeControl.budget != 0 || timeControl.type == TimeControlType::FixedPerMove;
  // A ponder search after its ponderhit is a think like any other.
  const bool pondering = ponderAsked && !waitEnded;
  if (analysing || pondering || searcher.mode != SearchMode::Think || !limited) {
    searcher.mode = SearchMode::Idle;
    searcher.stop = 1;
    waitEnded = true;
    logMessage(engine, "Search stopped\n");
  }
}

void UCIProtocol::setPosition(char* const* tokens) {
  const int count = tokenCount(tokens);
  if (count < 2) return;
  // Said when a FEN is refused, and when moves come for the refused position.
  static const char refusedLine[] =
      "info string No position: moves not made, bestmove 0000 until a position is accepted\n";
  if (is(tokens[1], "startpos")) {
    position.newGame();
    positionRefused = false;
  } else if (is(tokens[1], "fen")) {
    // The FEN grows with its text: no fixed buffer to overrun.
    std::string fen;
    for (int i = 2; i < count && !is(tokens[i], "moves"); ++i) {
      fen += tokens[i];
      fen += ' ';
    }
    // A refused FEN leaves the start position behind, which is not the interface's position:
    // nothing is played from it until a position is accepted. The reasons go where the
    // interface reads them.
    std::string errors;
    positionRefused = !position.setFromFen(fen.c_str(), &errors);
    if (positionRefused) {
      size_t start = 0;
      for (size_t end; (end = errors.find('\n', start)) != std::string::npos; start = end + 1)
        output(engine, "info string FEN error: %s\n", errors.substr(start, end - start).c_str());
      output(engine, "%s", refusedLine);
      return;
    }
    position.printBoard();
  }
  int moves = 1;
  while (moves < count && !is(tokens[moves], "moves")) ++moves;
  if (moves >= count) return;
  if (positionRefused) {
    output(engine, "%s", refusedLine);
    return;
  }
  for (int i = moves + 1; i < count; ++i) {
    const Move move = parseUciMove(position, tokens[i]);
    if (move == 0) {
      // The moves after an illegal one would be played by the wrong side: the position stays
      // as it stood before it.
      output(engine, "info string Illegal move in position: %s\n", tokens[i]);
      break;
    }
    const Move one[1] = {move};
    position.makeMove(one, 0);
  }
  position.printBoard();
}

void UCIProtocol::go(char* const* tokens) {
  const GoArguments args = readGoArguments(tokens);
  ponderAsked = args.ponder;
  analysing = args.infinite;
  waitEnded = false;
  goRunning = true;

  memset(searcher.rootMoves, 0, sizeof searcher.rootMoves);
  searcher.rootMoveCount = 0;
  startClock(searcher.startTime);
  Move move = 0;
  // Without an accepted position there is nothing to search: the reply is no move.
  if (!positionRefused) searcher.think(move, position);

  // An analysis or a ponder search answers only after "stop" (or "ponderhit"), even when the
  // search itself has ended early: only move, mate found, no legal move, depth reached. Until
  // then the lines are handled as during the search.
  if ((ponderAsked || analysing) && !waitEnded) {
    if (!isSearching(searcher.mode))
      searcher.mode = analysing ? SearchMode::Analyse : SearchMode::Ponder;
    std::string line;
    while (!waitEnded) {
      // At the end of input the reply comes now; the reading loop then ends the process.
      if (!tryReadInputLine(line)) break;
      command(line.c_str());
    }
  }
  searcher.mode = SearchMode::Idle;

  std::string reply = "\nbestmove " + uciMoveText(move) + " ";
  const Move ponder = searcher.ponderMove;
  if (searcher.ponderEnabled && ponder != 0 && move != 0) {
    // The expected reply is named only when it is legal after the move.
    const Move one[1] = {move};
    position.makeMove(one, 0);
    const bool legal = position.isLegalMove(ponder);
    position.unmakeMove();
    if (legal) reply += "ponder " + uciMoveText(ponder);
  }
  reply += "\n";
  output(engine, "%s", reply.c_str());
  goRunning = false;
  // The lines that came behind "stop" go back to the input: the reading loop takes them next,
  // or the stop test of a search they start.
  if (!pendingLines.empty()) {
    unreadInputLines(pendingLines);
    pendingLines.clear();
  }
}
