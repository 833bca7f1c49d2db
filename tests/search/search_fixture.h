#pragma once
// The set-up shared by the tests that run a search: tables allocated once, standard input held
// on a pipe (the stop test polls it, and an ended input would end the test process with exit
// code 0), an optional engine object with a stand-in protocol of a chosen kind whose log is a
// temporary file, and think run on a FEN with the limits of a test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/position.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "eval/evalcache.h"
#include "eval/pawnhash.h"
#include "eval/piecevalues.h"
#include "protocols/protocol.h"
#include "search/searcher.h"
#include "search/transposition.h"
#include "tests/support/captured_log.h"
#include "tests/support/chess_text.h"
#include "tests/support/stdin_pipe.h"

namespace searchtest {

// Stands in for the running protocol: records each line it is handed; "stop", "?" and "exit"
// set the stop flag as the real protocols do while a search runs.
struct StandInProtocol : Protocol {
  explicit StandInProtocol(Engine* e) : Protocol(e) {}
  void command(const char* line) override {
    lines.push_back(line);
    if (std::strncmp(line, "stop", 4) == 0 || std::strncmp(line, "?", 1) == 0 ||
        std::strncmp(line, "exit", 4) == 0) {
      searcher.stop = 1;
    }
  }
  void run() override {}
  std::vector<std::string> lines;
};

inline void initOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  initBoardOnce();
  initPieceValues();
  settings.hashMB = 4;
  settings.evalHashMB = 1;
  settings.pawnHashMB = 1;
  transpositionTable.allocate();
  evalCache.allocate();
  pawnHash.allocate();
}

// Men on the board, kings included.
inline int32_t menCountOf(const Position& p) {
  return p.pieceCount[0] + p.pieceCount[1] + p.pawnCount[0] + p.pawnCount[1];
}

// What a think call left.
struct ThinkOutcome {
  Move move = 0;
  int32_t score = 0;
  uint64_t nodes = 0;
  uint32_t iteration = 0;
  GameResult result = GameResult::None;
  Move ponderMove = 0;
};

class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(input.ok());
    initOnce();
    settings.ownBook = false;
    settings.nullMove = true;
    settings.iid = true;
    settings.futility = false;
    settings.deltaPrune = false;
    emptyTables();
    searcher.mode = SearchMode::Think;
    searcher.post = 0;
    searcher.ponderEnabled = 1;
    searcher.ponderMove = 0;
    searcher.nodeLimit = 0;
    searcher.depthCap = 0;
    searcher.stop = 0;
    searcher.gameResult = GameResult::None;
    timeControl.clear();
  }

  void TearDown() override {
    searcher.mode = SearchMode::Idle;
    searcher.stop = 0;
    searcher.post = 1;
    searcher.nodeLimit = 0;
    searcher.depthCap = 0;
    timeControl.clear();
    capture.reset();  // deletes the engine object with its stand-in protocol
  }

  // An engine object with a stand-in protocol of the kind; its log goes to a temporary file.
  void useProtocol(ProtocolKind kind) {
    if (!capture) {
      capture = std::make_unique<CapturedLog>();
      protocol = new StandInProtocol(&capture->engine());
      capture->engine().protocol = protocol;
      ASSERT_TRUE(capture->ok());
    }
    engine->protocolKind = kind;
  }

  // The log so far (every output line and every note).
  std::string logText() { return capture ? capture->textSinceStart() : ""; }

  static void emptyTables() {
    transpositionTable.clear();
    evalCache.clear();
    pawnHash.clear();
  }

  // Sets the global position; fails the test when the reader did not take the FEN. The set-up
  // brings the default clock of a new game; the tests start with no clock instead.
  static void setFen(const std::string& fen) {
    position.setFromFen(fen.c_str());
    timeControl.clear();
    const std::string written = position.positionToFen();
    ASSERT_EQ(written.substr(0, written.find(' ')), fen.substr(0, fen.find(' '))) << fen;
  }

  // think on the global position with a depth limit (40 with no clock: iterations until a mate
  // or the end).
  ThinkOutcome runThink(uint32_t maxDepth) {
    searcher.maxDepth = maxDepth;
    searcher.rootMoveCount = 0;
    searcher.startTime = currentTime();
    ThinkOutcome out;
    searcher.think(out.move, position);
    out.score = searcher.score;
    out.nodes = searchStats.nodes;
    out.iteration = searcher.iteration;
    out.result = searcher.gameResult;
    out.ponderMove = searcher.ponderMove;
    return out;
  }

  ThinkOutcome thinkOn(const std::string& fen, uint32_t maxDepth) {
    setFen(fen);
    return runThink(maxDepth);
  }

  StdinPipe input;
  StandInProtocol* protocol = nullptr;
  std::unique_ptr<CapturedLog> capture;  // the engine object and its log, once a protocol is used
};

}  // namespace searchtest
