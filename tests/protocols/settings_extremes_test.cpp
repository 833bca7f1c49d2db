// The settings file "brenvo.ini" with each numeric key at the edges of what it may hold and far
// beyond: 0, negative, huge and non-numeric values, and the bounds of each key's range; then
// several keys at their bounds at once, from the settings file and as UCI options, on positions
// full of captures. After each, a search of one second must answer within its time; a value
// that switched the clock off, or made a depth overflow its field, would leave it without a
// move. The engines run side by side to keep the wall time short.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <initializer_list>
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
// Positions full of captures, where piece values that make every exchange look even let the
// quiescence searches of the first iterations grow into millions of nodes: Kiwipete, the same
// after White has castled, and one where a knight has just taken on d7 and men hang on both
// sides.
constexpr const char* Kiwipete =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
constexpr const char* KiwipeteCastled =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R4RK1 b kq - 1 1";
constexpr const char* Hanging =
    "r3k2r/p1pNqpb1/bn2pnp1/3P4/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1";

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

// One search of one second: the engine's settings file, the protocol start and the line that
// ends it, the search, and the beginning of the line that answers it.
struct TimedSearch {
  std::string label;         // names the case in a failure
  std::string settingsFile;  // none is written when empty
  std::string start;
  std::string started;
  std::string search;
  std::string answer;
};

// Under xboard, the settings from brenvo.ini and "st 1".
TimedSearch xboardSearch(const std::string& label, const std::string& settingsFile,
                         const char* fen) {
  return {label,
          settingsFile,
          "xboard\nprotover 2\n",
          "feature ping=1",
          std::string("setboard ") + fen + "\nst 1\ngo\n",
          "move "};
}

// Under UCI, the settings as options and "go movetime 1000".
TimedSearch uciSearch(const std::string& label, const std::string& options, const char* fen) {
  return {label,
          "",
          "uci\n" + options + "isready\n",
          "readyok",
          std::string("position fen ") + fen + "\ngo movetime 1000\n",
          "bestmove "};
}

// One engine with its own folder and settings file, from start to its move.
struct Game {
  const TimedSearch* search = nullptr;
  TempDir dir;
  ChildProcess engine;
  std::chrono::steady_clock::time_point sent;
  int answerMs = -1;  // from the search to the move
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

// Runs the searches, SideBySide engines at a time; each must answer within AnswerMs of being
// sent its search. The number answered in time.
size_t runTimedSearches(const std::vector<TimedSearch>& searches) {
  size_t answered = 0;
  for (size_t first = 0; first < searches.size(); first += SideBySide) {
    std::vector<std::unique_ptr<Game>> games;
    for (size_t i = first; i < searches.size() && i < first + SideBySide; ++i) {
      games.emplace_back(new Game);
      Game& game = *games.back();
      game.search = &searches[i];
      if (!game.search->settingsFile.empty()) {
        EXPECT_TRUE(writeWholeFile(game.dir.file("brenvo.ini"), game.search->settingsFile));
      }
      EXPECT_TRUE(game.engine.start(BRENVO_BINARY, game.dir.path()));
      game.engine.send(game.search->start);
    }
    // The settings are read when the protocol starts: the clock runs from the search.
    for (auto& game : games) {
      if (!readUntil(*game, game->search->started, std::chrono::steady_clock::now(), StartMs)) {
        game->failure = "no \"" + game->search->started + "\" line";
        continue;
      }
      game->engine.send(game->search->search);
      game->sent = std::chrono::steady_clock::now();
    }
    // Every engine is watched at once, so that each move is timed when it comes.
    size_t waiting = 0;
    for (auto& game : games) waiting += game->failure.empty() ? 1 : 0;
    const auto watch = std::chrono::steady_clock::now();
    while (waiting > 0 && msSince(watch) < AnswerMs + 1000) {
      for (auto& game : games) {
        if (!game->failure.empty() || game->answerMs >= 0) continue;
        const std::string& answer = game->search->answer;
        std::string line;
        while (game->engine.readLine(line, 1)) {
          if (line.compare(0, answer.size(), answer) != 0) continue;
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
      EXPECT_EQ(game->failure, "") << game->search->label;
      game->engine.send("quit\n");
      EXPECT_EQ(game->engine.waitExit(5000 * SlowFactor), 0) << game->search->label;
    }
  }
  return answered;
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
  std::vector<TimedSearch> searches;
  for (const std::string& line : lines) searches.push_back(xboardSearch(line, line + "\n", Sharp));
  const size_t answered = runTimedSearches(searches);
  std::printf("settings extremes: %zu files, %zu timed searches answered\n", lines.size(),
              answered);
}

// A setting that the settings file and a UCI option both reach, under their two names, with
// a value in its range.
struct Setting {
  const char* fileKey;
  const char* option;
  int value;
};

std::vector<Setting> pieceValues(int pawn, int knight, int bishop, int rook, int queen) {
  return {{"PawnValue:", "PawnValue", pawn},
          {"KnightValue:", "KnightValue", knight},
          {"BishopValue:", "BishopValue", bishop},
          {"RookValue:", "RookValue", rook},
          {"QueenValue:", "QueenValue", queen}};
}

std::vector<Setting> extensions(int percent) {
  return {{"CheckExtension:", "CheckExtension", percent},
          {"RecapExtension:", "RecaptureExtension", percent},
          {"SingleRepCheckExtension:", "OneReplyCheckExtension", percent},
          {"MateThreatExtension:", "MateThreatExtension", percent},
          {"PawnPushExtension:", "PawnPushExtension", percent}};
}

std::vector<Setting> nullMoveReductions(int percent) {
  return {{"NullMoveMin:", "NullMoveMin", percent}, {"NullMoveMax:", "NullMoveMax", percent}};
}

std::vector<Setting> aspirationWindow(int width) {
  return {{"AspirationWindow:", "AspirationWindow", width}};
}

std::vector<Setting> together(std::initializer_list<std::vector<Setting>> groups) {
  std::vector<Setting> all;
  for (const auto& group : groups) all.insert(all.end(), group.begin(), group.end());
  return all;
}

struct Combination {
  const char* label;
  std::vector<Setting> settings;
};

// Piece values at the bounds of their range, alone and with the other keys at their bounds.
std::vector<Combination> combinations() {
  return {
      {"every piece 2000", pieceValues(2000, 2000, 2000, 2000, 2000)},
      {"every piece -2000", pieceValues(-2000, -2000, -2000, -2000, -2000)},
      {"pawn 2000, the pieces -2000", pieceValues(2000, -2000, -2000, -2000, -2000)},
      {"queen -2000, the others 2000", pieceValues(2000, 2000, 2000, 2000, -2000)},
      {"the bounds in turn", pieceValues(2000, -2000, 2000, -2000, 2000)},
      {"every piece 2000, extensions 500, null move 0, window 0",
       together({pieceValues(2000, 2000, 2000, 2000, 2000), extensions(500), nullMoveReductions(0),
                 aspirationWindow(0)})},
      {"every piece 2000, extensions 500, null move 600, window 9000",
       together({pieceValues(2000, 2000, 2000, 2000, 2000), extensions(500),
                 nullMoveReductions(600), aspirationWindow(9000)})},
      {"queen -2000, the others 2000, extensions 0, null move 0, window 9000",
       together({pieceValues(2000, 2000, 2000, 2000, -2000), extensions(0), nullMoveReductions(0),
                 aspirationWindow(9000)})},
  };
}

TEST(SettingsExtremes, KeysAtTheirBoundsTogetherKeepTheClock) {
  std::vector<TimedSearch> searches;
  for (const Combination& c : combinations()) {
    std::string settingsFile;
    std::string options;
    for (const Setting& s : c.settings) {
      settingsFile += std::string(s.fileKey) + " " + std::to_string(s.value) + "\n";
      options +=
          std::string("setoption name ") + s.option + " value " + std::to_string(s.value) + "\n";
    }
    for (const char* fen : {Kiwipete, KiwipeteCastled, Hanging, Sharp})
      searches.push_back(
          xboardSearch(std::string("xboard, ") + c.label + ": " + fen, settingsFile, fen));
    for (const char* fen : {Kiwipete, KiwipeteCastled})
      searches.push_back(
          uciSearch(std::string("UCI options, ") + c.label + ": " + fen, options, fen));
  }
  const size_t answered = runTimedSearches(searches);
  std::printf("settings extremes together: %zu searches, %zu answered in time\n", searches.size(),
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
