/*
 * Talks to a Stockfish child process in UCI text and turns its replies into values the tests can
 * compare. A request sends its command, then reads lines until the one that ends the reply,
 * skipping lines it does not know. One deadline covers the whole reply, so a steady flow of lines
 * cannot stretch the timeout. start must succeed before the other requests are of use. The free
 * functions at the end write the engine's positions and moves in the notation Stockfish expects.
 */
#include "tests/support/stockfish.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "tests/support/chess_text.h"

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left until deadline (at least 0).
int leftMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

Stockfish::~Stockfish() { quit(); }

bool Stockfish::installed() { return access(Path, X_OK) == 0; }

bool Stockfish::start(int timeoutMs, const std::string& program) {
  if (access(program.c_str(), X_OK) != 0) return false;
  if (!child_.start(program)) return false;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  if (!send("uci")) return false;
  std::string line;
  // The engine's name and option lines come before "uciok" and are passed over.
  while (readLine(line, leftMs(deadline)))
    if (line == "uciok") return true;
  return false;
}

void Stockfish::quit(int timeoutMs) {
  if (!child_.running()) return;
  // The result is ignored, as the child may already have closed its input. The end of input is a
  // second cue to leave, and waitExit kills a child that outstays the timeout.
  send("quit");
  child_.closeInput();
  child_.waitExit(timeoutMs);
}

bool Stockfish::send(const std::string& line) { return child_.send(line + "\n"); }

bool Stockfish::readLine(std::string& line, int timeoutMs) {
  if (!child_.readLine(line, timeoutMs)) return false;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  return true;
}

// "readyok" comes after the commands sent earlier have been handled, so leftover lines of their
// output are read away here too.
bool Stockfish::isReady(int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  if (!send("isready")) return false;
  std::string line;
  while (readLine(line, leftMs(deadline)))
    if (line == "readyok") return true;
  return false;
}

bool Stockfish::setChess960(bool on, int timeoutMs) {
  if (!send(std::string("setoption name UCI_Chess960 value ") + (on ? "true" : "false")))
    return false;
  // UCI gives no reply to setoption, so the isready exchange shows that it has been processed.
  return isReady(timeoutMs);
}

bool Stockfish::sendPosition(const std::string& positionCommand) {
  // Both "position startpos" and plain "startpos" are accepted; the missing word is added to the
  // second.
  return send(startsWith(positionCommand, "position ") ? positionCommand
                                                       : "position " + positionCommand);
}

int64_t Stockfish::perft(const std::string& positionCommand, int depth, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  if (!sendPosition(positionCommand) || !send("go perft " + std::to_string(depth))) return -1;
  std::string line;
  // The prefix is 15 characters long, and strtoll skips the blank after it: "Nodes searched: 20"
  // gives 20.
  while (readLine(line, leftMs(deadline)))
    if (startsWith(line, "Nodes searched:")) return std::strtoll(line.c_str() + 15, nullptr, 10);
  return -1;
}

bool Stockfish::legalMoves(const std::string& positionCommand, std::vector<std::string>& moves,
                           int timeoutMs) {
  moves.clear();
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // At depth 1 each legal move is printed with a count of one, such as "e2e4: 1", which makes
  // perft serve as a move list.
  if (!sendPosition(positionCommand) || !send("go perft 1")) return false;
  std::string line;
  while (readLine(line, leftMs(deadline))) {
    if (startsWith(line, "Nodes searched:")) {
      // Sorting makes the list independent of the order in which Stockfish generates moves.
      std::sort(moves.begin(), moves.end());
      return true;
    }
    // The colon is at 4 for a plain move and at 5 with a promotion letter, as in "e7e8q: 1".
    // Without a colon, npos is above 5 and the line is skipped.
    const size_t colon = line.find(':');
    if (colon >= 4 && colon <= 5 && line.compare(colon, 3, ": 1") == 0)
      moves.push_back(line.substr(0, colon));
  }
  return false;
}

bool Stockfish::describe(const std::string& positionCommand, Diagram& out, int timeoutMs) {
  out = Diagram{};
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  if (!sendPosition(positionCommand) || !send("d")) return false;
  std::string line;
  while (readLine(line, leftMs(deadline))) {
    if (startsWith(line, "Fen: ")) out.fen = line.substr(5);
    if (startsWith(line, "Checkers:")) {
      // Starts behind the nine characters of "Checkers:" and collects the words between blanks; a
      // line with no squares leaves the list empty.
      size_t at = 9;
      while (at < line.size()) {
        while (at < line.size() && line[at] == ' ') ++at;
        const size_t end = line.find(' ', at);
        const std::string word =
            line.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!word.empty()) out.checkers.push_back(word);
        if (end == std::string::npos) break;
        at = end;
      }
      // The checkers line ends the reading, so the FEN line has to have come before it.
      return !out.fen.empty();
    }
  }
  return false;
}

std::string fenCommand(const std::string& fen) { return "position fen " + fen; }

std::string stockfishFen(const Position& pos, bool fischerRandom) {
  std::string fen = placementOf(pos);
  fen += pos.sideToMove == White ? " w " : " b ";
  std::string rights;
  const uint32_t c = pos.castling;
  auto fileLetter = [](int square, bool white) {
    return static_cast<char>((white ? 'A' : 'a') + (square & 7));
  };
  // With Fischer random rules a right is written as the file of its rook, since K or Q does not
  // say which rook is meant when two stand on that side. A white rook starting on 61 gives 'F' (61
  // & 7 is 5).
  if (fischerRandom) {
    if (c & CastleWhiteKing) rights += fileLetter(pos.rookStartSquare[1], true);
    if (c & CastleWhiteQueen) rights += fileLetter(pos.rookStartSquare[0], true);
    if (c & CastleBlackKing) rights += fileLetter(pos.rookStartSquare[3], false);
    if (c & CastleBlackQueen) rights += fileLetter(pos.rookStartSquare[2], false);
  } else {
    if (c & CastleWhiteKing) rights += 'K';
    if (c & CastleWhiteQueen) rights += 'Q';
    if (c & CastleBlackKing) rights += 'k';
    if (c & CastleBlackQueen) rights += 'q';
  }
  fen += rights.empty() ? "-" : rights;
  fen += ' ';
  fen += pos.epSquare < 64 ? squareText(static_cast<int>(pos.epSquare)) : "-";
  // The counters are fixed, so the record's halfmove clock does not show in the text.
  fen += " 0 1";
  return fen;
}

std::string stockfishMoveText(const Position& pos, Move move, bool fischerRandom) {
  const int from = static_cast<int>(Origen(move));
  int to = static_cast<int>(Destino(move));
  const uint32_t castle = Enroque(move);
  if (castle != 0 && fischerRandom) {
    const bool white = colourOf(Pieza(move)) == White;
    // In Chess960 mode UCI writes castling as the king moving to its own rook's square: e1h1
    // instead of e1g1. The index is 1 for White's king side and 2 for Black's queen side.
    to = pos.rookStartSquare[(white ? 0 : 2) + (castle == 1 ? 1 : 0)];
  }
  std::string text = squareText(from) + squareText(to);
  switch (Promocion(move)) {
    case 0: break;
    case WhiteKnight:
    case BlackKnight: text += 'n'; break;
    case WhiteBishop:
    case BlackBishop: text += 'b'; break;
    case WhiteRook:
    case BlackRook: text += 'r'; break;
    default: text += 'q'; break;
  }
  return text;
}
