// "white" and "black" turn the side to move in the middle of a game: "undo" and "remove" still
// take back one move each, down to the set-up, and each gives back the position before that move
// with its mover to move and its key true. A turn that would leave the other king in check is not
// made.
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

class WBSideSwitch : public ::testing::Test {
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

TEST_F(WBSideSwitch, TakeBacksGiveBackThePositionBeforeEachMove) {
  struct Case {
    std::vector<std::string> lines;  // after "new" and "force"
    const char* placement;           // the position at the end
    uint32_t side;
  };
  const char* const start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";
  const char* const afterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR";
  const Case cases[] = {
      // The smallest case the protocol fuzz found: the key of the start position came back with
      // Black on move.
      {{"usermove g1f3", "white", "remove"}, start, White},
      {{"usermove g1f3", "white", "undo"}, start, White},
      {{"usermove e2e4", "usermove e7e5", "black", "undo"}, afterE4, Black},
      {{"usermove e2e4", "usermove e7e5", "black", "undo", "remove"}, start, White},
      // Moves after the switch are taken back as usual, and the ones before it too.
      {{"usermove e2e4", "white", "usermove d2d4", "undo"}, afterE4, White},
      {{"usermove e2e4", "white", "usermove d2d4", "usermove d7d5", "remove"}, afterE4, White},
      {{"usermove e2e4", "white", "usermove d2d4", "usermove d7d5", "remove", "undo"},
       start,
       White},
      // A switch at the start of the game, before any move.
      {{"black", "usermove e7e5", "undo"}, start, Black},
  };
  for (const Case& c : cases) {
    say("new");
    say("force");
    std::string trail;
    for (const std::string& line : c.lines) {
      trail += line + "; ";
      EXPECT_EQ(say(line), "") << trail;
      ASSERT_EQ(position.hashKey, position.computeHashKey()) << trail;
    }
    EXPECT_EQ(placementOf(position), c.placement) << trail;
    EXPECT_EQ(position.sideToMove, c.side) << trail;
    // The position plays on: a legal move of the side on move is taken, and taken back.
    const uint64_t key = position.hashKey;
    EXPECT_EQ(say(c.side == White ? "usermove b1c3" : "usermove b8c6"), "") << trail;
    EXPECT_NE(position.hashKey, key) << trail;
    EXPECT_EQ(position.hashKey, position.computeHashKey()) << trail;
    say("undo");
    EXPECT_EQ(position.hashKey, key) << trail;
  }
}

TEST_F(WBSideSwitch, NoTurnLeavesTheOtherKingInCheck) {
  struct Case {
    const char* setUp;  // "" for the start position
    std::vector<std::string> lines;
    uint32_t side;  // kept
  };
  const Case cases[] = {
      // The smallest case the protocol fuzz found: after the mate, "white" and "go" searched
      // Rxh8, the capture of the king, and the position lost its black king.
      {"7k/8/6K1/8/8/8/8/5R2 w - - 0 1", {"usermove f1f8", "white"}, Black},
      {"", {"usermove e2e4", "usermove f7f6", "usermove d1h5", "white"}, Black},
      {"", {"usermove e2e4", "usermove f7f6", "usermove d1h5", "black"}, Black},
      {"4k3/8/8/8/8/8/8/r3K3 w - - 0 1", {"black"}, White},
  };
  for (const Case& c : cases) {
    say("new");
    say("force");
    if (*c.setUp) say(std::string("setboard ") + c.setUp);
    std::string trail;
    for (const std::string& line : c.lines) {
      trail += line + "; ";
      say(line);
    }
    EXPECT_EQ(position.sideToMove, c.side) << trail;
    EXPECT_EQ(position.hashKey, position.computeHashKey()) << trail;
    EXPECT_FALSE(position.isMoverInCheck()) << trail;
  }
  // A turn that leaves no king in check is made as before.
  say("new");
  say("force");
  say("usermove e2e4");
  say("white");
  EXPECT_EQ(position.sideToMove, White);
}

}  // namespace
