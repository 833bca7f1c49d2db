#pragma once
// The console mode: the protocol that runs when the program starts. It leaves with "uci" or
// "xboard", runs the test tools on "evaltest" and "epdtest", ends on "quit", and answers
// nothing else.
#include <cstdint>
#include <string>
#include <vector>

#include "board/types.h"
#include "protocols/protocol.h"

struct Position;

class ExtraProtocol : public Protocol {
 public:
  explicit ExtraProtocol(Engine* engine);
  ~ExtraProtocol() override;
  void command(const char* line) override;
  void run() override;
  // The input has ended while a test tool searches: the run goes on to its end and writes its
  // totals; the reading loop then meets the end of input and ends the process.
  void inputEnded() override;

  // The test tools (tools/epdtest.cpp, tools/evaltest.cpp). Each asks for its file name (and
  // the EPD runner for the seconds per position) on standard input and prints through output.
  // The EPD test-suite runner: searches every line of a suite for a fixed time, judges the move
  // and writes the "-results.txt" and "-notfound.epd" reports beside the suite.
  void runEpdTest();
  // The evaluation test: evaluates the FEN lines of a file in pairs and tells whether the two
  // scores of each pair are equal.
  void runEvalTest();
  // Whether the move solves the EPD line: with a "bm" operation, when one of its operands names
  // it; otherwise, with an "am" operation, when none of them does. Each operand is read as a
  // move of the position (readMoveText); one that names no legal move or more than one names
  // nothing, and adds its line to the notes when they are asked for.
  static bool checkEpdSolution(Position& position, const char* line, Move move,
                               std::vector<std::string>* notes = nullptr);

 private:
  // Runs a test tool unless one is running already, then starts a new game.
  void runTool(void (ExtraProtocol::*tool)());

  uint8_t finished = 0;       // set by "uci" and "xboard"
  uint8_t runInProgress = 0;  // a test tool is running (its searches read the input meanwhile)
};
