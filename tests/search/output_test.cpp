// The search's progress lines and its statistics block, byte for byte, read back from the log
// (and once from standard output), with the clock held at a fixed reading.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/position.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "platform/clock.h"
#include "search/output.h"
#include "search/searcher.h"
#include "search/transposition.h"
#include "tablebases/tablebaseaccess.h"
#include "tests/support/captured_log.h"
#include "tests/support/chess_text.h"

namespace {

using namespace searchoutput;

const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const AfterE4Fen = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";

// ---- the derived values on their own ----

TEST(SearchOutputValues, ElapsedCentisecondsAndUciMilliseconds) {
  struct Case {
    uint32_t now, start, elapsed, milliseconds;
  };
  const Case cases[] = {
      {1250, 1000, 250, 2500},
      {154, 0xFFFFFFA0u, 250, 2500},  // the tick wrapped since the start
      {0, 0xFFFFFFFFu, 1, 10},
      {777, 777, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(elapsedCentiseconds(c.now, c.start), c.elapsed) << c.now << " " << c.start;
    EXPECT_EQ(uciMilliseconds(c.elapsed), c.milliseconds);
  }
}

// Both rates divide by the time plus one and drop the fraction: 1234567 x 1000 / 2501 gives
// 493629, and 1234567 x 100 / 2501 gives 49362. The same time value goes to both functions, so the
// two columns differ only in the unit each one assumes.
TEST(SearchOutputValues, NodesPerSecondRules) {
  struct Case {
    uint64_t nodes;
    uint32_t time;
    uint32_t uci;      // time read as milliseconds
    int32_t thinking;  // time read as centiseconds
  };
  // The zero rows fix where the two functions part. With no time the thinking rate still follows
  // its formula, 500 x 100 / 1 = 50000, while the UCI rate answers a flat 1 instead of 500000.
  const Case cases[] = {
      {1234567, 2500, 493629, 49362},
      {1234567, 250, 4918593, 491859},
      {1048576, 2500, 419262, 41926},
      {0, 2500, 1, 1},  // no nodes: 1 for both
      {0, 0, 1, 1},
      {500, 0, 1, 50000},  // no time: 1 for UCI, nodes x 100 for thinking
      {1, 0, 1, 100},
      {5000000000ull, 1000000, 4999995, 499999},  // a node count past 32 bits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(uciNodesPerSecond(c.nodes, c.time), c.uci) << c.nodes << " " << c.time;
    EXPECT_EQ(thinkingNodesPerSecond(c.nodes, c.time), c.thinking) << c.nodes << " " << c.time;
  }
}

// Scores count plies down from 32767, and the distance is in full moves. For the winning side the
// half move rounds up: 32763 is 4 plies away and (4 + 1) / 2 gives 2. For the losing side it is
// cut off: -32766 is 1 ply away and gives 0, and -32268 is 499 plies away and gives -249.
TEST(SearchOutputValues, MateDistances) {
  struct Case {
    int32_t score;
    bool mate;
    int32_t distance;
  };
  // The mate range starts at 32268 on either side, so 32267 and -32267 are the largest ordinary
  // scores. The distance of 0 in the rows without a mate is a filler.
  const Case cases[] = {
      {32267, false, 0}, {-32267, false, 0}, {32268, true, 250}, {-32268, true, -249},
      {32766, true, 1},  {-32765, true, -1}, {32767, true, 0},   {32763, true, 2},
      {-32766, true, 0}, {0, false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isMateScore(c.score), c.mate) << c.score;
    // The distance is asked for only when the score is a mate; for other scores no result is laid
    // down here.
    if (c.mate) {
      EXPECT_EQ(mateDistance(c.score), c.distance) << c.score;
    }
  }
}

// A score exactly on a limit takes the gloomier of the two faces, so the scale is not symmetric:
// -50 already frowns, while 50 is still neutral and 51 is the first smile. Each face is four
// characters wide, some with a leading blank, which keeps the moves after it aligned in the
// thinking lines.
TEST(SearchOutputValues, FacesChangeAtTheirLimits) {
  struct Case {
    int32_t score;
    const char* face;
  };
  const Case cases[] = {
      {-32767, " X-("}, {-500, " X-("}, {-499, ":'-("}, {-250, ":'-("}, {-249, " :-("},
      {-50, " :-("},    {-49, " :-|"},  {0, " :-|"},    {50, " :-|"},   {51, " :-)"},
      {250, " :-)"},    {251, ":-))"},  {500, ":-))"},  {501, " :-D"},  {32767, " :-D"},
  };
  for (const Case& c : cases) EXPECT_STREQ(scoreFace(c.score), c.face) << c.score;
}

// The result is x times 100 over y + 1, so 0 out of 0 gives 0 with no special case. The added one
// hardly shows for large y: 65432100 / 1234568 is 52.999997 and prints as 53.000.
TEST(SearchOutputValues, PercentagesOfLargeCounters) {
  char text[64];
  struct Case {
    uint64_t x, y;
    const char* printed;
  };
  const Case cases[] = {
      {654321, 1234567, "53.000"},
      {50000000, 100000000, "50.000"},  // x x 100 passes 32 bits
      {1, 4294967295u, "0.000"},        // y + 1 passes 32 bits
      {4294967295u, 4294967295u, "100.000"},
      {3000000000ull, 6000000000ull, "50.000"},  // sums of two 32-bit counters
      {0, 0, "0.000"},
  };
  for (const Case& c : cases) {
    const double value = percentage(c.x, c.y);
    // A sum y + 1 done in 32 bits would turn 4294967295 into 0 and the quotient into infinity.
    // This check names that failure directly, before the printed text is compared.
    EXPECT_TRUE(std::isfinite(value));
    std::snprintf(text, sizeof text, "%3.3f", value);
    EXPECT_STREQ(text, c.printed) << c.x << " per " << c.y;
  }
}

// ---- the lines ----

class SearchOutput : public ::testing::Test {
 protected:
  // 250 ticks after this value the 32-bit clock reads 154, so the lines made under the default
  // hold also pass through the wrapped subtraction.
  static constexpr uint32_t Start = 0xFFFFFFA0u;  // the tick wraps during the "search"

  // Statistics inherits this function, so it runs again before that suite.
  static void SetUpTestSuite() { initBoardOnce(); }

  // The order matters in places: the table must be allocated before setHashFull reads its size,
  // and the position must be set and the variation arrays zeroed before setVariation plays its
  // moves. The figures chosen here are the ones found in the expected lines: iteration 9,
  // selective depth 17, 30 root moves and hash fill 123.
  void SetUp() override {
    settings.gameVariant = Variant::Normal;
    settings.extraInfo = true;
    settings.hashMB = 1;
    transpositionTable.allocate();
    transpositionTable.age = 1;
    setHashFull(123);

    capture = std::make_unique<CapturedLog>();
    ASSERT_TRUE(capture->ok());

    position.setFromFen(StartFen);
    std::memset(position.pvTable, 0, sizeof position.pvTable);
    std::memset(position.pvLength, 0, sizeof position.pvLength);
    searchStats.clear();
    searchStats.nodes = 1234567;
    searcher.position = &position;
    searcher.iteration = 9;
    searcher.selDepth = 17;
    searcher.score = 35;
    searcher.startTime = Start;
    searcher.rootMovesTotal = 30;
    searcher.rootMovesLeft = 29;
    setMoveText("e2e4");
    tablebases.hits = 0;
    tablebases.probes = 0;
    // Freezes the clock 250 centiseconds after the start, which gives "time 2500" in the UCI lines
    // and 250 in the thinking and status lines.
    hold.emplace(Start + 250);
    setVariation({"e2e4", "e7e5", "g1f3"});
  }

  // The clock is released and the log capture dropped first, in the reverse of the order in which
  // they were set up. The globals that outlive the fixture then go back to neutral values, so that
  // hits, counters or stored moves do not leak into the next test.
  void TearDown() override {
    hold.reset();
    capture.reset();
    searchStats.clear();
    transpositionTable.clear();
    settings.extraInfo = true;
    tablebases.hits = 0;
    tablebases.probes = 0;
  }

  // The table's fill counters set so that hashFull reads the figure.
  void setHashFull(uint32_t perMille) {
    const uint64_t slots = uint64_t(transpositionTable.bucketCount) + 1;
    // Rounds up, because a count rounded down would read back one too low once the per mille
    // figure is itself cut to a whole number. With 65536 slots, 123 per mille is 8060.9: 8061
    // entries read back as 123, but 8060 as 122. The assertion below confirms the figure for the
    // real table size.
    const uint32_t filled = uint32_t((uint64_t(perMille) * slots + 999) / 1000);
    transpositionTable.filledSlots = filled;
    transpositionTable.ageCount[0] = filled;
    ASSERT_EQ(transpositionTable.hashFull(), perMille);
  }

  void setMoveText(const char* text) {
    std::snprintf(searcher.currentMoveText, sizeof searcher.currentMoveText, "%s", text);
  }

  // Row 1 of the variation table from coordinate moves (each checked legal).
  void setVariation(const std::vector<const char*>& line) {
    int32_t i = 1;
    for (const char* coordinate : line) {
      Move m = parseCoordinateMove(position, coordinate);
      ASSERT_NE(m, 0u) << coordinate;
      position.pvTable[1][i++] = m;
      position.makeMove(&m, 0);
    }
    for (size_t k = 0; k < line.size(); ++k) position.unmakeMove();
    position.pvLength[1] = i;
  }

  // What the log received since the last call.
  std::string logged() { return capture->takeNewText(); }

  std::unique_ptr<CapturedLog> capture;  // the engine object and its log
  // Calling emplace again ends the old hold and starts a new one, which is how a test moves the
  // clock.
  std::optional<ClockHold> hold;
};

// Kind 0 is the full line with score and variation, 1 the current root move, 2 the node count, 3
// the current move together with depth and time; 4 and -1 write nothing. Bound 1 prints
// "lowerbound" and 2 "upperbound", and both cut the variation to its first move, with no blank
// after it.
TEST_F(SearchOutput, UciLines) {
  struct Case {
    int kind;
    int32_t score;
    int bound;
    uint64_t nodes;
    uint32_t movesLeft;
    const char* moveText;
    const char* line;
  };
  // The move number is the root moves in total less those left: 30 - 27 = 3 in the currmove row
  // and 30 - 29 = 1 in the kind 3 row. The row with 6000000000 nodes also gives a rate of
  // 2399040383, which is past the signed 32-bit range but within the unsigned one.
  const Case cases[] = {
      {0, 35, 0, 1234567, 29, "e2e4",
       "info depth 9 seldepth 17 time 2500 hashfull 123 score cp 35 nodes 1234567 nps 493629 "
       "hashfull 123 pv e2e4 e7e5 g1f3 \n"},
      {0, 35, 1, 1234567, 29, "e2e4",
       "info depth 9 seldepth 17 time 2500 hashfull 123 score cp 35 lowerbound nodes 1234567 "
       "nps 493629 hashfull 123 pv e2e4\n"},
      {0, -60, 2, 1234567, 29, "e2e4",
       "info depth 9 seldepth 17 time 2500 hashfull 123 score cp -60 upperbound nodes 1234567 "
       "nps 493629 hashfull 123 pv e2e4\n"},
      // A mate score: no bound word, the whole line.
      {0, 32763, 1, 1234567, 29, "e2e4",
       "info depth 9 seldepth 17 time 2500 hashfull 123 score mate 2 nodes 1234567 nps 493629 "
       "hashfull 123 pv e2e4 e7e5 g1f3 \n"},
      {0, -32765, 2, 1234567, 29, "e2e4",
       "info depth 9 seldepth 17 time 2500 hashfull 123 score mate -1 nodes 1234567 nps 493629 "
       "hashfull 123 pv e2e4 e7e5 g1f3 \n"},
      {0, 32267, 0, 1234567, 29, "e2e4",
       "info depth 9 seldepth 17 time 2500 hashfull 123 score cp 32267 nodes 1234567 nps 493629 "
       "hashfull 123 pv e2e4 e7e5 g1f3 \n"},
      {0, 5, 0, 0, 29, "e2e4",
       "info depth 9 seldepth 17 time 2500 hashfull 123 score cp 5 nodes 0 nps 1 hashfull 123 "
       "pv e2e4 e7e5 g1f3 \n"},
      {2, 0, 0, 1048576, 29, "e2e4", "info nodes 1048576 nps 419262 hashfull 123 \n"},
      {1, 0, 0, 1234567, 27, "g1f3",
       "info currmove g1f3 currmovenumber 3 nodes 1234567 hashfull 123 \n"},
      {3, 0, 0, 1234567, 29, "e2e4",
       "info currmovenumber 1 currmove e2e4 depth 9 seldepth 17 time 2500 nodes 1234567 "
       "nps 493629 hashfull 123 \n"},
      // A node count past 32 bits is printed whole.
      {2, 0, 0, 6000000000ull, 29, "e2e4", "info nodes 6000000000 nps 2399040383 hashfull 123 \n"},
      {4, 35, 0, 1234567, 29, "e2e4", ""},
      {-1, 35, 0, 1234567, 29, "e2e4", ""},
  };
  for (const Case& c : cases) {
    searchStats.nodes = c.nodes;
    searcher.rootMovesLeft = c.movesLeft;
    setMoveText(c.moveText);
    searcher.postUciInfo(c.score, c.kind, c.bound);
    EXPECT_EQ(logged(), c.line) << "kind " << c.kind << " score " << c.score << " bound "
                                << c.bound;
  }
}

// The hit count appears only when it is not zero, after the hash fill and before the variation.
// The probe count is set to 9 to show that it stays out of these lines.
TEST_F(SearchOutput, TablebaseHitsInTheLines) {
  struct Case {
    int kind;
    int32_t score;
    int bound;
    uint64_t nodes;
    uint32_t movesLeft;
    const char* moveText;
    const char* line;
  };
  const Case cases[] = {
      {0, 32763, 1, 1234567, 29, "e2e4",
       "info depth 9 seldepth 17 time 2500 hashfull 123 score mate 2 nodes 1234567 nps 493629 "
       "hashfull 123 tbhits 5 pv e2e4 e7e5 g1f3 \n"},
      {0, 35, 1, 1234567, 29, "e2e4",
       "info depth 9 seldepth 17 time 2500 hashfull 123 score cp 35 lowerbound nodes 1234567 "
       "nps 493629 hashfull 123 tbhits 5 pv e2e4\n"},
      // Two blanks before "tbhits" in these two kinds, none in kind 3.
      {2, 0, 0, 1048576, 29, "e2e4", "info nodes 1048576 nps 419262 hashfull 123  tbhits 5\n"},
      {1, 0, 0, 1234567, 27, "g1f3",
       "info currmove g1f3 currmovenumber 3 nodes 1234567 hashfull 123  tbhits 5\n"},
      {3, 0, 0, 1234567, 29, "e2e4",
       "info currmovenumber 1 currmove e2e4 depth 9 seldepth 17 time 2500 nodes 1234567 "
       "nps 493629 hashfull 123 tbhits 5\n"},
  };
  tablebases.hits = 5;
  tablebases.probes = 9;
  for (const Case& c : cases) {
    searchStats.nodes = c.nodes;
    searcher.rootMovesLeft = c.movesLeft;
    setMoveText(c.moveText);
    searcher.postUciInfo(c.score, c.kind, c.bound);
    EXPECT_EQ(logged(), c.line) << "kind " << c.kind << " score " << c.score;
  }

  // The thinking bracket names them; the bound lines have no bracket.
  searchStats.nodes = 1234567;
  searcher.postThinking(35, 1, 0, false, false, 3.25f);
  EXPECT_EQ(logged(),
            " 9.    35     250    1234567   :-| 1. e4 e5 2. Nf3 "
            "[nps:491859|depth:9/17|BF:3.25|tbhits:5]\n");
  searcher.postThinking(35, 0, 1, false, false, 0.0f);
  EXPECT_EQ(logged(), " 9     35     250    1234567   :-| 1. e4 ++\n");

  // The total is printed whole past 32 bits.
  tablebases.hits = 5000000000ull;
  searcher.postUciInfo(0, 2, 0);
  EXPECT_EQ(logged(), "info nodes 1234567 nps 493629 hashfull 123  tbhits 5000000000\n");
}

TEST_F(SearchOutput, UciTimeIsZeroAtTheStart) {
  // With the clock back at the start the elapsed time is 0, so the rate takes its fixed value of 1
  // instead of a division.
  hold.emplace(Start);
  searcher.postUciInfo(35, 0, 0);
  EXPECT_EQ(logged(),
            "info depth 9 seldepth 17 time 0 hashfull 123 score cp 35 nodes 1234567 nps 1 "
            "hashfull 123 pv e2e4 e7e5 g1f3 \n");
}

// A completed iteration has a point after its number, and an unfinished one a blank, so the
// columns stay in line. Bound 1 ends the line with "++" and 2 with "--" after the first move;
// these marks remain when the extra information is switched off. The rate here is the thinking
// one, 123456700 / 251 = 491859.
TEST_F(SearchOutput, ThinkingLines) {
  struct Case {
    int32_t score;
    int iterationDone;
    int bound;
    float branchingFactor;
    bool extraInfo;
    const char* line;
  };
  const Case cases[] = {
      {35, 1, 0, 3.25f, true,
       " 9.    35     250    1234567   :-| 1. e4 e5 2. Nf3 [nps:491859|depth:9/17|BF:3.25]\n"},
      // No "|BF:" with a factor of 0, nor on a line that is not a completed iteration.
      {35, 1, 0, 0.0f, true,
       " 9.    35     250    1234567   :-| 1. e4 e5 2. Nf3 [nps:491859|depth:9/17]\n"},
      {35, 0, 0, 3.25f, true,
       " 9     35     250    1234567   :-| 1. e4 e5 2. Nf3 [nps:491859|depth:9/17]\n"},
      {-60, 0, 2, 0.0f, true, " 9    -60     250    1234567   :-( 1. e4 --\n"},
      {80, 0, 1, 0.0f, true, " 9     80     250    1234567   :-) 1. e4 ++\n"},
      {-501, 0, 0, 0.0f, true,
       " 9   -501     250    1234567   X-( 1. e4 e5 2. Nf3 [nps:491859|depth:9/17]\n"},
      {32763, 1, 0, 1.5f, true,
       " 9. 32763     250    1234567   :-D 1. e4 e5 2. Nf3 [nps:491859|depth:9/17|BF:1.50]\n"},
      // Without the extra information: no face, no bracket.
      {35, 1, 0, 3.25f, false, " 9.    35     250    1234567 1. e4 e5 2. Nf3 \n"},
      {-60, 0, 2, 0.0f, false, " 9    -60     250    1234567 1. e4 --\n"},
  };
  for (const Case& c : cases) {
    settings.extraInfo = c.extraInfo;
    searcher.postThinking(c.score, c.iterationDone, c.bound, false, false, c.branchingFactor);
    EXPECT_EQ(logged(), c.line) << "score " << c.score << " bound " << c.bound;
  }
}

TEST_F(SearchOutput, ThinkingBoundLineWithBlackToMove) {
  // The new variation has two moves, so its length becomes 3. The third move left in the row by
  // SetUp lies beyond that length and must not be printed.
  position.setFromFen(AfterE4Fen);
  setVariation({"e7e5", "g1f3"});
  searcher.postThinking(35, 0, 1, false, false, 0.0f);
  EXPECT_EQ(logged(), " 9     35     250    1234567   :-| 1. ... e5 ++\n");
  searcher.postThinking(35, 0, 0, false, false, 0.0f);
  EXPECT_EQ(logged(),
            " 9     35     250    1234567   :-| 1. ... e5 2. Nf3 "
            "[nps:491859|depth:9/17]\n");
}

// Both line types go on past the variation by looking up the position reached in the hash table
// and playing the move stored there. The thinking line puts such moves in angle brackets, while
// the UCI line adds them as ordinary moves. The walk ends after Bb5, as no entry was stored for
// the position that follows.
TEST_F(SearchOutput, StoredContinuationFollowsTheVariation) {
  // After 1. e4 e5 2. Nf3 the table holds Nc6 and then Bb5.
  const char* const line[] = {"e2e4", "e7e5", "g1f3"};
  for (const char* coordinate : line) {
    Move m = parseCoordinateMove(position, coordinate);
    position.makeMove(&m, 0);
  }
  for (const char* coordinate : {"b8c6", "f1b5"}) {
    Move m = parseCoordinateMove(position, coordinate);
    ASSERT_NE(m, 0u) << coordinate;
    // Stored before the move is made, because the key must be that of the position in which the
    // move is played.
    transpositionTable.store(position.hashKey, 1, 0, Exact, m, false, 64);
    position.makeMove(&m, 0);
  }
  // Takes back all five moves, three of the variation and two stored ones, so that printing starts
  // from the root again.
  for (int i = 0; i < 5; ++i) position.unmakeMove();
  // Sets the fill counters again after the two stores, so that the lines still show 123.
  setHashFull(123);
  const std::string fen = position.positionToFen();

  searcher.postThinking(35, 1, 0, false, false, 3.25f);
  EXPECT_EQ(logged(),
            " 9.    35     250    1234567   :-| 1. e4 e5 2. Nf3  <Nc6> 3. <Bb5> "
            "[nps:491859|depth:9/17|BF:3.25]\n");
  searcher.postUciInfo(35, 0, 0);
  EXPECT_EQ(logged(),
            "info depth 9 seldepth 17 time 2500 hashfull 123 score cp 35 nodes 1234567 "
            "nps 493629 hashfull 123 pv e2e4 e7e5 g1f3 b8c6 f1b5 \n");
  // Printing plays the moves on the shared position itself, so it must take back every one of
  // them; otherwise the search would go on from the wrong position.
  EXPECT_EQ(position.positionToFen(), fen);
  EXPECT_EQ(position.ply, 0);
}

// The fourth argument of postThinking holds back the main line and the fifth asks for the status
// line, each independent of the other. The fields are time, nodes, iteration, root moves left,
// root moves in total and the current move. The 17 here is rootMovesLeft, though selDepth has the
// same value; the standard output test prints 29 in that place.
TEST_F(SearchOutput, StatusLine) {
  searcher.rootMovesLeft = 17;
  setMoveText("Nf3");
  searcher.postThinking(35, 0, 0, true, true, 0.0f);
  EXPECT_EQ(logged(), "stat01: 250 1234567 9 17 30 Nf3\n");
  searcher.postStatus();
  EXPECT_EQ(logged(), "stat01: 250 1234567 9 17 30 Nf3\n");
  // A main line and the status line both, when both are asked for.
  searcher.postThinking(35, 0, 2, false, true, 0.0f);
  EXPECT_EQ(logged(),
            " 9     35     250    1234567   :-| 1. e4 --\n"
            "stat01: 250 1234567 9 17 30 Nf3\n");
  // Neither.
  searcher.postThinking(35, 0, 0, true, false, 0.0f);
  EXPECT_EQ(logged(), "");
}

TEST_F(SearchOutput, StandardOutputReceivesWhatTheLogReceives) {
  // Text still in the buffer must go to the real output before the descriptor is switched, or it
  // would land in the temporary file and spoil the comparison.
  fflush(stdout);
  FILE* captured = tmpfile();
  ASSERT_NE(captured, nullptr);
  // Keeps a second descriptor for the real output, the only way back to it once dup2 has replaced
  // the first.
  const int saved = dup(STDOUT_FILENO);
  ASSERT_GE(saved, 0);
  ASSERT_GE(dup2(fileno(captured), STDOUT_FILENO), 0);

  searcher.postUciInfo(35, 0, 0);
  searcher.postUciInfo(0, 2, 0);
  searcher.postThinking(35, 1, 0, false, true, 3.25f);
  searchStats.printStatistics(position, 0);  // log only

  // The buffered lines must reach the temporary file before the descriptor is restored; flushed
  // later, they would go to the real output.
  fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  std::string out(4096, '\0');
  // The duplicated descriptor shares its file offset with this stream, so after the writes it
  // stands at the end of the file and must be moved back before reading.
  rewind(captured);
  out.resize(fread(&out[0], 1, out.size(), captured));
  fclose(captured);

  const std::string log = logged();
  const std::string lines =
      "info depth 9 seldepth 17 time 2500 hashfull 123 score cp 35 nodes 1234567 nps 493629 "
      "hashfull 123 pv e2e4 e7e5 g1f3 \n"
      "info nodes 1234567 nps 493629 hashfull 123 \n"
      " 9.    35     250    1234567   :-| 1. e4 e5 2. Nf3 [nps:491859|depth:9/17|BF:3.25]\n"
      "stat01: 250 1234567 9 29 30 e2e4\n";
  // Exact equality also shows that the statistics block did not go to standard output. In the log
  // the same four lines come first and the block's "## " follows directly.
  EXPECT_EQ(out, lines);
  ASSERT_GT(log.size(), lines.size());
  EXPECT_EQ(log.substr(0, lines.size()), lines);
  EXPECT_EQ(log.compare(lines.size(), 3, "## "), 0);
}

// Checks the log's side: while isOpen is false, none of the three writers adds anything to it.
// Standard output is not captured here.
TEST_F(SearchOutput, LinesWithTheLogClosedStillReachStandardOutputOnly) {
  engine->log->isOpen = false;
  searcher.postUciInfo(35, 0, 0);
  searcher.postThinking(35, 1, 0, false, true, 3.25f);
  searchStats.printStatistics(position, 0);
  engine->log->isOpen = true;
  EXPECT_EQ(logged(), "");
}

// ---- the statistics block ----

class Statistics : public SearchOutput {
 protected:
  // The values differ from one another, so a counter printed in the wrong place changes the text.
  // The base SetUp must run first, because it clears searchStats and opens the captured log.
  void SetUp() override {
    SearchOutput::SetUp();
    SearchStats& s = searchStats;
    s.nodes = 1234567;
    s.qNodes = 654321;
    s.firstMoveFailHighs = 89910;
    s.failHighs = 99999;
    s.ttStores = 1001;
    s.ttProbes = 2002;
    s.ttHits = 503;
    s.pawnHashStores = 11;
    s.pawnHashProbes = 4000;
    s.pawnHashHits = 3999;
    s.evalCacheStores = 77;
    s.evalCacheProbes = 8888;
    s.evalCacheHits = 1234;
    s.nullTriesMin = 300;
    s.nullTriesMax = 200;
    s.nullCutsMin = 150;
    s.nullCutsMax = 50;
    s.extCheck = 21;
    s.extOneReply = 22;
    s.extMateThreat = 24;
    s.extRecapture = 23;
    s.extPawnPush = 25;
    s.extPawnEnding = 26;
    s.fullEvals = 31;
    s.lazyEvals = 32;
    s.aspirationResearches = 41;
    s.iidSearches = 42;
    s.seeCuts = 43;
    s.futilityCuts = 44;
    s.razorReductions = 45;
    s.deltaCuts = 46;
    s.qsearchChecks = 47;
    s.qsearchEvasions = 48;
    // Never shown.
    s.scoutSearches = 51;
    s.pvsResearches = 52;
    s.fullWindowSearches = 53;
    s.nextPoll = 54;
  }

  // The lines that are printed even when their counters are 0. Each percentage divides by its
  // total plus one: 503 x 100 / 2003 = 25.112 for the transposition table, 89910 x 100 / 100000 =
  // 89.910 for the ordering. The null-move figure first adds both pairs: 200 x 100 / 501 = 39.920.
  // The tablebase line shows zeros because SetUp clears those totals.
  static std::vector<std::string> fixedLines() {
    return {
        "## Nodes: 1234567 Qnodes: 654321 (53.000%) Ordering efficiency: 89.910%\n",
        "## Transposition Hash: (S/P/H): 1001/2002/503 (25.112%)\n",
        "## Pawn Hash: (S/P/H): 11/4000/3999 (99.950%)\n",
        "## Evaluation Hash: (S/P/H): 77/8888/1234 (13.882%)\n",
        "## EGTB: (P/H): 0/0 (0.000%)\n",
        "## Null-Move: (TMin/TMax/CMin/CMax): 300/200/150/50 (39.920%)\n",
        "## Extensions: (C/OR/RC/T/PP/EC): 21/22/23/24/25/26\n",
        "## Evaluations: (F/L): 31/32\n",
    };
  }

  static std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line;
    return text;
  }
};

TEST_F(Statistics, EveryLineInItsOrder) {
  std::vector<std::string> lines = fixedLines();
  for (const char* line : {"## Re-searchs: 41\n", "## IID: 42\n", "## SEE cuts: 43\n",
                           "## Fut.Cuts: 44\n", "## Raz.Reduc: 45\n", "## Delta Cuts: 46\n",
                           "## QSearch checks: 47\n", "## QSearch evasions: 48\n"})
    lines.push_back(line);
  searchStats.printStatistics(position, 0);
  EXPECT_EQ(logged(), joined(lines));
  EXPECT_EQ(searchStats.nextPoll, 54u);  // the block changes no counter
}

// Drops one counter at a time and expects the other seven lines in unchanged order, so a line tied
// to the wrong counter is caught. The member pointers let one table serve both to clear a counter
// and to build the expected text.
TEST_F(Statistics, EachOptionalLineOnlyWhenItsCounterIsNotZero) {
  struct Optional {
    uint32_t SearchStats::*counter;
    const char* line;
  };
  const Optional optional[] = {
      {&SearchStats::aspirationResearches, "## Re-searchs: 41\n"},
      {&SearchStats::iidSearches, "## IID: 42\n"},
      {&SearchStats::seeCuts, "## SEE cuts: 43\n"},
      {&SearchStats::futilityCuts, "## Fut.Cuts: 44\n"},
      {&SearchStats::razorReductions, "## Raz.Reduc: 45\n"},
      {&SearchStats::deltaCuts, "## Delta Cuts: 46\n"},
      {&SearchStats::qsearchChecks, "## QSearch checks: 47\n"},
      {&SearchStats::qsearchEvasions, "## QSearch evasions: 48\n"},
  };
  const SearchStats full = searchStats;
  for (const Optional& skipped : optional) {
    // Restores the counter cleared in the previous round, so that just one is missing each time.
    searchStats = full;
    searchStats.*skipped.counter = 0;
    std::vector<std::string> lines = fixedLines();
    for (const Optional& o : optional)
      if (o.counter != skipped.counter) lines.push_back(o.line);
    searchStats.printStatistics(position, 0);
    EXPECT_EQ(logged(), joined(lines)) << skipped.line;
  }
  // All of them 0: the eight fixed lines alone.
  searchStats = full;
  for (const Optional& o : optional) searchStats.*o.counter = 0;
  searchStats.printStatistics(position, 0);
  EXPECT_EQ(logged(), joined(fixedLines()));
}

// Clearing first leaves the optional counters at 0, so only the fixed lines are expected. The
// null-move tries add up to 6000000000; a 32-bit sum would wrap to 1705032704 and print about
// 175.951% instead of 50.000%.
TEST_F(Statistics, LargeCountersGiveNumbers) {
  searchStats.clear();
  searchStats.nodes = 100000000;
  searchStats.qNodes = 50000000;
  searchStats.failHighs = 4294967295u;
  searchStats.firstMoveFailHighs = 4294967295u;
  searchStats.ttProbes = 4294967295u;
  searchStats.ttHits = 1;
  searchStats.pawnHashProbes = 100000000;
  searchStats.pawnHashHits = 50000000;
  searchStats.nullTriesMin = 3000000000u;
  searchStats.nullTriesMax = 3000000000u;
  searchStats.nullCutsMin = 1500000000u;
  searchStats.nullCutsMax = 1500000000u;
  searchStats.printStatistics(position, 0);
  EXPECT_EQ(logged(),
            "## Nodes: 100000000 Qnodes: 50000000 (50.000%) Ordering efficiency: 100.000%\n"
            "## Transposition Hash: (S/P/H): 0/4294967295/1 (0.000%)\n"
            "## Pawn Hash: (S/P/H): 0/100000000/50000000 (50.000%)\n"
            "## Evaluation Hash: (S/P/H): 0/0/0 (0.000%)\n"
            "## EGTB: (P/H): 0/0 (0.000%)\n"
            "## Null-Move: (TMin/TMax/CMin/CMax): 3000000000/3000000000/1500000000/1500000000 "
            "(50.000%)\n"
            "## Extensions: (C/OR/RC/T/PP/EC): 0/0/0/0/0/0\n"
            "## Evaluations: (F/L): 0/0\n");
}

// The probes and hits come from the global tablebases object and not from searchStats, so they are
// set there. The first row gives 500 / 7778 = 0.064. The optional counters are zeroed to leave the
// fixed lines alone.
TEST_F(Statistics, TablebaseLineFromTheProgramTotals) {
  std::vector<std::string> lines = fixedLines();
  lines.resize(8);
  searchStats.aspirationResearches = searchStats.iidSearches = searchStats.seeCuts = 0;
  searchStats.futilityCuts = searchStats.razorReductions = searchStats.deltaCuts = 0;
  searchStats.qsearchChecks = searchStats.qsearchEvasions = 0;
  struct Case {
    uint64_t probes, hits;
    const char* line;
  };
  const Case cases[] = {
      {7777, 5, "## EGTB: (P/H): 7777/5 (0.064%)\n"},
      {5000000000ull, 2500000000ull, "## EGTB: (P/H): 5000000000/2500000000 (50.000%)\n"},
  };
  for (const Case& c : cases) {
    tablebases.probes = c.probes;
    tablebases.hits = c.hits;
    // Index 4 is the tablebase line in the order of fixedLines; a change of that order must be
    // followed here.
    lines[4] = c.line;
    searchStats.printStatistics(position, 0);
    EXPECT_EQ(logged(), joined(lines)) << c.line;
  }
}

// The counters are all filled at this point, so an empty log comes from the kind and not from a
// lack of data.
TEST_F(Statistics, OtherKindsWriteNothing) {
  for (int kind : {1, 2, -1}) {
    searchStats.printStatistics(position, kind);
    EXPECT_EQ(logged(), "") << kind;
  }
}

}  // namespace
