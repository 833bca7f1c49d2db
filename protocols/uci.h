#pragma once
// The UCI protocol: identification and options on start, "position", "go" with its reply, the
// options through "setoption", and the few commands taken while a search runs.
#include <cstdint>
#include <deque>
#include <string>

#include "board/types.h"
#include "engine/settings.h"
#include "protocols/protocol.h"

struct Position;

class UCIProtocol : public Protocol {
 public:
  explicit UCIProtocol(Engine* engine);
  ~UCIProtocol() override;
  void command(const char* line) override;
  void run() override;
  // The input has ended during "go": an analysis, a ponder search or a search without any
  // limit stops as on "stop"; a search with a limit runs on to it.
  void inputEnded() override;

  // "id name", "id author", the option lines with the current values, "uciok".
  void sendIdAndOptions();

 private:
  void setOption(char* const* tokens);
  void setPosition(char* const* tokens);
  void go(char* const* tokens);
  // Sets or clears the interfaces' Fischer random mode (the option UCI_Chess960).
  void setChess960(bool on);

  uint8_t finished = 0;  // set by "xboard"

  // State of the running "go", for its reply.
  bool ponderAsked = false;  // "go" carried "ponder": the reply waits for ponderhit or stop
  bool analysing = false;    // "go" carried "infinite": the reply waits for stop
  bool waitEnded = false;    // "stop" or (after "go ponder") "ponderhit" came
  bool goRunning = false;    // inside "go", until its reply is out
  // Lines read after "stop" while the stopped search unwinds: handled after the reply, in order
  // (an interface may send its next "position" and "go" right behind "stop").
  std::deque<std::string> pendingLines;

  // The last "position" had a FEN the reader refused: no moves are made and "go" answers
  // "bestmove 0000" until "position startpos", an accepted FEN or "ucinewgame".
  bool positionRefused = false;

  bool chess960 = false;                            // UCI_Chess960 is on
  Variant variantBeforeChess960 = Variant::Normal;  // what UCI_Chess960 false goes back to
};

// The arguments of "go" (tokens[0] is "go") into the clock record and the searcher's limits
// and mode, clamped so that every search ends: see uci.cpp. Tells whether "ponder" was given.
struct GoArguments {
  bool ponder = false;
  bool infinite = false;
};
GoArguments readGoArguments(char* const* tokens);

// A move of "position ... moves" in the position: coordinate text; in Fischer random chess
// castling also as "O-O" / "O-O-O" and as the king's square then its rook's start square. 0 when
// it names no legal move.
Move parseUciMove(Position& pos, const char* text);
// The text of a move in a reply: coordinate text, "0000" for no move.
std::string uciMoveText(Move move);
