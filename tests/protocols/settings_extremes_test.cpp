// The settings file "brenvo.ini" with each numeric key at the edges of what it may hold and far
// beyond: 0, negative, huge and non-numeric values, and the bounds of each key's range. After
// each, an xboard search of one second must answer within its time; a value that switched the
// clock off, or made a depth overflow its field, would leave it without a move. The engines run
// side by side to keep the wall time short.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

#ifdef BRENVO_SANITIZED
constexpr int SlowFactor = 4;
#else
constexpr int SlowFactor = 1;
#endif

// One second to think, and the margin a loaded machine may need to deliver the move.
constexpr int AnswerMs = 2500 * SlowFactor;
constexpr int StartMs = 10000 * SlowFactor;
constexpr size_t SideBySide = 10;

// A position with checks and captures on both sides, where an unbounded extension or a
// negative null-move reduction runs away.
constexpr const char* Sharp = "r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1";

struct NumericKey {
  const char* key;
  const char* low;  // the bounds of its range; null for the sizes, whose top is not tried
  const char* high;
};

const NumericKey numericKeys[] = {
    {"HashMB:", nullptr, nullptr},
    {"PHashMB:", nullptr, nullptr},
    {"EHashMB:", nullptr, nullptr},
    {"EGTBCacheMB:", nullptr, nullptr},
    {"AspirationWindow:", "0", "9000"},
    {"ResignValue:", "-32767", "32767"},
    {"NullMoveMin:", "0", "600"},
    {"NullMoveMax:", "0", "600"},
    {"CheckExtension:", "0", "500"},
    {"RecapExtension:", "0", "500"},
    {"SingleRepCheckExtension:", "0", "500"},
    {"MateThreatExtension:", "0", "500"},
    {"PawnPushExtension:", "0", "500"},
    {"PawnValue:", "-2000", "2000"},
    {"KnightValue:", "-2000", "2000"},
    {"BishopValue:", "-2000", "2000"},
    {"RookValue:", "-2000", "2000"},
    {"QueenValue:", "-2000", "2000"},
};

// One engine with its own folder and settings file, from start to its move.
struct Game {
  std::string line;  // the line of brenvo.ini under test
  TempDir dir;
  ChildProcess engine;
  std::chrono::steady_clock::time_point sent;
  int answerMs = -1;  // from the "go" to the move
  std::string failure;
};

int msSince(std::chrono::steady_clock::time_point start) {
  return int(std::chrono::duration_cast<std::chrono::milliseconds>(
                 std::chrono::steady_clock::now() - start)
                 .count());
}

// Reads up to a line that begins with prefix, within the time left of timeoutMs from start.
bool readUntil(Game& game, const std::string& prefix, std::chrono::steady_clock::time_point start,
               int timeoutMs) {
  std::string line;
  for (;;) {
    const int left = timeoutMs - msSince(start);
    if (left <= 0 || !game.engine.readLine(line, left)) return false;
    if (line.compare(0, prefix.size(), prefix) == 0) return true;
  }
}

TEST(SettingsExtremes, EveryNumericKeyKeepsTheClock) {
  std::vector<std::string> lines;
  for (const NumericKey& k : numericKeys) {
    for (const char* value : {"0", "-300", "100000", "abc"})
      lines.push_back(std::string(k.key) + " " + value);
    if (k.low != nullptr) {
      lines.push_back(std::string(k.key) + " " + k.low);
      lines.push_back(std::string(k.key) + " " + k.high);
    }
  }
  size_t answered = 0;
  for (size_t first = 0; first < lines.size(); first += SideBySide) {
    std::vector<std::unique_ptr<Game>> games;
    for (size_t i = first; i < lines.size() && i < first + SideBySide; ++i) {
      games.emplace_back(new Game);
      Game& game = *games.back();
      game.line = lines[i];
      ASSERT_TRUE(writeWholeFile(game.dir.file("brenvo.ini"), game.line + "\n"));
      ASSERT_TRUE(game.engine.start(BRENVO_BINARY, game.dir.path()));
      game.engine.send("xboard\nprotover 2\n");
    }
    // The settings are read when the protocol starts: the clock runs from the "go".
    for (auto& game : games) {
      if (!readUntil(*game, "feature ping=1", std::chrono::steady_clock::now(), StartMs)) {
        game->failure = "no feature line";
        continue;
      }
      game->engine.send(std::string("setboard ") + Sharp + "\nst 1\ngo\n");
      game->sent = std::chrono::steady_clock::now();
    }
    // Every engine is watched at once, so that each move is timed when it comes.
    size_t waiting = 0;
    for (auto& game : games) waiting += game->failure.empty() ? 1 : 0;
    const auto watch = std::chrono::steady_clock::now();
    while (waiting > 0 && msSince(watch) < AnswerMs + 1000) {
      for (auto& game : games) {
        if (!game->failure.empty() || game->answerMs >= 0) continue;
        std::string line;
        while (game->engine.readLine(line, 1)) {
          if (line.compare(0, 5, "move ") != 0) continue;
          game->answerMs = msSince(game->sent);
          --waiting;
          break;
        }
      }
    }
    for (auto& game : games) {
      if (!game->failure.empty()) continue;
      if (game->answerMs < 0 || game->answerMs > AnswerMs)
        game->failure = "no move within " + std::to_string(AnswerMs) + " ms";
      else
        ++answered;
    }
    for (auto& game : games) {
      EXPECT_EQ(game->failure, "") << game->line;
      game->engine.send("quit\n");
      EXPECT_EQ(game->engine.waitExit(5000 * SlowFactor), 0) << game->line;
    }
  }
  std::printf("settings extremes: %zu files, %zu timed searches answered\n", lines.size(),
              answered);
}

// A refused value is noted in the log that the same protocol start opens.
TEST(SettingsExtremes, TheLogNotesARefusedValue) {
  TempDir dir;
  ASSERT_TRUE(writeWholeFile(dir.file("brenvo.ini"),
                             "NullMoveMin: -200\nCreateLog: true\nLogInSingleFile: true\n"));
  ChildProcess engine;
  ASSERT_TRUE(engine.start(BRENVO_BINARY, dir.path()));
  engine.send("xboard\nprotover 2\nping 1\nquit\n");
  ASSERT_EQ(engine.waitExit(StartMs), 0);
  EXPECT_NE(readWholeFile(dir.file("brenvolog.txt"))
                .find("## Settings file: NullMoveMin: -200 is out of range (0 to 600), the "
                      "setting stays as it was\n"),
            std::string::npos);
}

}  // namespace
