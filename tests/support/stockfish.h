#pragma once
// The one stockfish driver of the tests: stockfish (Debian's /usr/games/stockfish) as a child
// process on pipes, used as an outside referee for move counts, legal moves, FENs and checkers.
// Every read has a timeout (poll, through ChildProcess), so a hung or missing stockfish fails the
// test that asked instead of holding the run.
//
// A position is given as a UCI position command: "position startpos moves e2e4 e7e5",
// "position fen <fen> moves ...", or the same without the leading "position" word.
#include <cstdint>
#include <string>
#include <vector>

#include "board/position.h"
#include "tests/support/child_process.h"

class Stockfish {
 public:
  static constexpr const char* Path = "/usr/games/stockfish";
  static constexpr int DefaultTimeoutMs = 30000;

  Stockfish() = default;
  ~Stockfish();  // quits (kills it if it does not leave)
  Stockfish(const Stockfish&) = delete;
  Stockfish& operator=(const Stockfish&) = delete;

  // True when the program is there and executable.
  static bool installed();

  // Starts stockfish (or another program in its place) and waits for "uciok"; false when it is
  // missing or did not answer in time.
  bool start(int timeoutMs = DefaultTimeoutMs, const std::string& program = Path);
  // Sends "quit" and waits for the exit (kills after timeoutMs). Safe to call twice.
  void quit(int timeoutMs = 5000);

  // UCI_Chess960 on or off (castling moves are then written king-takes-rook, e1h1), then waits
  // for "readyok". False on timeout.
  bool setChess960(bool on, int timeoutMs = DefaultTimeoutMs);
  // "isready" and wait for "readyok".
  bool isReady(int timeoutMs = DefaultTimeoutMs);

  // Perft count of the position at depth ("go perft <depth>"); -1 on timeout or no answer.
  int64_t perft(const std::string& positionCommand, int depth, int timeoutMs = DefaultTimeoutMs);

  // The legal moves of the position in stockfish's coordinate form (e2e4, e7e8q; castling e1g1,
  // or e1h1 under Chess960), sorted, from "go perft 1". False on timeout.
  bool legalMoves(const std::string& positionCommand, std::vector<std::string>& moves,
                  int timeoutMs = DefaultTimeoutMs);

  // What "d" shows of the position: its FEN (six fields) and the squares of the pieces giving
  // check ("e5"), in stockfish's order. False on timeout.
  struct Diagram {
    std::string fen;
    std::vector<std::string> checkers;
  };
  bool describe(const std::string& positionCommand, Diagram& out, int timeoutMs = DefaultTimeoutMs);

  // Raw access: one line out (a newline is added), one line in (false on timeout or end).
  bool send(const std::string& line);
  bool readLine(std::string& line, int timeoutMs = DefaultTimeoutMs);

  bool running() const { return child_.running(); }

 private:
  bool sendPosition(const std::string& positionCommand);
  ChildProcess child_;
};

// "position fen <fen>": the position command of a FEN.
std::string fenCommand(const std::string& fen);

// The FEN of a position as stockfish reads it: K Q k q castling letters in standard chess, the
// castling rook's file letter (Shredder style) in Fischer random chess, so no second rook on the
// back rank can make a letter mean another rook; halfmove and fullmove fields "0 1".
std::string stockfishFen(const Position& pos, bool fischerRandom);

// The move in stockfish's coordinate form: e2e4, e7e8q; a castling king to its target square
// (e1g1) in standard chess, onto its rook's start square (e1h1) in Fischer random chess.
std::string stockfishMoveText(const Position& pos, Move move, bool fischerRandom);
