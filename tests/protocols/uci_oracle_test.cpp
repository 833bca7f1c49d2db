// "position" against an outside oracle: after the same position command, brenvo's "genmoves"
// lists exactly the moves stockfish (Debian) lists with "go perft 1".
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/protocols/uci_support.h"
#include "tests/support/playout.h"
#include "tests/support/stockfish.h"

namespace {

// Sends the same position command to brenvo, running as a child process, and to stockfish, and
// compares the legal moves they list. words() splits brenvo's reply and sorts it, and compare()
// sorts the other list, so the order of generation does not matter but a missing or doubled move
// does. The random games are played on this process's own position, which only supplies the move
// texts; its variant setting must therefore match the one sent to the two engines.
std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  std::string w;
  while (in >> w) out.push_back(w);
  std::sort(out.begin(), out.end());
  return out;
}

class UciOracle : public ::testing::Test {
 protected:
  void SetUp() override {
    initBoardOnce();
    settings.gameVariant = Variant::Normal;
    ASSERT_TRUE(ui.start(dir.path()));
    ASSERT_TRUE(stockfish.start());
  }
  void TearDown() override {
    settings.gameVariant = Variant::Normal;
    // A test may end with the child already gone, and then there is nothing to quit.
    if (ui.child.running()) ui.quit();
  }
  // Both sides get the same command; the lists must agree.
  void compare(const std::string& command) {
    ui.send("position " + command + "\n");
    const std::vector<std::string> ours = words(ui.genmoves());
    std::vector<std::string> theirs;
    // A failed ASSERT leaves only compare(), not the test that called it. The command is then not
    // counted in compared.
    ASSERT_TRUE(stockfish.legalMoves(command, theirs)) << command.substr(0, 200);
    std::sort(theirs.begin(), theirs.end());
    EXPECT_EQ(ours, theirs) << command.substr(0, 300) << (command.size() > 300 ? " ..." : "");
    ++compared;
  }
  // Random legal moves from the test's position, written as stockfish writes them; castling is
  // taken whenever it can be, so that the games contain it.
  std::string playRandom(RandomPlayout& random, int plies, bool fischerRandom) {
    std::string moves;
    for (int i = 0; i < plies; ++i) {
      std::vector<Move> legal = legalMovesOf(position);
      if (legal.empty()) break;
      Move chosen = legal[random.below(legal.size())];
      // Each castling move replaces the choice with a chance of one half, so a single one is
      // played at least half the time.
      for (Move m : legal)
        if (Enroque(m) != 0 && random.below(2) == 0) chosen = m;
      // The text is made before the move, while position still shows the board it is played on.
      // Each text brings its own leading space, so parts can be joined as they are.
      moves += " " + stockfishMoveText(position, chosen, fischerRandom);
      const Move one[1] = {chosen};
      position.makeMove(one, 0);
    }
    return moves;
  }

  // Declared before ui and so destroyed after it: the folder outlives the object whose child was
  // started in it.
  TempDir dir;
  UciInterface ui;
  Stockfish stockfish;
  int compared = 0;
};

TEST_F(UciOracle, RandomGamesFromTheStart) {
  RandomPlayout random(drawSeed("BRENVO_SEED", "UCI random games"));
  for (int game = 0; game < 3; ++game) {
    position.newGame();
    std::string moves;
    for (int part = 0; part < 5; ++part) {
      moves += playRandom(random, 60, false);
      compare("startpos moves" + moves);
    }
  }
  // Three games of five parts. A game that ends early adds no moves, but its command is still
  // compared.
  EXPECT_EQ(compared, 15);
}

TEST_F(UciOracle, KnightShuffleBeyondTheUndoStack) {
  std::string moves;
  // Each round takes four plies and brings the knights home, so after 1200 plies the board is the
  // starting one again.
  for (int i = 0; i < 300; ++i) moves += " g1f3 g8f6 f3g1 f6g8";  // 1200 plies
  compare("startpos moves" + moves);
  compare("startpos moves" + moves + " e2e4 e7e5 g1f3");
}

TEST_F(UciOracle, FensOfFourFiveAndSixFieldsWithMoves) {
  RandomPlayout random(drawSeed("BRENVO_SEED", "UCI FEN fields"));
  for (int round = 0; round < 6; ++round) {
    position.newGame();
    playRandom(random, 20 + int(random.below(40)), false);
    if (legalMovesOf(position).empty()) continue;
    const std::string fen = stockfishFen(position, false);  // six fields
    std::istringstream fields(fen);
    std::vector<std::string> f;
    std::string w;
    while (fields >> w) f.push_back(w);
    ASSERT_EQ(f.size(), 6u);
    const std::string four = f[0] + " " + f[1] + " " + f[2] + " " + f[3];
    // Played on from the position just written as fen, so the same moves fit all three forms of
    // it.
    const std::string moves = playRandom(random, 6, false);
    compare("fen " + four + " moves" + moves);
    compare("fen " + four + " " + f[4] + " moves" + moves);
    compare("fen " + fen + " moves" + moves);
  }
}

TEST_F(UciOracle, FischerRandomWithChess960OnBothSides) {
  ui.send("setoption name UCI_Chess960 value true\n");
  ASSERT_TRUE(stockfish.setChess960(true));
  // The option above reaches only the child process; the test's own move generator needs the
  // variant set here.
  settings.gameVariant = Variant::FischerRandom;
  RandomPlayout random(drawSeed("BRENVO_SEED", "UCI Chess960 games"));
  int castled = 0;
  for (int game = 0; game < 8; ++game) {
    const std::string startFen = RandomPlayout::fischerRandomStartFen(random.fischerRandomRank());
    testing::internal::CaptureStdout();
    position.setFromFen(startFen.c_str());
    testing::internal::GetCapturedStdout();
    // Written with rook-file castling rights, as the interfaces write them.
    const std::string fen = stockfishFen(position, true);
    compare("fen " + fen);
    std::string moves;
    for (int part = 0; part < 3; ++part) {
      moves += playRandom(random, 12, true);
      compare("fen " + fen + " moves" + moves);
    }
    if (position.castling & 15) ++castled;
  }
  std::printf("Chess960 games with castling: %d of 8\n", castled);
  // Castling depends on the random games, so a run in which none castled must not pass.
  EXPECT_GT(castled, 0);
}

}  // namespace
