// The UCI handler in process: "setoption" on the settings it writes, "go"'s walk into the clock
// record and the limits, and the move texts of "position" and the reply.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "board/position.h"
#include "engine/engine.h"
#include "engine/settings.h"
#include "eval/evalcache.h"
#include "eval/piecevalues.h"
#include "protocols/uci.h"
#include "protocols/ucinumbers.h"
#include "search/searcher.h"
#include "search/transposition.h"
#include "tests/support/chess_text.h"
#include "tests/support/stdin_pipe.h"

namespace {

// Drives a UCIProtocol inside the test process. SetUp builds the engine and attaches a protocol to
// it. The tests then feed it command lines through send, or call its parsing helpers directly, and
// check what changed in the globals the handler writes: settings, searcher, timeControl, position
// and castlingAsKingTakesRook. Because those globals outlive a test, SetUp saves the settings and
// the ponder flag, and TearDown puts them back with the mode, the castling notation and the piece
// values. No test here sends "go" as a command, so no search has to be stopped.
class UciInProcess : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { initBoardOnce(); }
  void SetUp() override {
    ASSERT_TRUE(input.ok());
    // The copies are taken before the engine and the protocol exist, so TearDown returns to the
    // state from before either could touch a setting.
    savedSettings = settings;
    savedPonder = searcher.ponderEnabled;
    engine = new Engine();
    ::testing::internal::CaptureStdout();
    // The capture covers just this constructor, so the text it prints is kept apart from what send
    // and reannounce return later.
    uci = new UCIProtocol(engine);
    announcement = ::testing::internal::GetCapturedStdout();
    // From here the engine owns the protocol, and deleting the engine ends both.
    engine->protocol = uci;
    engine->protocolKind = ProtocolKind::UCI;
  }
  void TearDown() override {
    delete engine;  // deletes the protocol too
    engine = nullptr;
    // Has to come before initPieceValues below, which takes no argument and rebuilds the
    // pieceValues table from the settings; in the other order a test's piece values would leak
    // into the next test.
    settings = savedSettings;
    searcher.ponderEnabled = savedPonder;
    searcher.mode = SearchMode::Idle;
    castlingAsKingTakesRook = false;
    initPieceValues();
  }
  // Handles one line and returns what it printed.
  std::string send(const std::string& line) {
    ::testing::internal::CaptureStdout();
    // The handler gets a line with its line feed, as input would deliver it. The temporary string
    // lives until the call returns, so the pointer is valid throughout the call.
    uci->command((line + "\n").c_str());
    return ::testing::internal::GetCapturedStdout();
  }
  // Prints the option list again from the current settings, which lets a test compare the
  // announced defaults with values it has just changed.
  std::string reannounce() {
    ::testing::internal::CaptureStdout();
    uci->sendIdAndOptions();
    return ::testing::internal::GetCapturedStdout();
  }
  // Cuts one option's line, without its line feed, out of an announcement. The search text runs
  // from "option name " to " type", so "Hash" matches neither "PawnHash" nor a longer name that
  // begins with it. A missing option gives an empty string, which fails the caller's comparison.
  static std::string optionLine(const std::string& text, const std::string& name) {
    const std::string start = "option name " + name + " type";
    size_t at = text.find(start);
    if (at == std::string::npos) return "";
    return text.substr(at, text.find('\n', at) - at);
  }

  StdinPipe input;
  Settings savedSettings;
  uint8_t savedPonder = 1;
  // Not deleted by the fixture: it belongs to the engine once SetUp has attached it.
  UCIProtocol* uci = nullptr;
  std::string announcement;
};

// Option names are matched with their case, so "ownbook" changes nothing. A check option is on
// only for the exact text "true": "True" turns Ponder off. The tablebase path is lowered and its
// double space becomes one, while the book file keeps its capitals; "<empty>" clears either one.
// Both spellings of the mate threat extension write the same field.
TEST_F(UciInProcess, SetoptionTable) {
  struct Case {
    const char* line;
    // Takes no argument: it reads the globals after the line was handled, so it has to be called
    // before the next case resets them.
    std::function<bool()> holds;
  };
  // Percentages are stored in sixteenths, rounded down: 75 * 16 / 100 is 12, and 70 gives 11.2,
  // stored as 11. A number out of range is replaced by a fixed value and not moved to the nearest
  // bound: NullMoveMin 601 gives 32 (200 percent), CheckExtension 501 and -1 give 16 (100
  // percent), QueenValue 2001 gives 900, and Hash 2048 gives 1, not 1024. Text that is no number
  // reads as 0, which AspirationWindow accepts.
  const Case cases[] = {
      {"setoption name NullMoveMin value 75", [] { return settings.nullMoveMin == 12; }},
      {"setoption name NullMoveMin value 70", [] { return settings.nullMoveMin == 11; }},
      {"setoption name NullMoveMin value 601", [] { return settings.nullMoveMin == 32; }},
      {"setoption name NullMoveMax value 600", [] { return settings.nullMoveMax == 96; }},
      {"setoption name CheckExtension value 500", [] { return settings.checkExtension == 80; }},
      {"setoption name CheckExtension value 501", [] { return settings.checkExtension == 16; }},
      {"setoption name CheckExtension value -1", [] { return settings.checkExtension == 16; }},
      {"setoption name RecaptureExtension value 0",
       [] { return settings.recaptureExtension == 0; }},
      {"setoption name OneReplyCheckExtension value 50",
       [] { return settings.oneReplyExtension == 8; }},
      {"setoption name PawnPushExtension value 100",
       [] { return settings.pawnPushExtension == 16; }},
      {"setoption name MateTheatExtension value 50",
       [] { return settings.mateThreatExtension == 8; }},
      {"setoption name MateThreatExtension value 50",
       [] { return settings.mateThreatExtension == 8; }},
      {"setoption name QueenValue value -2000", [] { return settings.queenValue == -2000; }},
      {"setoption name QueenValue value 2000", [] { return settings.queenValue == 2000; }},
      {"setoption name QueenValue value 2001", [] { return settings.queenValue == 900; }},
      // The whole number is tested: the low 16 bits of 65636 would read as 100.
      {"setoption name QueenValue value 65636", [] { return settings.queenValue == 900; }},
      {"setoption name RookValue value 450",
       [] { return settings.rookValue == 450 && pieceValues[WhiteRook] == 450; }},
      {"setoption name AspirationWindow value abc", [] { return settings.aspirationWindow == 0; }},
      {"setoption name AspirationWindow value 9001",
       [] { return settings.aspirationWindow == 35; }},
      {"setoption name Hash value 16", [] { return settings.hashMB == 16; }},
      {"setoption name Hash value 0", [] { return settings.hashMB == 1; }},
      {"setoption name Hash value 2048", [] { return settings.hashMB == 1; }},
      {"setoption name Hash value 4294967297", [] { return settings.hashMB == 1; }},
      {"setoption name Hash value -5", [] { return settings.hashMB == 1; }},
      {"setoption name PawnHash value 64", [] { return settings.pawnHashMB == 64; }},
      {"setoption name EvaluationHash value 513", [] { return settings.evalHashMB == 1; }},
      {"setoption name EvaluationHash value 2", [] { return settings.evalHashMB == 2; }},
      {"setoption name NalimovCache value 8",
       [] { return settings.tablebaseCacheBytes == 8u * 1048576u; }},
      {"setoption name NalimovCache value 65",
       [] { return settings.tablebaseCacheBytes == 1048576u; }},
      {"setoption name NalimovPath value /Data/TB  Two",
       [] { return settings.tablebaseFolder == "/data/tb two"; }},
      {"setoption name NalimovPath value <empty>", [] { return settings.tablebaseFolder.empty(); }},
      {"setoption name BookFile value My Book.BIN",
       [] { return settings.bookFile == "My Book.BIN"; }},
      {"setoption name BookFile value <empty>", [] { return settings.bookFile.empty(); }},
      {"setoption name OwnBook value false", [] { return !settings.ownBook; }},
      {"setoption name OwnBook value true", [] { return settings.ownBook; }},
      {"setoption name Ponder value True", [] { return searcher.ponderEnabled == 0; }},
      {"setoption name UseLazyEval value true", [] { return settings.lazyEval; }},
      {"setoption name UseNullMove value false", [] { return !settings.nullMove; }},
      // Malformed: nothing happens.
      {"setoption name OwnBook", [] { return settings.ownBook; }},
      {"setoption name OwnBook false", [] { return settings.ownBook; }},
      {"setoption Ponder value false", [] { return searcher.ponderEnabled == 1; }},
      {"setoption", [] { return true; }},
      {"setoption name", [] { return true; }},
      {"setoption name ownbook value false", [] { return settings.ownBook; }},
  };
  for (const Case& c : cases) {
    // Each case starts from the same state, so the order of the table does not matter. The
    // "nothing happens" cases depend on this: they expect OwnBook and Ponder to be still on.
    settings = savedSettings;
    searcher.ponderEnabled = 1;
    initPieceValues();
    // The handler stays silent for good and malformed lines alike.
    EXPECT_EQ(send(c.line), "") << c.line;
    EXPECT_TRUE(c.holds()) << c.line;
  }
}

// Two options share one variant field. UCI_Chess960 also switches how castling is written, which
// PlayFRC leaves alone, and turning it off returns the variant to PlayFRC's last choice.
TEST_F(UciInProcess, PlayFrcAndChess960) {
  // A start value that neither option sets shows that "false" really writes Normal and does not
  // just leave the field as it was.
  settings.gameVariant = Variant::NoCastle;
  send("setoption name PlayFRC value false");
  EXPECT_EQ(settings.gameVariant, Variant::Normal);
  send("setoption name PlayFRC value true");
  EXPECT_EQ(settings.gameVariant, Variant::FischerRandom);
  EXPECT_FALSE(castlingAsKingTakesRook);
  // PlayFRC goes off first, so the Fischer random variant checked next can only come from
  // UCI_Chess960.
  send("setoption name PlayFRC value false");
  send("setoption name UCI_Chess960 value true");
  EXPECT_EQ(settings.gameVariant, Variant::FischerRandom);
  EXPECT_TRUE(castlingAsKingTakesRook);
  // The announced default is the current state of the option, not a constant.
  EXPECT_EQ(optionLine(reannounce(), "UCI_Chess960"),
            "option name UCI_Chess960 type check default true");
  send("setoption name UCI_Chess960 value false");
  EXPECT_EQ(settings.gameVariant, Variant::Normal);
  EXPECT_FALSE(castlingAsKingTakesRook);
  // Off again, it goes back to what PlayFRC left.
  send("setoption name PlayFRC value true");
  send("setoption name UCI_Chess960 value true");
  send("setoption name UCI_Chess960 value false");
  EXPECT_EQ(settings.gameVariant, Variant::FischerRandom);
}

// The announcement limits the printed number to the option's range and leaves the field itself
// untouched.
TEST_F(UciInProcess, AnnouncedValuesStayWithinTheirRanges) {
  settings.hashMB = 2000;
  settings.queenValue = 5000;
  settings.rookValue = -3000;
  settings.nullMoveMin = -1;  // a settings file's -10 percent
  // 200 sixteenths are 1250 percent, which is printed as the maximum of 500.
  settings.checkExtension = 200;
  // Less than one megabyte is printed as the minimum of 1.
  settings.tablebaseCacheBytes = 0;
  settings.evalHashMB = 0;
  const std::string text = reannounce();
  EXPECT_EQ(optionLine(text, "Hash"), "option name Hash type spin default 1024 min 1 max 1024");
  EXPECT_EQ(optionLine(text, "QueenValue"),
            "option name QueenValue type spin default 2000 min -2000 max 2000");
  EXPECT_EQ(optionLine(text, "RookValue"),
            "option name RookValue type spin default -2000 min -2000 max 2000");
  EXPECT_EQ(optionLine(text, "NullMoveMin"),
            "option name NullMoveMin type spin default 0 min 0 max 600");
  EXPECT_EQ(optionLine(text, "CheckExtension"),
            "option name CheckExtension type spin default 500 min 0 max 500");
  EXPECT_EQ(optionLine(text, "NalimovCache"),
            "option name NalimovCache type spin default 1 min 1 max 64");
  EXPECT_EQ(optionLine(text, "EvaluationHash"),
            "option name EvaluationHash type spin default 1 min 1 max 512");
  // The fields keep their values until the interface sets them.
  EXPECT_EQ(settings.hashMB, 2000u);
  EXPECT_EQ(settings.queenValue, 5000);
  EXPECT_EQ(settings.nullMoveMin, -1);
}

TEST_F(UciInProcess, PieceValueTakesEffectAtOnce) {
  send("position fen 4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
  // Index 1 is White's total, here with a queen as the only piece besides the king. It is read
  // after "position", which sets up the board.
  const int32_t before = position.material[1];
  send("setoption name QueenValue value 1200");
  EXPECT_EQ(pieceValues[WhiteQueen], 1200);
  // The queen goes from 900 to 1200, and the total of the position already on the board follows by
  // 300 without a new "position".
  EXPECT_EQ(position.material[1], before + 300);
}

TEST_F(UciInProcess, ClearHashEmptiesTheTableAndTheEvaluationCache) {
  // Whatever position is current will do, since the same key is used to store and to probe.
  const uint64_t key = position.hashKey;
  // Every call probes into fresh locals, so a result left by an earlier probe cannot pass for a
  // hit.
  auto stored = [key] {
    Move move = 0;
    int32_t score = 0;
    bool mateThreat = false, allowNull = true;
    return transpositionTable.probe(key, 1, 100, 16, move, score, mateThreat, allowNull) != 0;
  };
  transpositionTable.store(key, 1, 50, Exact, 0, false, 32);
  evalCache.store(key, 77);
  int32_t score = 0;
  // Shows that both entries can be found before the clear; otherwise the checks after it would
  // pass even if nothing had been stored.
  ASSERT_TRUE(stored());
  ASSERT_TRUE(evalCache.probe(key, score));
  // A button option: the line carries no "value" part.
  send("setoption name Clear Hash");
  EXPECT_FALSE(stored());
  EXPECT_FALSE(evalCache.probe(key, score));
}

// Clocks and increments come as milliseconds and are stored as centiseconds, rounded down. A clock
// is at least 1, because 0 stands for no clock given; an increment may be 0. So "9" gives a clock
// of 1 and an increment of 0.
TEST(UciNumbers, ClockValuesNeverGiveTheEmptyClock) {
  struct Case {
    const char* text;
    uint32_t clock, increment, count;
  };
  // Times accept a fraction and an exponent, counts just the leading digits: ".5e3" is 500 ms, so
  // 50, but counts as 0, and "1e12" overflows to the largest 32-bit time but counts as 1. Negative
  // values and text that is no number read as 0, and "0x20" stops after its first 0.
  const Case cases[] = {
      {"100000", 10000, 10000, 100000},
      {"995", 99, 99, 995},
      {"150.9", 15, 15, 150},
      {"9", 1, 0, 9},
      {"0", 1, 0, 0},
      {"-100", 1, 0, 0},
      {"abc", 1, 0, 0},
      {"", 1, 0, 0},
      {"1e12", UINT32_MAX, UINT32_MAX, 1},
      {"99999999999999", UINT32_MAX, UINT32_MAX, UINT32_MAX},
      {"nan", 1, 0, 0},
      {"inf", 1, 0, 0},
      {"0x20", 1, 0, 0},
      {".5e3", 50, 50, 0},
      {"-0.5", 1, 0, 0},
      {"12abc", 1, 1, 12},
      {"+40", 4, 4, 40},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clockCentiseconds(c.text), c.clock) << c.text;
    EXPECT_EQ(incrementCentiseconds(c.text), c.increment) << c.text;
    EXPECT_EQ(countIn32Bits(c.text), c.count) << c.text;
  }
  // 4294967297 is 2^32 + 1 and would shrink to 1 in 32 bits. Keeping it whole lets a range test
  // reject it. Numbers beyond 64 bits stop at a bound of 2^62 in size.
  EXPECT_EQ(readWholeNumber("4294967297"), 4294967297LL);
  EXPECT_EQ(readWholeNumber("-99999999999999999999999"), -(int64_t(1) << 62));
}

// The walk of "go" as a table of cases against the clock record and the limits.
TEST_F(UciInProcess, GoWalkTable) {
  struct Case {
    const char* fen;  // null: the start position
    const char* line;
    SearchMode mode;
    // Without "depth" the limit is 40; a given depth is held within 1 to 39, so 0 and -7 give 1,
    // and 40 and 99 give 39. A node limit of 0 means none was given.
    uint32_t maxDepth, nodeLimit;
    TimeControlType type;
    // Own and opponent follow the side to move, in centiseconds. With Black to move, "wtime 900
    // btime 800 winc 10 binc 20" gives own 80, opponent 90, and increments of 2 and 1.
    uint32_t ownTime, opponentTime, ownIncrement, opponentIncrement, movesToGo, fixedTime;
  };
  const char* blackToMove = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
  // A keyword takes the next token as its value, whatever it is: in "wtime btime 500" the clock
  // reads "btime" as 0, raised to 1, and the 500 is left over, so the opponent's time stays 0.
  // Order matters for "infinite": a depth before it counts, one after it has no effect. A
  // "movetime" of 5 ms would round down to 0 and is raised to 1. The moves behind "searchmoves"
  // are passed over.
  const Case cases[] = {
      {nullptr, "go", SearchMode::Think, 40, 0, TimeControlType::None, 0, 0, 0, 0, 0, 0},
      {nullptr, "go wtime 100000 btime 90000 winc 1000 binc 2000 movestogo 12", SearchMode::Think,
       40, 0, TimeControlType::None, 10000, 9000, 100, 200, 12, 0},
      {blackToMove, "go wtime 900 btime 800 winc 10 binc 20", SearchMode::Think, 40, 0,
       TimeControlType::None, 80, 90, 2, 1, 0, 0},
      {nullptr, "go wtime 995 btime 150.9", SearchMode::Think, 40, 0, TimeControlType::None, 99, 15,
       0, 0, 0, 0},
      {nullptr, "go depth", SearchMode::Think, 40, 0, TimeControlType::None, 0, 0, 0, 0, 0, 0},
      {nullptr, "go wtime btime 500", SearchMode::Think, 40, 0, TimeControlType::None, 1, 0, 0, 0,
       0, 0},
      {nullptr, "go infinite depth 5", SearchMode::Analyse, 40, 0, TimeControlType::None, 0, 0, 0,
       0, 0, 0},
      {nullptr, "go depth 5 infinite", SearchMode::Analyse, 5, 0, TimeControlType::None, 0, 0, 0, 0,
       0, 0},
      {nullptr, "go wtime 9 btime 9", SearchMode::Think, 40, 0, TimeControlType::None, 1, 1, 0, 0,
       0, 0},
      {nullptr, "go wtime 0 btime -100 winc -5 binc abc", SearchMode::Think, 40, 0,
       TimeControlType::None, 1, 1, 0, 0, 0, 0},
      {nullptr, "go wtime abc btime 1e12", SearchMode::Think, 40, 0, TimeControlType::None, 1,
       UINT32_MAX, 0, 0, 0, 0},
      {nullptr, "go movetime 5", SearchMode::Think, 40, 0, TimeControlType::FixedPerMove, 0, 0, 0,
       0, 0, 1},
      {nullptr, "go movetime 1500", SearchMode::Think, 40, 0, TimeControlType::FixedPerMove, 0, 0,
       0, 0, 0, 150},
      {nullptr, "go movetime -3", SearchMode::Think, 40, 0, TimeControlType::FixedPerMove, 0, 0, 0,
       0, 0, 1},
      {nullptr, "go depth 0", SearchMode::Think, 1, 0, TimeControlType::None, 0, 0, 0, 0, 0, 0},
      {nullptr, "go depth -7", SearchMode::Think, 1, 0, TimeControlType::None, 0, 0, 0, 0, 0, 0},
      {nullptr, "go depth 99", SearchMode::Think, 39, 0, TimeControlType::None, 0, 0, 0, 0, 0, 0},
      {nullptr, "go depth 40", SearchMode::Think, 39, 0, TimeControlType::None, 0, 0, 0, 0, 0, 0},
      {nullptr, "go depth 6", SearchMode::Think, 6, 0, TimeControlType::None, 0, 0, 0, 0, 0, 0},
      {nullptr, "go nodes 20000", SearchMode::Think, 40, 20000, TimeControlType::None, 0, 0, 0, 0,
       0, 0},
      {nullptr, "go nodes 99999999999 movestogo 99999999999", SearchMode::Think, 40, UINT32_MAX,
       TimeControlType::None, 0, 0, 0, 0, UINT32_MAX, 0},
      {nullptr, "go nodes -4 movestogo -1", SearchMode::Think, 40, 0, TimeControlType::None, 0, 0,
       0, 0, 0, 0},
      {nullptr, "go ponder wtime 20000 btime 20000", SearchMode::Ponder, 40, 0,
       TimeControlType::None, 2000, 2000, 0, 0, 0, 0},
      {nullptr, "go searchmoves e2e4 d2d4 depth 3", SearchMode::Think, 3, 0, TimeControlType::None,
       0, 0, 0, 0, 0, 0},
      {nullptr, "go depth 3 ", SearchMode::Think, 3, 0, TimeControlType::None, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The board has to be set before the arguments are read, since the side to move decides which
    // clock is the engine's own.
    if (c.fen)
      position.setFromFen(c.fen);
    else
      position.newGame();
    timeControl.setDefault();
    searcher.mode = SearchMode::Idle;
    // No case expects 7 for either limit, so a walk that failed to write both fields would be
    // caught.
    searcher.maxDepth = 7;
    searcher.nodeLimit = 7;
    char** tokens = tokenize((std::string(c.line) + "\n").c_str());
    const GoArguments args = readGoArguments(tokens);
    // The returned arguments are still used after the tokens are freed.
    freeTokens(tokens);
    EXPECT_EQ(searcher.mode, c.mode) << c.line;
    EXPECT_EQ(searcher.maxDepth, c.maxDepth) << c.line;
    EXPECT_EQ(searcher.nodeLimit, c.nodeLimit) << c.line;
    EXPECT_EQ(timeControl.type, c.type) << c.line;
    EXPECT_EQ(timeControl.ownTime, c.ownTime) << c.line;
    EXPECT_EQ(timeControl.opponentTime, c.opponentTime) << c.line;
    EXPECT_EQ(timeControl.ownIncrement, c.ownIncrement) << c.line;
    EXPECT_EQ(timeControl.opponentIncrement, c.opponentIncrement) << c.line;
    EXPECT_EQ(timeControl.movesToGo, c.movesToGo) << c.line;
    EXPECT_EQ(timeControl.fixedTime, c.fixedTime) << c.line;
    // "movestogo" fills movesToGo alone and never this field.
    EXPECT_EQ(timeControl.movesPerPeriod, 0u) << c.line;
    EXPECT_EQ(args.infinite, c.mode == SearchMode::Analyse) << c.line;
    // Every case has a limit or is ended by the interface: no clock of 0 with a clock given.
    if (std::string(c.line).find("time") != std::string::npos) {
      // "time" is part of wtime, btime and movetime, so this covers each case that names a clock
      // or a fixed time.
      EXPECT_TRUE(timeControl.ownTime != 0 || timeControl.fixedTime != 0) << c.line;
    }
  }
  // "ponder" while the Ponder option is off searches as a normal think.
  searcher.ponderEnabled = 0;
  searcher.mode = SearchMode::Idle;
  char** tokens = tokenize("go ponder wtime 1000 btime 1000\n");
  const GoArguments args = readGoArguments(tokens);
  freeTokens(tokens);
  // The request is still reported although the mode is a normal think, so the caller can tell the
  // two apart.
  EXPECT_TRUE(args.ponder);
  EXPECT_EQ(searcher.mode, SearchMode::Think);
  searcher.mode = SearchMode::Idle;
}

TEST_F(UciInProcess, CastlingTextsInFischerRandomChess) {
  // Sent before the position, so that the FEN is read with the Fischer random variant already on.
  send("setoption name UCI_Chess960 value true");
  send("position fen 1qnrkr1b/pppppppp/8/8/8/8/PPPPPPPP/B2RKR2 w FDfd - 0 1");
  // The king stands on e1 between rooks on d1 and f1. Castling is written as the king taking its
  // own rook, so e1f1 is the king side and e1d1 the queen side.
  Move kingSide = parseUciMove(position, "e1f1");
  Move queenSide = parseUciMove(position, "e1d1");
  ASSERT_NE(kingSide, 0u);
  ASSERT_NE(queenSide, 0u);
  // 1 marks castling on the king side, 2 on the queen side, and 0 a move that is no castling.
  EXPECT_EQ(Enroque(kingSide), 1u);
  EXPECT_EQ(Enroque(queenSide), 2u);
  EXPECT_EQ(uciMoveText(kingSide), "e1f1");
  EXPECT_EQ(uciMoveText(queenSide), "e1d1");
  EXPECT_EQ(parseUciMove(position, "O-O"), kingSide);
  EXPECT_EQ(parseUciMove(position, "O-O-O"), queenSide);
  // With PlayFRC alone the moves are written as before, and read in both forms. (PlayFRC first:
  // the variant stays Fischer random chess throughout, so the position keeps its castling.)
  send("setoption name PlayFRC value true");
  send("setoption name UCI_Chess960 value false");
  // The same move value is now written differently: the text depends on the notation flag at the
  // time of the call, not on the move.
  EXPECT_EQ(uciMoveText(kingSide), "O-O");
  EXPECT_EQ(parseUciMove(position, "e1f1"), kingSide);
  EXPECT_EQ(parseUciMove(position, "O-O-O"), queenSide);
  // No move at all is UCI's null move.
  EXPECT_EQ(uciMoveText(0), "0000");
  // The king already on g1 castles as g1h1.
  send("setoption name UCI_Chess960 value true");
  // The king already stands on its king-side castling square, so naming its target would give
  // g1g1. The rook's square h1 tells the move apart.
  send("position fen 4k3/8/8/8/8/8/8/R5KR w HA - 0 1");
  const Move g1h1 = parseUciMove(position, "g1h1");
  ASSERT_NE(g1h1, 0u);
  EXPECT_EQ(Enroque(g1h1), 1u);
  EXPECT_EQ(uciMoveText(g1h1), "g1h1");
  // On the queen side the king ends on c1, yet the text names the rook's square a1.
  const Move g1a1 = parseUciMove(position, "g1a1");
  ASSERT_NE(g1a1, 0u);
  EXPECT_EQ(Enroque(g1a1), 2u);
  EXPECT_EQ(uciMoveText(g1a1), "g1a1");
}

}  // namespace
