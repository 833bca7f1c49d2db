// Draws and ends of the game: mated and stalemated roots, stalemates and bare kings inside the
// search, root draws by material and by the fifty-move rule under each protocol, and repetitions
// inside the search and at the root.
#include <gtest/gtest.h>

#include <string>

#include "tests/search/search_fixture.h"
#include "tests/support/playout.h"

namespace {

using searchtest::SearchTest;
using searchtest::ThinkOutcome;

bool isLegalRootMove(Move move) {
  for (Move m : legalMovesOf(position)) {
    if (m == move) return true;
  }
  return false;
}

// Makes the moves given in coordinate text on the global position.
void play(std::initializer_list<const char*> moves) {
  for (const char* text : moves) {
    const Move m = parseCoordinateMove(position, text);
    ASSERT_NE(m, 0u) << text;
    position.makeMove(&m, 0);
  }
}

TEST_F(SearchTest, RootWithoutLegalMovesAnswersNothingAndEndsTheGame) {
  const struct {
    const char* fen;
    GameResult result;
  } cases[] = {
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", GameResult::Stalemate},
      {"8/8/8/8/8/5K2/6Q1/7k b - - 0 1", GameResult::WhiteMates},
      {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", GameResult::WhiteMates},
      {"8/8/8/8/8/5k2/6q1/7K w - - 0 1", GameResult::BlackMates},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fen);
    useProtocol(ProtocolKind::Extra);
    const std::string before = logText();
    const ThinkOutcome out = thinkOn(c.fen, 40);
    EXPECT_EQ(out.move, 0u);
    EXPECT_EQ(out.result, c.result);
    EXPECT_EQ(out.nodes, 0u);
    const std::string written = logText().substr(before.size());
    EXPECT_EQ(written.find("(Think)"), std::string::npos) << written;
    EXPECT_EQ(written.find("Nodes:"), std::string::npos) << written;
  }
}

TEST_F(SearchTest, StalemateAndBareKingsInsideTheSearchScoreZero) {
  // Every line ends in stalemate or bare kings; the quiescence search sees neither, so the score
  // is exactly 0 only once the search itself reaches them.
  for (uint32_t depth = 3; depth <= 6; ++depth) {
    emptyTables();
    const ThinkOutcome out = thinkOn("8/8/8/8/8/1k6/p7/K7 b - - 0 1", depth);
    EXPECT_EQ(out.score, 0) << "depth " << depth;
    EXPECT_TRUE(isLegalRootMove(out.move));
  }

  // The mate is chosen over the stalemate.
  const ThinkOutcome mate = thinkOn("7k/8/6K1/8/8/8/8/5Q2 w - - 0 1", 3);
  EXPECT_EQ(moveToCoordinate(mate.move), "f1f8");
  EXPECT_EQ(mate.score, 32765);

  // The stalemating move scores 0 in the search, not as a mate.
  setFen("7k/8/6K1/8/8/8/8/5Q2 w - - 0 1");
  play({"f1f7"});
  searcher.iteration = 3;
  searcher.stop = 0;
  searchStats.clear();
  position.inCheckAtPly[2] = 0;
  EXPECT_EQ(searcher.search(-32767, 32767, 40, 2, true, false), 0);
}

TEST_F(SearchTest, RootDrawsAnswerAMoveExceptUnderWinBoard) {
  const struct {
    const char* fen;
    const char* before;  // a move played first (the FEN reader takes halfmove clocks up to 100)
    GameResult result;
    const char* expected;  // the move under UCI and the console protocol, or null for any
  } cases[] = {
      {"8/8/8/4k3/8/8/3NK3/8 w - - 0 1", nullptr, GameResult::InsufficientMaterial, nullptr},
      {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 b - - 100 80", "g8h8", GameResult::FiftyMoves, "d1d8"},
  };
  for (const auto& c : cases) {
    for (ProtocolKind kind : {ProtocolKind::UCI, ProtocolKind::Extra, ProtocolKind::WB}) {
      SCOPED_TRACE(std::string(c.fen) + " kind " + std::to_string(static_cast<int>(kind)));
      useProtocol(kind);
      emptyTables();
      setFen(c.fen);
      if (c.before) play({c.before});
      const ThinkOutcome out = runThink(4);
      EXPECT_EQ(out.result, c.result);
      if (kind == ProtocolKind::WB) {
        EXPECT_EQ(out.move, 0u);
      } else {
        EXPECT_TRUE(isLegalRootMove(out.move));
        if (c.expected) {
          EXPECT_EQ(moveToCoordinate(out.move), c.expected);
        }
      }
    }
  }
}

TEST_F(SearchTest, RepetitionsCountOnceBeyondPlyTwoAndTwiceNearTheRoot) {
  const char* const start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  searcher.iteration = 3;
  // One earlier occurrence: a draw at ply 3, not at ply 2.
  for (int32_t ply : {3, 2}) {
    setFen(start);
    play({"g1f3", "g8f6", "f3g1", "f6g8"});
    searcher.stop = 0;
    searchStats.clear();
    position.inCheckAtPly[ply] = 0;
    const int32_t v = searcher.search(-32767, 32767, 32, ply, true, false);
    if (ply == 3) {
      EXPECT_EQ(v, 0);
      EXPECT_EQ(searchStats.nodes, 1u) << "a draw returns before any move is searched";
    } else {
      EXPECT_GT(searchStats.nodes, 1u) << "one earlier occurrence is no draw at ply 2";
    }
  }
  // Two earlier occurrences: a draw at ply 2 as well.
  setFen(start);
  play({"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"});
  searcher.stop = 0;
  searchStats.clear();
  position.inCheckAtPly[2] = 0;
  EXPECT_EQ(searcher.search(-32767, 32767, 32, 2, true, false), 0);
  EXPECT_EQ(searchStats.nodes, 1u);

  // A third occurrence at the root ends the search under WinBoard only.
  for (ProtocolKind kind : {ProtocolKind::WB, ProtocolKind::UCI, ProtocolKind::Extra}) {
    SCOPED_TRACE(static_cast<int>(kind));
    useProtocol(kind);
    setFen(start);
    play({"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"});
    const ThinkOutcome out = runThink(3);
    if (kind == ProtocolKind::WB) {
      EXPECT_EQ(out.result, GameResult::Repetition);
      EXPECT_EQ(out.move, 0u);
    } else {
      EXPECT_EQ(out.result, GameResult::None);
      EXPECT_TRUE(isLegalRootMove(out.move));
    }
  }
}

}  // namespace
