#pragma once
// A UCI interface for the protocol tests: drives the brenvo binary through pipes, reads its
// lines with timestamps, and checks moves with the engine's own move generator.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "board/position.h"
#include "engine/engine.h"
#include "engine/settings.h"
#include "protocols/uci.h"
#include "tests/support/chess_text.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

#ifdef BRENVO_SANITIZED
constexpr int SlowFactor = 4;
#else
constexpr int SlowFactor = 1;
#endif

class UciInterface {
 public:
  using Clock = std::chrono::steady_clock;

  bool start(const std::string& folder) {
    if (!child.start(BRENVO_BINARY, folder)) return false;
    child.send("uci\n");
    std::string line;
    while (child.readLine(line, 5000 * SlowFactor))
      if (line == "uciok") return true;
    return false;
  }
  bool send(const std::string& text) { return child.send(text); }

  // Lines up to and including the first one that starts with prefix; false on timeout.
  bool readUntil(const std::string& prefix, std::vector<std::string>& lines, int timeoutMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string line;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
      if (left.count() <= 0 || !child.readLine(line, int(left.count()))) return false;
      lines.push_back(line);
      if (line.compare(0, prefix.size(), prefix) == 0) return true;
    }
  }
  // The next "bestmove" line (empty on timeout); the lines before it in before.
  std::string bestmove(int timeoutMs, std::vector<std::string>* before = nullptr) {
    std::vector<std::string> lines;
    if (!readUntil("bestmove", lines, timeoutMs)) {
      if (before) *before = lines;
      return "";
    }
    std::string last = lines.back();
    lines.pop_back();
    if (before) *before = lines;
    return last;
  }
  // True when nothing starting with "bestmove" comes within waitMs (other lines are dropped).
  bool quietFor(int waitMs) {
    std::vector<std::string> lines;
    return !readUntil("bestmove", lines, waitMs);
  }
  // isready answered within timeoutMs, with no bestmove before it.
  bool ready(int timeoutMs) {
    send("isready\n");
    std::vector<std::string> lines;
    if (!readUntil("readyok", lines, timeoutMs)) return false;
    for (const std::string& l : lines)
      if (l.compare(0, 8, "bestmove") == 0) return false;
    return true;
  }
  // The genmoves list of the engine's current position.
  std::string genmoves() {
    send("genmoves\nisready\n");
    std::vector<std::string> lines;
    if (!readUntil("readyok", lines, 5000 * SlowFactor) || lines.size() < 2) return "";
    return lines[lines.size() - 2];
  }
  int quit() {
    send("quit\n");
    return child.waitExit(5000 * SlowFactor);
  }

  ChildProcess child;
};

// The words of a bestmove line: "bestmove X " or "bestmove X ponder Y".
struct Reply {
  std::string move, ponder;
  bool wellFormed = false;
};
inline Reply parseReply(const std::string& line) {
  Reply r;
  const std::string head = "bestmove ";
  if (line.compare(0, head.size(), head) != 0) return r;
  const size_t blank = line.find(' ', head.size());
  if (blank == std::string::npos) return r;
  r.move = line.substr(head.size(), blank - head.size());
  const std::string rest = line.substr(blank);
  if (rest == " ") {
    r.wellFormed = true;
  } else if (rest.compare(0, 8, " ponder ") == 0) {
    r.ponder = rest.substr(8);
    r.wellFormed = !r.ponder.empty() && r.ponder.find(' ') == std::string::npos;
  }
  return r;
}

// Sets the test's own position from a UCI position command's words after "position".
inline void setTestPosition(const std::string& command) {
  initBoardOnce();
  std::string line = "position " + command + "\n";
  char** tokens = tokenize(line.c_str());
  const int count = tokenCount(tokens);
  if (count >= 2 && std::string(tokens[1]) == "startpos") position.newGame();
  if (count >= 2 && std::string(tokens[1]) == "fen") {
    std::string fen;
    int i = 2;
    for (; i < count && std::string(tokens[i]) != "moves"; ++i) fen += std::string(tokens[i]) + " ";
    testing::internal::CaptureStdout();
    position.setFromFen(fen.c_str());
    testing::internal::GetCapturedStdout();
  }
  int m = 1;
  while (m < count && std::string(tokens[m]) != "moves") ++m;
  // As the engine does: the moves up to the first one that is not legal.
  for (int i = m + 1; i < count; ++i) {
    const Move move = parseUciMove(position, tokens[i]);
    if (move == 0) break;
    const Move one[1] = {move};
    position.makeMove(one, 0);
  }
  freeTokens(tokens);
}

// Whether the reply's move is legal in the position command (and its ponder move after it).
inline ::testing::AssertionResult legalReply(const std::string& command, const std::string& line) {
  const Reply r = parseReply(line);
  if (!r.wellFormed) return ::testing::AssertionFailure() << "malformed reply '" << line << "'";
  setTestPosition(command);
  const Move move = parseUciMove(position, r.move.c_str());
  if (move == 0)
    return ::testing::AssertionFailure() << r.move << " is not legal after " << command;
  if (!r.ponder.empty()) {
    const Move one[1] = {move};
    position.makeMove(one, 0);
    if (parseUciMove(position, r.ponder.c_str()) == 0)
      return ::testing::AssertionFailure()
             << "ponder " << r.ponder << " is not legal after " << r.move;
  }
  return ::testing::AssertionSuccess();
}

inline long msSince(UciInterface::Clock::time_point t) {
  return long(std::chrono::duration_cast<std::chrono::milliseconds>(UciInterface::Clock::now() - t)
                  .count());
}
