// "setboard" after "level", in the order xboard sends them: the set-up keeps the time control,
// so the engine does not fall back to 40 moves in five minutes (and spend three quarters of its
// clock on the 40th move of a game played with an increment).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/position.h"
#include "engine/engine.h"
#include "engine/settings.h"
#include "protocols/wb.h"
#include "search/searcher.h"
#include "tests/support/chess_text.h"
#include "tests/support/temp_dir.h"

namespace {

class WBSetboardClock : public ::testing::Test {
 protected:
  void SetUp() override {
    initBoardOnce();
    settings = Settings();
    searcher.mode = SearchMode::Idle;
    searcher.stop = 0;
    engine = new Engine();
    ::testing::internal::CaptureStdout();
    wb = new WBProtocol(engine);
    ::testing::internal::GetCapturedStdout();
    engine->protocol = wb;
  }
  void TearDown() override {
    searcher.mode = SearchMode::Idle;
    delete engine;
    engine = nullptr;
    settings = Settings();
  }
  std::string say(const std::string& line) {
    ::testing::internal::CaptureStdout();
    wb->command((line + "\n").c_str());
    return ::testing::internal::GetCapturedStdout();
  }

  TempDir dir;
  WorkingFolder folder{dir.path()};
  WBProtocol* wb = nullptr;
};

TEST_F(WBSetboardClock, ALevelSentBeforeTheSetUpStays) {
  const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
  const struct {
    const char* level;
    TimeControlType type;
    uint32_t base, increment, moves;
  } cases[] = {
      {"level 0 0:03 0.05", TimeControlType::BaseIncrement, 300, 5, 0},
      {"level 40 0:10 0", TimeControlType::MovesPerPeriod, 1000, 0, 40},
      {"level 0 1 0", TimeControlType::SuddenDeath, 6000, 0, 0},
  };
  for (const auto& c : cases) {
    say("new");
    say(c.level);
    say("force");
    EXPECT_EQ(say(std::string("setboard ") + fen), "") << c.level;
    EXPECT_EQ(timeControl.type, c.type) << c.level;
    EXPECT_EQ(timeControl.ownBase, c.base) << c.level;
    EXPECT_EQ(timeControl.ownIncrement, c.increment) << c.level;
    EXPECT_EQ(timeControl.movesPerPeriod, c.moves) << c.level;
    EXPECT_EQ(timeControl.periodStartPly, position.ply) << c.level;
  }
  // Without a level the set-up leaves the default of a new game.
  say("new");
  say(std::string("setboard ") + fen);
  EXPECT_EQ(timeControl.type, TimeControlType::MovesPerPeriod);
  EXPECT_EQ(timeControl.movesPerPeriod, 40u);
}

}  // namespace
