// Outside oracle: stockfish agrees with us on positions reached by random legal playouts from the
// start position and from Fischer random start positions: the same legal moves, the same check
// status, and the same perft count at depth 3. Each run draws a fresh seed and prints it;
// BRENVO_ORACLE_SEED=<n> repeats a run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "tests/support/movegen_helpers.h"
#include "tests/support/playout.h"
#include "tests/support/stockfish.h"

using namespace movegen_test;

namespace {

constexpr int OracleDepth = 3;
constexpr int PositionsPerKind = 100;  // standard and Fischer random: 200 in all
constexpr int Placements = 1000;

}  // namespace

TEST(StockfishOracle, RandomPlayoutsAgreeOnMovesChecksAndDepthThree) {
  // The test command installs stockfish; without it the oracle would check nothing.
  ASSERT_TRUE(Stockfish::installed()) << "no " << Stockfish::Path << ": apt-get install stockfish";
  initBoardOnce();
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
        positionFromFen(RandomPlayout::fischerRandomStartFen(playout.fischerRandomRank()).c_str());
      } else {
        positionFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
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

// Random placements (two kings and up to eight other men, sliders the most, no castling, no en passant) that the
// FEN reader takes: the same legal moves and the same perft count at depth 2. Such set-ups reach
// what games seldom do, three or more checkers among them.
TEST(StockfishOracle, RandomPlacementsAgreeOnMovesAndDepthTwo) {
  ASSERT_TRUE(Stockfish::installed()) << "no " << Stockfish::Path << ": apt-get install stockfish";
  initBoardOnce();
  RandomPlayout random(drawSeed("BRENVO_ORACLE_SEED", "stockfish placements"));
  Stockfish stockfish;
  ASSERT_TRUE(stockfish.start());
  ASSERT_TRUE(stockfish.setChess960(false));
  VariantScope variant(Variant::Normal);
  const char men[] = "QRBQRBNPqrbqrbnp";  // sliders twice: more lines, more checks
  int compared = 0, inCheck = 0;
  for (int tries = 0; tries < 10 * Placements && compared < Placements; ++tries) {
    char board[64];
    for (char& c : board) c = 0;
    board[random.below(64)] = 'K';
    int s;
    do s = static_cast<int>(random.below(64)); while (board[s]);
    board[s] = 'k';
    const int count = 1 + static_cast<int>(random.below(8));
    for (int i = 0; i < count; ++i) {
      do s = static_cast<int>(random.below(64)); while (board[s]);
      const char man = men[random.below(16)];
      if ((man == 'P' || man == 'p') && (s < 8 || s >= 56)) continue;
      board[s] = man;
    }
    std::string fen;
    for (int row = 0; row < 8; ++row) {
      int empty = 0;
      for (int file = 0; file < 8; ++file) {
        const char c = board[row * 8 + file];
        if (!c) {
          ++empty;
          continue;
        }
        if (empty) fen += static_cast<char>('0' + empty);
        empty = 0;
        fen += c;
      }
      if (empty) fen += static_cast<char>('0' + empty);
      if (row < 7) fen += '/';
    }
    fen += random.below(2) ? " w - - 0 1" : " b - - 0 1";
    if (!fenErrorsOf(fen).empty()) continue;  // refused: the side not to move in check
    std::vector<std::string> ours;
    for (Move m : legalMovesOf(position)) ours.push_back(stockfishMoveText(position, m, false));
    std::sort(ours.begin(), ours.end());
    std::vector<std::string> theirs;
    ASSERT_TRUE(stockfish.legalMoves(fenCommand(fen), theirs)) << "no answer from stockfish for " << fen;
    EXPECT_EQ(ours, theirs) << fen << " (seed " << random.seed() << ")";
    const int64_t theirCount = stockfish.perft(fenCommand(fen), 2);
    ASSERT_GE(theirCount, 0) << "no answer from stockfish for " << fen;
    EXPECT_EQ(perftOf(position, 2), static_cast<uint64_t>(theirCount)) << fen << " (seed " << random.seed() << ")";
    inCheck += position.isInCheck();
    ++compared;
  }
  EXPECT_EQ(compared, Placements);
  EXPECT_GT(inCheck, Placements / 20);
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

// A program that never answers (cat echoes the commands back): every call gives up after its
// timeout instead of waiting for ever.
TEST(StockfishOracle, DriverGivesUpOnASilentProgram) {
  ASSERT_EQ(access("/bin/cat", X_OK), 0);
  Stockfish silent;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(silent.start(300, "/bin/cat"));
  EXPECT_EQ(silent.perft("startpos", 1, 300), -1);
  std::vector<std::string> moves;
  EXPECT_FALSE(silent.legalMoves("startpos", moves, 300));
  Stockfish::Diagram diagram;
  EXPECT_FALSE(silent.describe("startpos", diagram, 300));
  EXPECT_FALSE(silent.isReady(300));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 20.0);
  silent.quit();
  EXPECT_FALSE(silent.running());
}
