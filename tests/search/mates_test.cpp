// Known mates: the exact mate score at the depth that sees it, never a shorter mate, a move that
// keeps the mate (stockfish judges the position after it), the iterations stopping once the mate
// is certain, and the game result of a move that mates at once.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/search/search_fixture.h"
#include "tests/support/stockfish.h"

namespace {

using searchtest::SearchTest;

struct MateCase {
  const char* fen;
  int movesToMate;  // N: the side to move mates in N moves
};

// In every one the defender is in check at each of its moves, so the null move cannot hide the
// mate.
const MateCase mateCases[] = {
    {"rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2", 1},
    {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 1},
    {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 1},
    {"r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 10", 2},
    {"6k1/5ppp/8/8/8/8/1r3PPP/R5K1 w - - 0 1", 2},
    {"1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - - 0 1", 3},
    {"rr4k1/5ppp/8/8/8/2Q5/2R2PPP/2R3K1 w - - 0 1", 3},
};

// The mate stockfish reports for the side to move ("score mate M"), searching to the depth;
// false when it gave none.
bool stockfishMate(Stockfish& sf, const std::string& fen, int depth, int& mate) {
  if (!sf.send(fenCommand(fen)) || !sf.send("go depth " + std::to_string(depth))) return false;
  bool found = false;
  std::string line;
  while (sf.readLine(line)) {
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
      if (word == "mate") {
        if (words >> mate) found = true;
      }
    }
    if (line.compare(0, 8, "bestmove") == 0) return found;
  }
  return false;
}

TEST_F(SearchTest, KnownMatesScoreExactlyAndKeepTheMate) {
  Stockfish sf;
  ASSERT_TRUE(sf.start()) << "stockfish is needed as the referee";
  for (const MateCase& c : mateCases) {
    SCOPED_TRACE(c.fen);
    const int n = c.movesToMate;
    const int32_t mateScore = 32767 - 2 * n;

    // Never a shorter mate than there is, at any depth up to two plies past the mate.
    for (int depth = 1; depth <= 2 * n + 1; ++depth) {
      emptyTables();
      const searchtest::ThinkOutcome out = thinkOn(c.fen, static_cast<uint32_t>(depth));
      EXPECT_LE(out.score, mateScore) << "depth " << depth;
      if (depth >= 2 * n - 1) {
        EXPECT_EQ(out.score, mateScore) << "depth " << depth;
      }
    }

    // The move keeps the mate.
    emptyTables();
    const searchtest::ThinkOutcome out = thinkOn(c.fen, static_cast<uint32_t>(2 * n - 1));
    ASSERT_NE(out.move, 0u);
    const bool whiteToMove = position.sideToMove == White;
    const std::string moveText = stockfishMoveText(position, out.move, false);
    const std::string after = fenCommand(c.fen) + " moves " + moveText;
    std::vector<std::string> replies;
    ASSERT_TRUE(sf.legalMoves(after, replies));
    if (n == 1) {
      EXPECT_TRUE(replies.empty()) << moveText << " does not mate";
      EXPECT_EQ(out.result, whiteToMove ? GameResult::WhiteMates : GameResult::BlackMates);
      EXPECT_EQ(out.ponderMove, 0u);
    } else {
      Stockfish::Diagram d;
      ASSERT_TRUE(sf.describe(after, d));
      int mate = 0;
      ASSERT_TRUE(stockfishMate(sf, d.fen, 2 * n + 4, mate)) << moveText;
      EXPECT_EQ(mate, -(n - 1)) << moveText;
      EXPECT_EQ(out.result, GameResult::None);
    }

    // With no depth limit and no clock the iterations end once the mate is shorter than the
    // iteration.
    emptyTables();
    const searchtest::ThinkOutcome open = thinkOn(c.fen, 40);
    EXPECT_EQ(open.iteration, static_cast<uint32_t>(2 * n + 1));
    EXPECT_EQ(open.score, mateScore);
  }
}

}  // namespace
