// The WinBoard command handler on the library: the idle table row by row, the clock readings,
// the side-to-move commands, take-backs, variants, set-ups, and the tables of the search modes
// (set by hand, as the search's input poll would find them).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "board/position.h"
#include "engine/engine.h"
#include "engine/settings.h"
#include "protocols/wb.h"
#include "search/searcher.h"
#include "tests/support/captured_log.h"
#include "tests/support/chess_text.h"
#include "tests/support/long_games.h"
#include "tests/support/record_helpers.h"
#include "tests/support/temp_dir.h"

namespace {

// The tests compare this text whole, so the order of the features, the spacing and the one line
// end at the close all count. The two literals join into a single line.
const char* const FeatureLine =
    "feature ping=1 setboard=1 usermove=1 draw=0 ics=1 name=1 sigint=0 sigterm=0 "
    "myname=\"Brenvo 1.0\" variants=\"normal,fischerandom,nocastle\" done=1\n";

// The handler, searcher, position, settings and time control work through shared globals, so a
// test sends lines with say() and then reads the result from those globals or from wb. Which
// command table answers depends on searcher.mode and searcher.stop, which tests of the search
// modes set by hand. SetUp and TearDown must put these globals back, or one test would leak into
// the next.
class WBCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    initBoardOnce();
    // Defaults go in before the engine and the handler are built, because building them can take
    // values from a settings file in the working folder.
    settings = Settings();
    searcher.mode = SearchMode::Idle;
    searcher.stop = 0;
    engine = new Engine();
    ::testing::internal::CaptureStdout();
    // Building the handler already prints, so the capture has to start before this line.
    wb = new WBProtocol(engine);
    constructorOutput = ::testing::internal::GetCapturedStdout();
    // From here the engine owns the handler. Deleting wb separately without replacing
    // engine->protocol would make TearDown delete it twice.
    engine->protocol = wb;
  }
  void TearDown() override {
    searcher.mode = SearchMode::Idle;
    searcher.stop = 0;
    delete engine;  // deletes the protocol too
    engine = nullptr;
    settings = Settings();
  }

  // Hands one line to the handler; what it printed.
  std::string say(const std::string& line) {
    ::testing::internal::CaptureStdout();
    // The handler gets the line with its line end, as read from input; deferred lines and error
    // replies show it again. The text is a temporary that dies after this call, so whatever the
    // handler keeps must be a copy.
    wb->command((line + "\n").c_str());
    return ::testing::internal::GetCapturedStdout();
  }
  // An empty string plays nothing. A refused move ends only this helper, because ASSERT returns
  // from the function it stands in; the calling test is marked failed but runs on.
  void play(const char* moves) {
    for (const std::string& m : split(moves)) ASSERT_EQ(say("usermove " + m), "") << m;
  }
  // Cuts at single spaces and drops empty pieces. For "e2e4 e8d8" the first end is 4, the next
  // start is 5, and the second piece ends at the text's size, 9.
  static std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find(' ', at);
      if (end == std::string::npos) end = text.size();
      // With two spaces in a row, or one in front, end equals at and there is no word to keep.
      if (end > at) out.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    return out;
  }

  // The folder below is built from dir.path(), so dir must be declared first; members are
  // destroyed in reverse, so folder also ends before its directory does.
  TempDir dir;
  WorkingFolder folder{dir.path()};
  WBProtocol* wb = nullptr;
  std::string constructorOutput;
};

TEST_F(WBCommands, ConstructorSaysFeatureDoneZeroAndStartsANewGame) {
  EXPECT_EQ(constructorOutput, "feature done=0\n");
  EXPECT_EQ(placementOf(position), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");
  EXPECT_EQ(wb->protover, 1);
  EXPECT_EQ(wb->engineColour, 0);
  EXPECT_EQ(wb->forceMode, 0);
  EXPECT_EQ(wb->gameOver, 0);
  EXPECT_EQ(searcher.maxDepth, 40u);
}

TEST_F(WBCommands, ProtoverSendsTheFeatureLineFromVersionTwoOn) {
  // The rows share one handler and their order matters: the last row expects version 3 because the
  // row before it set that.
  const struct {
    const char* line;
    int version;
    bool feature;
  } cases[] = {
      {"protover 1", 1, false},
      {"protover 2", 2, true},
      {"protover 3", 3, true},
      {"protover", 3, false},  // without its number nothing happens
  };
  for (const auto& c : cases) {
    EXPECT_EQ(say(c.line), c.feature ? FeatureLine : "") << c.line;
    EXPECT_EQ(wb->protover, c.version) << c.line;
  }
}

TEST_F(WBCommands, SilentLines) {
  // Only the silence is checked here; some of these lines do change state. The last two entries
  // are a bare line end and a line of spaces.
  for (const char* line : {"accepted setboard", "rejected usermove", "random", "name Sjeng 11.2",
                           "ics -", "computer", "rating 2600 1500", "hard", "easy", "post",
                           "nopost", "force", "result 1-0 {White mates}", "new", "", "   "})
    EXPECT_EQ(say(line), "") << line;
}

TEST_F(WBCommands, UnknownCommandRepliesWithTheWholeLineAndItsLineEnd) {
  // Two line ends are expected: the echoed line brings its own, and the reply adds another.
  EXPECT_EQ(say("frobnicate 1 2"), "Error (Unknown command): frobnicate 1 2\n\n");
  EXPECT_EQ(say("Quit"), "Error (Unknown command): Quit\n\n");  // case matters
  // The percent signs must come back unchanged, which shows that the line is printed as data and
  // not used as a format string.
  EXPECT_EQ(say("%s%n%d"), "Error (Unknown command): %s%n%d\n\n");
}

TEST_F(WBCommands, IdleTableRows) {
  // "before" sets a value that differs from the expected one wherever the row must prove a change,
  // and "check" looks at the state after the silent command.
  struct Row {
    const char* line;
    std::function<void()> before;
    std::function<void()> check;
  };
  // All rows run in this order on one handler. The "exit" row relies on it: its "before" is empty,
  // and it needs the analysing flag that "analyze" has just set.
  const std::vector<Row> rows = {
      {"uci", [] {},
       [&] {
         EXPECT_EQ(wb->finished, 1);
         EXPECT_EQ(engine->requestedKind, ProtocolKind::UCI);
       }},
      {"hard", [] { searcher.ponderEnabled = 0; }, [] { EXPECT_EQ(searcher.ponderEnabled, 1); }},
      {"easy", [] { searcher.ponderEnabled = 1; }, [] { EXPECT_EQ(searcher.ponderEnabled, 0); }},
      {"post", [] { searcher.post = 0; }, [] { EXPECT_EQ(searcher.post, 1); }},
      {"nopost", [] { searcher.post = 1; }, [] { EXPECT_EQ(searcher.post, 0); }},
      {"force", [&] { wb->forceMode = 0; }, [&] { EXPECT_EQ(wb->forceMode, 1); }},
      {"go",
       [&] {
         wb->forceMode = 1;
         wb->gameOver = 1;
       },
       [&] {
         EXPECT_EQ(wb->forceMode, 0);
         EXPECT_EQ(wb->gameOver, 0);  // "go" acts after the end of a game too
         EXPECT_EQ(wb->engineColour, 1);
       }},
      {"analyze",
       [&] {
         wb->forceMode = 1;
         searcher.maxDepth = 7;
       },
       [&] {
         EXPECT_EQ(wb->forceMode, 0);
         EXPECT_EQ(wb->analysing, 1);
         EXPECT_EQ(searcher.maxDepth, 40u);
       }},
      {"exit", [] {},
       [&] {
         EXPECT_EQ(wb->analysing, 0);
         EXPECT_EQ(wb->forceMode, 1);  // out of the analysis into force mode
       }},
      {"result 1/2-1/2 {Draw}", [&] { wb->gameOver = 0; }, [&] { EXPECT_EQ(wb->gameOver, 1); }},
      {"new",
       [&] {
         wb->gameOver = 1;
         wb->forceMode = 1;
         wb->resignCount = 4;
         wb->engineColour = 1;
         wb->depthCap = 5;
         searcher.maxDepth = 9;
         // Move 30 with White to move is ply 2 * (30 - 1) = 58, so the later check for ply 0 shows
         // that "new" really replaced the position.
         position.setFromFen("8/8/8/4k3/8/8/8/4K3 w - - 0 30");
       },
       [&] {
         EXPECT_EQ(wb->gameOver, 0);
         EXPECT_EQ(wb->forceMode, 0);
         EXPECT_EQ(wb->resignCount, 0);
         EXPECT_EQ(wb->engineColour, 0);
         EXPECT_EQ(wb->depthCap, 0u);
         EXPECT_EQ(searcher.maxDepth, 40u);
         EXPECT_EQ(position.ply, 0);
         EXPECT_EQ(timeControl.type, TimeControlType::MovesPerPeriod);
         EXPECT_EQ(timeControl.ownTime, 30000u);
       }},
  };
  for (const Row& row : rows) {
    row.before();
    EXPECT_EQ(say(row.line), "") << row.line;
    row.check();
  }
  // These commands print, so they cannot be rows of the table above, which expects silence.
  EXPECT_EQ(say("ping 7"), "pong 7\n");
  EXPECT_EQ(say("ping"), "");
  // rfind with start 0 can match only at the very beginning, so 0 means that the reply starts with
  // this prefix. The value after it is left open.
  EXPECT_EQ(say("eval").rfind("Eval: ", 0), 0u);
}

TEST_F(WBCommands, ToolRowsOfTheIdleTable) {
  EXPECT_EQ(say("clearh"), "");
  EXPECT_NE(say("board"), "");
  // One line per legal move, none with an unset score.
  const std::string report = say("tbrep");
  // The start position has 20 legal moves, 16 by pawns and 4 by knights, with one line end for
  // each.
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 20) << report;
  EXPECT_NE(report.find("e2e4 -> "), std::string::npos) << report;
  // Two plies deep there are 20 replies to each of 20 first moves, which gives 400. The text after
  // the count is not compared.
  EXPECT_NE(say("perft 2").find("telluser Nodes: 400 "), std::string::npos);
  for (const char* line : {"perft 16", "perft -1", "perft"}) EXPECT_EQ(say(line), "") << line;
  // The tools make and unmake moves on the real position, so it must be whole again afterwards.
  EXPECT_EQ(placementOf(position), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");
}

TEST_F(WBCommands, LevelStAndClocksInCentiseconds) {
  // Times are in centiseconds. "level 40 5 0" is 5 * 60 * 100 = 30000, "0:30" is 3000, and an
  // increment of 2.25 seconds is 225. A first number above zero gives periods; with zero the
  // increment decides between BaseIncrement and SuddenDeath. In "25+5" only the 25 minutes count,
  // giving 150000.
  const struct {
    const char* line;
    TimeControlType type;
    uint32_t own, base, increment, moves, fixed;
  } cases[] = {
      {"level 40 5 0", TimeControlType::MovesPerPeriod, 30000, 30000, 0, 40, 0},
      {"level 0 2 12", TimeControlType::BaseIncrement, 12000, 12000, 1200, 0, 0},
      {"level 0 5 0", TimeControlType::SuddenDeath, 30000, 30000, 0, 0, 0},
      {"level 40 0:30 0", TimeControlType::MovesPerPeriod, 3000, 3000, 0, 40, 0},
      {"level 0 0:05 0.5", TimeControlType::BaseIncrement, 500, 500, 50, 0, 0},
      {"level 0 0:10 0", TimeControlType::SuddenDeath, 1000, 1000, 0, 0, 0},
      {"level 0 25+5 0", TimeControlType::SuddenDeath, 150000, 150000, 0, 0, 0},
      {"level 0 1 2.25", TimeControlType::BaseIncrement, 6000, 6000, 225, 0, 0},
      {"st 1", TimeControlType::FixedPerMove, 0, 0, 0, 0, 100},
      {"st 0.5", TimeControlType::FixedPerMove, 0, 0, 0, 0, 50},
      {"st 0", TimeControlType::FixedPerMove, 0, 0, 0, 0, 1},  // the smallest budget
      {"st -3", TimeControlType::FixedPerMove, 0, 0, 0, 0, 1},
  };
  for (const auto& c : cases) {
    // Limits from an earlier command are planted here, so that the checks below prove that each
    // clock command lifts them and leaves the clock in charge.
    searcher.maxDepth = 12;
    searcher.nodeLimit = 99;
    EXPECT_EQ(say(c.line), "") << c.line;
    EXPECT_EQ(timeControl.type, c.type) << c.line;
    EXPECT_EQ(timeControl.ownTime, c.own) << c.line;
    // The opponent's clock starts at the same value as the engine's own until "otim" says
    // otherwise.
    EXPECT_EQ(timeControl.opponentTime, c.own) << c.line;
    EXPECT_EQ(timeControl.ownBase, c.base) << c.line;
    EXPECT_EQ(timeControl.ownIncrement, c.increment) << c.line;
    EXPECT_EQ(timeControl.opponentIncrement, c.increment) << c.line;
    EXPECT_EQ(timeControl.movesPerPeriod, c.moves) << c.line;
    EXPECT_EQ(timeControl.fixedTime, c.fixed) << c.line;
    EXPECT_EQ(searcher.maxDepth, 40u) << c.line;
    EXPECT_EQ(searcher.nodeLimit, 0u) << c.line;
  }
}

TEST_F(WBCommands, CommandsWithoutTheirNumbersDoNothing) {
  // Unusual clock values are set first, so that a command which acted on missing numbers would
  // show at once. "level 0 5 " is the subtle one: reading its missing increment as zero would turn
  // the control into SuddenDeath.
  say("level 40 5 0");
  say("time 1234");
  say("otim 4321");
  wb->depthCap = 0;
  for (const char* line : {"level", "level 40", "level 40 5", "st", "sd", "time", "otim",
                           "protover", "ping", "perft", "level 0 5 ", "time "}) {
    EXPECT_EQ(say(line), "") << line;
    EXPECT_EQ(timeControl.type, TimeControlType::MovesPerPeriod) << line;
    EXPECT_EQ(timeControl.ownTime, 1234u) << line;
    EXPECT_EQ(timeControl.opponentTime, 4321u) << line;
    EXPECT_EQ(timeControl.movesPerPeriod, 40u) << line;
    EXPECT_EQ(wb->depthCap, 0u) << line;
    EXPECT_EQ(wb->protover, 1) << line;
  }
}

TEST_F(WBCommands, TimeAndOtimBelowZeroCountAsZero) {
  say("time -5");
  say("otim -70000");
  EXPECT_EQ(timeControl.ownTime, 0u);
  EXPECT_EQ(timeControl.opponentTime, 0u);
  // Values too large for a signed 32-bit number stop at its maximum, 2147483647, instead of
  // wrapping round.
  say("time 99999999999");
  EXPECT_EQ(timeControl.ownTime, uint32_t(INT32_MAX));
  // A word that is not a number counts as zero, unlike "time" with nothing after it, which leaves
  // the clock alone.
  say("time abc");
  EXPECT_EQ(timeControl.ownTime, 0u);
}

TEST_F(WBCommands, SdIsACapBesideTheClock) {
  say("level 40 5 0");
  say("sd 6");
  EXPECT_EQ(wb->depthCap, 6u);
  EXPECT_EQ(searcher.maxDepth, 40u);  // still a timed search
  EXPECT_EQ(timeControl.type, TimeControlType::MovesPerPeriod);
  say("st 2");
  say("level 0 1 0");
  EXPECT_EQ(wb->depthCap, 6u);  // "level" and "st" leave it
  // A given depth is held between 1 and 40, so 99 becomes 40 and -4 becomes 1. A depthCap of 0 is
  // kept for "no cap", which "new" restores.
  say("sd 99");
  EXPECT_EQ(wb->depthCap, 40u);
  say("sd -4");
  EXPECT_EQ(wb->depthCap, 1u);
  say("new");
  EXPECT_EQ(wb->depthCap, 0u);
}

TEST_F(WBCommands, PeriodsCountFromTheSetUp) {
  // Move 39 with White to move is ply 2 * (39 - 1) = 76. The period must start there and not at
  // ply 0.
  say("setboard r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 39");
  say("level 40 5 0");
  EXPECT_EQ(position.ply, 76);
  timeControl.updateMovesToGo(position.ply);
  EXPECT_EQ(timeControl.movesToGo, 40u);
  // 30000 over 40 moves would be 750 each; the expected share of 675 is nine tenths of that.
  EXPECT_EQ(timeControl.allotTime(), 675u);
  // Three plies after the set-up hold one full move, so 40 - 1 = 39 moves are left.
  timeControl.updateMovesToGo(position.ply + 3);
  EXPECT_EQ(timeControl.movesToGo, 39u);
  say("new");
  say("level 40 5 0");
  // This is the same ply 79 as above, but "new" started the period at ply 0. Now 39 full moves
  // have gone by and one is left.
  timeControl.updateMovesToGo(79);
  EXPECT_EQ(timeControl.movesToGo, 1u);
}

TEST_F(WBCommands, WhiteAndBlackTurnTheSideAndKeepTheKeyTrue) {
  // "colour" is the side the engine gets, which is the opposite of the side put on move: "white"
  // puts White on move and gives the engine Black.
  struct Case {
    const char* moves;
    const char* command;
    uint32_t side;
    int colour;
  };
  const Case cases[] = {
      {"", "black", Black, White},
      {"", "white", White, Black},
      {"e2e4", "white", White, Black},
      {"e2e4", "black", Black, White},
  };
  for (const Case& c : cases) {
    say("new");
    play(c.moves);
    EXPECT_EQ(say(c.command), "");
    EXPECT_EQ(position.sideToMove, c.side) << c.moves << " " << c.command;
    EXPECT_EQ(wb->engineColour, c.colour);
    // Squares run from 0 to 63, so 64 means no en passant square. A turn must not keep one from
    // e2e4, since the side that may capture has changed.
    EXPECT_EQ(position.epSquare, 64u);
    // The stored key is compared with one computed afresh from the position; a turn that forgot to
    // update the key would differ here.
    EXPECT_EQ(position.hashKey, position.computeHashKey()) << c.moves << " " << c.command;
  }
  // After 1. e4 "white": White to move, and e2e4 is not legal any more, d2d4 is.
  say("new");
  play("e2e4");
  say("white");
  EXPECT_EQ(say("usermove d2d4"), "");
  EXPECT_EQ(position.sideToMove, Black);
}

// "white" and "black" in the middle of a game: "undo" and "remove" still take back one move each,
// down to the set-up, and each gives back the position before that move with its mover to move
// and its key true. A turn that would leave the other king in check is not made.
TEST_F(WBCommands, TakeBacksGiveBackThePositionBeforeEachMove) {
  struct Case {
    std::vector<std::string> lines;  // after "new" and "force"
    const char* placement;           // the position at the end
    uint32_t side;
  };
  const char* const start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";
  const char* const afterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR";
  // "undo" takes back one ply and "remove" two, or one if only one was played. After e2e4,
  // "white", d2d4 and d7d5, "remove" drops d7d5 and d2d4 and returns to the position after e2e4
  // with White on move. The switch is not a ply of its own, so one more "undo" reaches the start.
  const Case cases[] = {
      // The smallest case the protocol fuzz found: the key of the start position came back with
      // Black on move.
      {{"usermove g1f3", "white", "remove"}, start, White},
      {{"usermove g1f3", "white", "undo"}, start, White},
      {{"usermove e2e4", "white", "undo"}, start, White},
      {{"usermove e2e4", "black", "undo"}, start, White},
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
      // The key is checked after each line, and ASSERT stops at the first mismatch, so trail ends
      // with the command that caused it.
      ASSERT_EQ(position.hashKey, position.computeHashKey()) << trail;
    }
    EXPECT_EQ(placementOf(position), c.placement) << trail;
    EXPECT_EQ(position.sideToMove, c.side) << trail;
    // The position plays on: a legal move of the side on move is taken, and taken back.
    const uint64_t key = position.hashKey;
    // The b-file knights are at home in each end position, so one of these two moves is legal for
    // whichever side is on move.
    EXPECT_EQ(say(c.side == White ? "usermove b1c3" : "usermove b8c6"), "") << trail;
    EXPECT_NE(position.hashKey, key) << trail;
    EXPECT_EQ(position.hashKey, position.computeHashKey()) << trail;
    say("undo");
    EXPECT_EQ(position.hashKey, key) << trail;
  }
}

TEST_F(WBCommands, NoTurnLeavesTheOtherKingInCheck) {
  struct Case {
    const char* setUp;  // "" for the start position
    std::vector<std::string> lines;
    uint32_t side;  // kept
  };
  // In the second case the queen on h5 checks the king on e8. Turning to White would let her take
  // it, so "white" is refused, while "black" changes nothing because Black is already on move. The
  // last case is the mirror: the rook on a1 checks the white king.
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
    // An empty setUp keeps the start position that "new" has just made.
    if (*c.setUp) say(std::string("setboard ") + c.setUp);
    std::string trail;
    for (const std::string& line : c.lines) {
      trail += line + "; ";
      say(line);
    }
    EXPECT_EQ(position.sideToMove, c.side) << trail;
    EXPECT_EQ(position.hashKey, position.computeHashKey()) << trail;
    // After f1f8 Black is on move and in check, yet false is expected: this call asks about the
    // side that has just moved, whose king must not stand open to capture.
    EXPECT_FALSE(position.isMoverInCheck()) << trail;
  }
  // A turn that leaves no king in check is made as before.
  say("new");
  say("force");
  say("usermove e2e4");
  say("white");
  EXPECT_EQ(position.sideToMove, White);
}

// "setboard" after "level", in the order xboard sends them: the set-up keeps the time control,
// so the engine does not fall back to 40 moves in five minutes (and spend three quarters of its
// clock on the 40th move of a game played with an increment).
TEST_F(WBCommands, ALevelSentBeforeTheSetUpStays) {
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
    // The set-up keeps the control but restarts its count of moves. Here the period starts at ply
    // 2 * (3 - 1) = 4.
    EXPECT_EQ(timeControl.periodStartPly, position.ply) << c.level;
  }
  // Without a level the set-up leaves the default of a new game.
  say("new");
  say(std::string("setboard ") + fen);
  EXPECT_EQ(timeControl.type, TimeControlType::MovesPerPeriod);
  EXPECT_EQ(timeControl.movesPerPeriod, 40u);
}

TEST_F(WBCommands, UndoAndRemoveNeverGoBelowTheSetUp) {
  // Move 20 makes the ply 38 although no move has been played, so the ply cannot tell how many
  // moves there are to take back.
  const char* fen = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 20";
  say(std::string("setboard ") + fen);
  const uint64_t setUpKey = position.hashKey;
  say("undo");
  EXPECT_EQ(position.hashKey, setUpKey);
  say("remove");
  EXPECT_EQ(position.hashKey, setUpKey);
  EXPECT_EQ(placementOf(position), "4k3/8/8/8/8/8/4P3/4K3");
  play("e2e4");
  say("remove");  // one move played: only that one comes back
  EXPECT_EQ(position.hashKey, setUpKey);
  play("e2e4 e8d8");
  say("undo");
  EXPECT_EQ(placementOf(position), "4k3/8/8/8/4P3/8/8/4K3");
  say("undo");
  EXPECT_EQ(position.hashKey, setUpKey);
}

// Games longer than the undo ring, taken back with undo and remove past the records the ring
// keeps, or back across its wrap: the game stands where the case says, as it stood when it was
// played there (board, side, keys, castling rights, en-passant square, halfmove clock and every
// record still kept), and the repetition test counts as it did there. A refused take-back is
// said in the log, not to the interface.
TEST_F(WBCommands, TakeBacksPastTheUndoRingStopAtTheOldestKeptRecord) {
  CapturedLog log(*engine);
  for (const TakeBackCase& c : takeBackCases()) {
    const std::string label = std::string(c.command) + " " + c.name;
    say("new");
    say("force");
    PositionBuffer replay(position);  // the game played again, in a record of its own
    const std::vector<std::string> game = longGameMoves(c.game);
    for (const std::string& move : game) ASSERT_EQ(say("usermove " + move), "") << label << move;
    log.takeNewText();
    for (int i = 0; i < c.takeBacks; ++i) ASSERT_EQ(say(c.command), "") << label;
    if (c.newCycle != nullptr) {
      for (const std::string& move : cycleMoves(c.newCycle, c.newPlies))
        ASSERT_EQ(say("usermove " + move), "") << label << move;
      for (int i = 0; i < c.moreTakeBacks; ++i) ASSERT_EQ(say(c.command), "") << label;
    }
    EXPECT_EQ(log.takeNewText().find("Take-back refused") != std::string::npos, c.refused) << label;
    ASSERT_EQ(position.ply, c.endPly) << label;
    EXPECT_EQ(position.oldestKeptPly(), c.oldestKept()) << label;
    for (int i = 0; i < c.endPly; ++i) {
      const Move move = parseCoordinateMove(*replay, game[i].c_str());
      ASSERT_NE(move, 0u) << label << game[i];
      replay->makeMove(&move, 0);
    }
    EXPECT_EQ(placementOf(position), placementOf(*replay)) << label;
    EXPECT_EQ(position.sideToMove, replay->sideToMove) << label;
    EXPECT_EQ(position.castling, replay->castling) << label;
    EXPECT_EQ(position.epSquare, replay->epSquare) << label;
    EXPECT_EQ(position.halfmoveClock, replay->halfmoveClock) << label;
    EXPECT_EQ(position.hashKey, replay->hashKey) << label;
    EXPECT_EQ(position.pawnKey, replay->pawnKey) << label;
    EXPECT_TRUE(isConsistent(position)) << label;
    for (int i = position.oldestKeptPly(); i < position.ply; ++i)
      EXPECT_EQ(std::memcmp(&position.undoRecord(i), &replay->undoRecord(i), sizeof(UndoRecord)), 0)
          << label << " record " << i;
    // Every record since the last pawn move is kept (as far as a game played up to here keeps
    // them), so the repetition test counts the same, in the game and below it in a search.
    EXPECT_GE(std::max(position.ply - position.halfmoveClock, position.ply - KeptUndoRecords),
              position.oldestKeptPly())
        << label;
    for (int32_t searchPlies : {0, 3}) {
      int32_t inSearch = 0, inGame = 0, replayInSearch = 0, replayInGame = 0;
      position.countRepetitions(searchPlies, inSearch, inGame);
      replay->countRepetitions(searchPlies, replayInSearch, replayInGame);
      EXPECT_EQ(inSearch, replayInSearch) << label;
      EXPECT_EQ(inGame, replayInGame) << label;
    }
  }
}

TEST_F(WBCommands, VariantsAndNew) {
  EXPECT_EQ(settings.gameVariant, Variant::Normal);
  say("variant fischerandom");
  EXPECT_EQ(settings.gameVariant, Variant::FischerRandom);
  say("variant normal");
  EXPECT_EQ(settings.gameVariant, Variant::Normal);
  say("variant nocastle");
  EXPECT_EQ(settings.gameVariant, Variant::NoCastle);
  // A variant name that is not known leaves the current variant in place.
  say("variant crazyhouse");
  EXPECT_EQ(settings.gameVariant, Variant::NoCastle);
  // "new" drops the variant chosen by command. No settings file is in the folder here, so it
  // returns to Normal.
  for (const char* variant : {"fischerandom", "nocastle", "normal"}) {
    say(std::string("variant ") + variant);
    say("new");
    EXPECT_EQ(settings.gameVariant, Variant::Normal) << variant;
    EXPECT_EQ(position.castling, 240u) << variant;
  }
}

TEST_F(WBCommands, NewPutsBackTheVariantOfTheSettingsFile) {
  // This deletes the first handler too, so wb points to nothing valid until it is set again below.
  delete engine;
  engine = nullptr;
  // The file must exist before the engine and the handler are built, as the variant is read while
  // they are set up.
  ASSERT_TRUE(writeWholeFile(dir.file("brenvo.ini"), "Variant: frc\n"));
  settings = Settings();
  engine = new Engine();
  ::testing::internal::CaptureStdout();
  wb = new WBProtocol(engine);
  ::testing::internal::GetCapturedStdout();
  engine->protocol = wb;
  const Variant fromFile = settings.gameVariant;
  EXPECT_EQ(fromFile, Variant::FischerRandom);
  say("variant normal");
  say("new");
  EXPECT_EQ(settings.gameVariant, fromFile);
}

TEST_F(WBCommands, MovesIdle) {
  EXPECT_EQ(say("usermove e2e5"), "Illegal move: e2e5\n");
  EXPECT_EQ(say("e2e5"), "Illegal move: e2e5\n");
  EXPECT_EQ(say("e2e4 e2e5"), "Illegal move: e2e5\n");  // the second word is the move text
  // With no word after it, "usermove" is itself taken as the move text.
  EXPECT_EQ(say("usermove"), "Illegal move: usermove\n");
  EXPECT_EQ(say("usermove O-O"), "Illegal move: O-O\n");
  EXPECT_EQ(say("e2e4"), "");
  EXPECT_EQ(say("usermove e7e5"), "");  // force mode or not, either side moves when legal
  // A pawn one step from promotion: the move needs its piece letter, and only the small one is
  // taken, so e7e8 and e7e8Q are both refused.
  say("setboard 8/4P3/8/8/8/2k5/8/K7 w - - 0 1");
  EXPECT_EQ(say("usermove e7e8"), "Illegal move: e7e8\n");
  EXPECT_EQ(say("usermove e7e8Q"), "Illegal move: e7e8Q\n");
  EXPECT_EQ(say("usermove e7e8q"), "");
  EXPECT_EQ(position.board[sq("e8")], uint32_t(WhiteQueen));
}

TEST_F(WBCommands, FischerRandomCastlingAfterEitherCastlingField) {
  // The castling field may name the rooks' files or use the usual letters; in Fischer Random both
  // must lead to the same O-O.
  for (const char* rights : {"HAha", "KQkq"}) {
    say("new");
    say("variant fischerandom");
    say(std::string("setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQK2R w ") + rights + " - 0 1");
    EXPECT_EQ(say("usermove O-O"), "") << rights;
    EXPECT_EQ(position.board[sq("g1")], uint32_t(WhiteKing)) << rights;
    EXPECT_EQ(position.board[sq("f1")], uint32_t(WhiteRook)) << rights;
  }
  // In the same position under Normal, O-O is refused and castling is written as the king's move,
  // e1g1.
  say("new");
  EXPECT_EQ(settings.gameVariant, Variant::Normal);
  say("setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQK2R w KQkq - 0 1");
  EXPECT_EQ(say("usermove O-O"), "Illegal move: O-O\n");
  EXPECT_EQ(say("usermove e1g1"), "");
}

TEST_F(WBCommands, SetboardRefusedUntilTheNextSetUp) {
  // A board without kings is refused. The flag then blocks moves until a good set-up or "new"
  // clears it.
  const std::string out = say("setboard 8/8/8/8/8/8/8/8 w - - 0 1");
  EXPECT_NE(out.find("tellusererror Illegal position\n"), std::string::npos) << out;
  EXPECT_EQ(wb->illegalPosition, 1);
  EXPECT_EQ(say("usermove e2e4"), "Illegal move: e2e4\n");
  say("setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  EXPECT_EQ(wb->illegalPosition, 0);
  EXPECT_EQ(say("usermove e2e4"), "");
  say("setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_EQ(wb->illegalPosition, 0);  // the start position itself is taken
  say("setboard kk6/8/8/8/8/8/8/K7 w - - 0 1");
  EXPECT_EQ(wb->illegalPosition, 1);
  say("new");
  EXPECT_EQ(wb->illegalPosition, 0);
  EXPECT_EQ(say("usermove e2e4"), "");
}

// A refused FEN whose board, read as it stands, is the start position: the refusal is the
// reader's word, not a guess from the board it left.
TEST_F(WBCommands, SetboardOfAMalformedStartPlacementIsRefused) {
  for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w KQkq - 0 1",
                          "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRX w KQkq - 0 1"}) {
    const std::string out = say(std::string("setboard ") + fen);
    EXPECT_NE(out.find("tellusererror Illegal position\n"), std::string::npos) << fen << out;
    EXPECT_EQ(wb->illegalPosition, 1) << fen;
    EXPECT_EQ(say("usermove e2e4"), "Illegal move: e2e4\n") << fen;
  }
}

TEST_F(WBCommands, VeryLongSetboardLine) {
  // The FEN first, then thousands of characters of trailing words.
  std::string line = "setboard 4k3/8/8/8/8/8/4P3/4K3 b - - 3 40";
  while (line.size() < 10000) line += " xxxxxxxxx";
  EXPECT_EQ(say(line), "");
  EXPECT_EQ(placementOf(position), "4k3/8/8/8/8/8/4P3/4K3");
  EXPECT_EQ(position.sideToMove, Black);
  // Move 40 with Black to move is 2 * (40 - 1) + 1 = 79.
  EXPECT_EQ(position.ply, 79);
  EXPECT_EQ(wb->forceMode, 1);
  // A placement field of 10,000 characters is refused without harm.
  std::string wide = "setboard " + std::string(10000, '8') + " w - - 0 1";
  EXPECT_NE(say(wide).find("tellusererror Illegal position"), std::string::npos);
}

TEST_F(WBCommands, ThinkingTable) {
  // No search runs; setting the mode is enough to make the handler use the table for thinking.
  searcher.mode = SearchMode::Think;
  EXPECT_EQ(say("?"), "");
  EXPECT_EQ(searcher.stop, 1);
  // The flag has to be cleared by hand after each command that sets it, because the handler treats
  // a set flag as a search that is ending and would then put later lines aside.
  searcher.stop = 0;
  EXPECT_EQ(say("time 30000"), "Error (Unknown command): time 30000\n\n");
  EXPECT_EQ(say("usermove e2e4"), "Error (Unknown command): usermove e2e4\n\n");
  EXPECT_EQ(say("ping 5"), "");  // answered after the move
  EXPECT_EQ(say("ping 6"), "");
  EXPECT_EQ(say("post"), "");
  EXPECT_EQ(searcher.post, 1);
  EXPECT_EQ(say("force"), "");
  EXPECT_EQ(wb->forceMode, 1);
  EXPECT_EQ(searcher.stop, 1);
  searcher.stop = 0;
  EXPECT_EQ(say("result 1-0 {White mates}"), "");
  EXPECT_EQ(wb->gameOver, 1);
  EXPECT_EQ(searcher.stop, 1);
  EXPECT_EQ(placementOf(position), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");
  // Once the search is ending, lines wait for the loop instead of being refused.
  EXPECT_EQ(say("new"), "");
  // The same kind of line was refused as unknown above; with the stop flag set it is kept instead.
  EXPECT_EQ(say("time 900"), "");
  // The two lines wait in the order they came, with their line ends. The earlier pings are not
  // among them, so their late answers are not kept in this queue.
  EXPECT_EQ(wb->deferred, (std::deque<std::string>{"new\n", "time 900\n"}));
}

// Puts the handler where it waits for the opponent's reply. The base SetUp must run first, and
// e2e4 must be played while the mode is still Idle, since moves are handled differently once a
// search is on.
class WBPondering : public WBCommands {
 protected:
  void SetUp() override {
    WBCommands::SetUp();
    // 1. e4 played; the engine (White) expects 1... e5.
    play("e2e4");
    wb->engineColour = White;
    // The text is parsed against the current position, so this has to come after e2e4, when e7e5
    // is a legal move for Black.
    searcher.ponderMove = parseCoordinateMove(position, "e7e5");
    ASSERT_NE(searcher.ponderMove, 0u);
    searcher.mode = SearchMode::Ponder;
    searcher.stop = 0;
  }
};

TEST_F(WBPondering, ClocksPingAndSwitchesActAtOnce) {
  EXPECT_EQ(say("time 4000"), "");
  EXPECT_EQ(say("otim 5000"), "");
  EXPECT_EQ(timeControl.ownTime, 4000u);
  EXPECT_EQ(timeControl.opponentTime, 5000u);
  EXPECT_EQ(say("ping 3"), "pong 3\n");
  EXPECT_EQ(say("nopost"), "");
  EXPECT_EQ(searcher.post, 0);
  EXPECT_EQ(say("hard"), "");
  EXPECT_EQ(say("frobnicate"), "");  // unknown lines are dropped
  EXPECT_EQ(say("accepted ping"), "");
  // Nothing so far may have disturbed the search. "easy" is sent last because it ends the
  // pondering.
  EXPECT_EQ(searcher.stop, 0);
  EXPECT_TRUE(wb->deferred.empty());
  EXPECT_EQ(say("easy"), "");
  EXPECT_EQ(searcher.ponderEnabled, 0);
  EXPECT_EQ(searcher.stop, 1);
}

TEST_F(WBPondering, TheExpectedReplyTurnsItIntoThinking) {
  EXPECT_EQ(say("usermove e7e5"), "");
  // The running search goes on with its stop flag clear; only the mode changes, and a time budget
  // is set so that the search now has a limit.
  EXPECT_EQ(searcher.mode, SearchMode::Think);
  EXPECT_EQ(searcher.stop, 0);
  EXPECT_NE(timeControl.budget, 0u);
  EXPECT_STREQ(wb->strMovDuranteBusqueda, "");
}

TEST_F(WBPondering, AnotherReplyStopsAndWaits) {
  EXPECT_EQ(say("d7d5"), "");
  // The mode does not change at once: the flag asks the search to end, and the move text is kept
  // until it has.
  EXPECT_EQ(searcher.mode, SearchMode::Ponder);
  EXPECT_EQ(searcher.stop, 1);
  EXPECT_STREQ(wb->strMovDuranteBusqueda, "d7d5");
  // Answering now would tell the interface that the move had been dealt with, so the ping queues
  // up after it.
  EXPECT_EQ(say("ping 4"), "");  // behind the move
  ASSERT_EQ(wb->deferred.size(), 1u);
  EXPECT_EQ(wb->deferred.front(), "ping 4\n");
}

TEST_F(WBPondering, ForceStopsAndEntersForceMode) {
  EXPECT_EQ(say("force"), "");
  EXPECT_EQ(searcher.stop, 1);
  EXPECT_EQ(wb->forceMode, 1);
}

TEST_F(WBPondering, IdleCommandsStopTheSearchAndWaitInOrder) {
  for (const char* line : {"new", "remove", "undo", "result 0-1 {x}", "setboard 8/8 w - - 0 1",
                           "level 40 5 0", "st 1", "sd 3", "variant normal", "go", "analyze"}) {
    // A fresh object for each line.
    delete engine->protocol;
    ::testing::internal::CaptureStdout();
    // The constructor also starts a new game, which is why the check below expects the start
    // position although SetUp played e2e4.
    wb = new WBProtocol(engine);
    ::testing::internal::GetCapturedStdout();
    engine->protocol = wb;
    searcher.mode = SearchMode::Ponder;
    // A stop flag left from the previous line would make the handler take the search as already
    // ending.
    searcher.stop = 0;
    EXPECT_EQ(say(line), "") << line;
    EXPECT_EQ(searcher.stop, 1) << line;
    EXPECT_EQ(say("ping 9"), "") << line;
    ASSERT_EQ(wb->deferred.size(), 2u) << line;
    EXPECT_EQ(wb->deferred[0], std::string(line) + "\n");
    EXPECT_EQ(wb->deferred[1], "ping 9\n");
    EXPECT_EQ(placementOf(position), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR") << line;
  }
}

TEST_F(WBPondering, AnOverlongMoveTextNeverOverflowsTheBuffer) {
  // The text has 300 characters and begins with the expected reply. It must neither count as that
  // reply, so the mode stays Ponder, nor be stored in part, so the buffer stays empty.
  const std::string text = "e7e5" + std::string(296, 'x');
  EXPECT_EQ(say("usermove " + text), "");
  EXPECT_EQ(searcher.stop, 1);
  EXPECT_EQ(searcher.mode, SearchMode::Ponder);
  EXPECT_STREQ(wb->strMovDuranteBusqueda, "");
}

TEST_F(WBCommands, AnalysingTable) {
  wb->analysing = 1;
  searcher.mode = SearchMode::Analyse;
  searcher.stop = 0;
  EXPECT_EQ(say("ping 2"), "pong 2\n");
  EXPECT_EQ(say("frobnicate"), "");
  EXPECT_EQ(say("time 500"), "");
  // Up to here the analysis has not been touched: the ping is answered at once, and the unknown
  // line and the clock are dropped.
  EXPECT_EQ(searcher.stop, 0);
  EXPECT_EQ(say("e2e4"), "");
  EXPECT_EQ(searcher.stop, 1);
  EXPECT_EQ(say("exit"), "");
  // The move that stopped the analysis waits in the queue with "exit" behind it. Neither has acted
  // yet, so the board still shows the start position.
  ASSERT_EQ(wb->deferred.size(), 2u);
  EXPECT_EQ(wb->deferred[0], "e2e4\n");
  EXPECT_EQ(placementOf(position), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");
}

}  // namespace
