// Outside oracle: stockfish agrees with us on positions reached by random legal playouts from the
// start position and from Fischer random start positions: the same legal moves, the same check
// status, and the same perft count at depth 3. Each run draws a fresh seed and prints it;
// BRENVO_ORACLE_SEED=<n> repeats a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/board/movegen_test_util.h"
#include "tests/support/playout.h"
#include "tests/support/stockfish.h"

using namespace movegen_test;

namespace {

constexpr int OracleDepth = 3;
constexpr int PositionsPerKind = 100;  // standard and Fischer random: 200 in all

}  // namespace

TEST(StockfishOracle, RandomPlayoutsAgreeOnMovesChecksAndDepthThree) {
  // The test command installs stockfish; without it the oracle would check nothing.
  ASSERT_TRUE(Stockfish::installed()) << "no " << Stockfish::Path << ": apt-get install stockfish";
  initOnce();
  RandomPlayout playout(drawSeed("BRENVO_ORACLE_SEED", "stockfish oracle"));
  const uint64_t seed = playout.seed();

  Stockfish stockfish;
  ASSERT_TRUE(stockfish.start()) << "stockfish did not start";

  int compared = 0;
  for (int kind = 0; kind < 2; ++kind) {
    const bool fischerRandom = kind == 1;
    VariantScope variant(fischerRandom ? Variant::FischerRandom : Variant::Normal);
    ASSERT_TRUE(stockfish.setChess960(fischerRandom)) << "stockfish did not answer";
    for (int n = 0; n < PositionsPerKind; ++n) {
      if (fischerRandom) {
        setUp(RandomPlayout::fischerRandomStartFen(playout.fischerRandomRank()).c_str());
      } else {
        setUp("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
      }
      playout.play(position, static_cast<int>(playout.below(120)));
      const std::string fen = stockfishFen(position, fischerRandom);
      const std::string where = std::string(fischerRandom ? "Fischer random " : "") + fen + " (seed " +
                                std::to_string(seed) + ")";

      std::vector<std::string> ours;
      for (Move m : legalMovesOf(position)) ours.push_back(stockfishMoveText(position, m, fischerRandom));
      std::sort(ours.begin(), ours.end());
      std::vector<std::string> theirs;
      ASSERT_TRUE(stockfish.legalMoves(fenCommand(fen), theirs)) << "no answer from stockfish for " << where;
      EXPECT_EQ(ours, theirs) << where;

      Stockfish::Diagram diagram;
      ASSERT_TRUE(stockfish.describe(fenCommand(fen), diagram)) << "no answer from stockfish for " << where;
      EXPECT_EQ(position.isInCheck(), !diagram.checkers.empty()) << where;

      const int64_t theirCount = stockfish.perft(fenCommand(fen), OracleDepth);
      ASSERT_GE(theirCount, 0) << "no answer from stockfish for " << where;
      EXPECT_EQ(perftOf(position, OracleDepth), static_cast<uint64_t>(theirCount)) << where;
      ++compared;
    }
  }
  EXPECT_EQ(compared, 2 * PositionsPerKind);
}

// The driver reads what stockfish says of a known position: its legal moves, its FEN and the
// squares of all three checkers, and a perft count.
TEST(StockfishOracle, DriverReadsMovesFenAndCheckers) {
  ASSERT_TRUE(Stockfish::installed()) << "no " << Stockfish::Path << ": apt-get install stockfish";
  Stockfish stockfish;
  ASSERT_TRUE(stockfish.start());
  std::vector<std::string> moves;
  ASSERT_TRUE(stockfish.legalMoves("position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6", moves));
  EXPECT_EQ(moves.size(), 33u);
  EXPECT_TRUE(std::find(moves.begin(), moves.end(), "e1g1") != moves.end());
  Stockfish::Diagram diagram;
  ASSERT_TRUE(stockfish.describe(fenCommand("8/8/8/4b3/2q5/2K5/2r5/4k3 w - - 0 1"), diagram));
  EXPECT_EQ(diagram.fen, "8/8/8/4b3/2q5/2K5/2r5/4k3 w - - 0 1");
  EXPECT_EQ(diagram.checkers, (std::vector<std::string>{"c2", "c4", "e5"}));
  ASSERT_TRUE(stockfish.legalMoves("fen 8/8/8/4b3/2q5/2K5/2r5/4k3 w - - 0 1", moves));
  EXPECT_TRUE(moves.empty());
  EXPECT_EQ(stockfish.perft("startpos", 3), 8902);
  stockfish.quit();
  EXPECT_FALSE(stockfish.running());
}
