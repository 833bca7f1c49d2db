// The brenvo program under UCI given a FEN its reader refuses: the reasons in "info string"
// lines, none of the command's moves made, and "bestmove 0000" for every "go" (one reply, also
// after "go ponder" and "go infinite") until a position is accepted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/protocols/uci_support.h"

namespace {

const char* const RefusedLine =
    "info string No position: moves not made, bestmove 0000 until a position is accepted";

class UciFen : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(ui.start(dir.path())); }
  void TearDown() override {
    if (ui.child.running()) ui.quit();
  }
  // Every line the commands print, up to the answer of an "isready" sent behind them.
  std::vector<std::string> linesOf(const std::string& commands) {
    ui.send(commands + "isready\n");
    std::vector<std::string> lines;
    EXPECT_TRUE(ui.readUntil("readyok", lines, 5000 * SlowFactor)) << commands;
    if (!lines.empty() && lines.back() == "readyok") lines.pop_back();
    return lines;
  }
  // The reply of "go depth 2" with the lines before it.
  std::string goReply(std::vector<std::string>* before = nullptr) {
    ui.send("go depth 2\n");
    return ui.bestmove(10000 * SlowFactor, before);
  }
  TempDir dir;
  UciInterface ui;
};

TEST_F(UciFen, RefusedFensAreSaidAndAnsweredWithNoMove) {
  struct Case {
    const char* fen;
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/3r2K1 b - - 0 1", {"The side not to move is in check"}},
      {"8/8/8/8/8/8/8/8 w - - 0 1", {"There isn't white king", "There isn't black king"}},
      {"4k3/8/8/8/8/8/8/8/4K3 w - - 0 1", {"The placement runs past h1", "There isn't white king"}},
      {"rnbqkbnr/pppppppp/n7/8/8/8/8/4K3 w - - 0 1",
       {"total pieces and pawns per side must be < 16"}},
      {"4k3/8/8/8/8/8/4X3/4K3 w - - 0 1", {"There is a wrong character in the placement: X"}},
      {"4k3/8/8/8/8/8/7/4K3 w - - 0 1", {"The placement isn't eight ranks of eight squares"}},
      {"4k3/8/8/8/8/8/8/4K3 w K - 0 1", {"WCK flag is set, but there isn't white kingside rook"}},
      {"4k3/8/8/8/8/8/8/P3K3 w - - 0 1", {"There is a white pawn at rank 1"}},
      {"4k3/8/8/8/8/8/8/K3K3 w - - 0 1", {"There is more than one white king"}},
  };
  for (const Case& c : cases) {
    const std::string fen = c.fen;
    std::vector<std::string> expected;
    for (const std::string& e : c.errors) expected.push_back("info string FEN error: " + e);
    expected.push_back(RefusedLine);
    // No diagram of the start position the reader fell back to, no move made on it.
    EXPECT_EQ(linesOf("position fen " + fen + " moves e2e4 e7e5\n"), expected) << fen;
    EXPECT_EQ(ui.genmoves(), "") << fen;
    std::vector<std::string> before;
    EXPECT_EQ(goReply(&before), "bestmove 0000 ") << fen;
    EXPECT_EQ(before, std::vector<std::string>{""}) << fen;
    // The refusal holds for every "go" until a position is accepted.
    ui.send("go wtime 1000 btime 1000\n");
    EXPECT_EQ(ui.bestmove(10000 * SlowFactor), "bestmove 0000 ") << fen;
  }
}

TEST_F(UciFen, PonderAndInfiniteWaitAndAnswerOnce) {
  struct Case {
    const char* go;
    std::vector<const char*> ends;  // the last one ends the wait
  };
  const Case cases[] = {
      {"go infinite", {"stop"}},
      {"go ponder wtime 10000 btime 10000", {"ponderhit"}},
      {"go ponder wtime 10000 btime 10000", {"stop"}},
      {"go infinite", {"ponderhit", "stop"}},  // ponderhit does not end an analysis
  };
  for (const Case& c : cases) {
    linesOf("position fen 6k1/5ppp/8/8/8/8/5PPP/3r2K1 b - - 0 1\n");
    ui.send(std::string(c.go) + "\n");
    EXPECT_TRUE(ui.quietFor(300)) << c.go;
    for (size_t i = 0; i + 1 < c.ends.size(); ++i) {
      ui.send(std::string(c.ends[i]) + "\n");
      EXPECT_TRUE(ui.quietFor(300)) << c.go << " then " << c.ends[i];
    }
    ui.send(std::string(c.ends.back()) + "\n");
    EXPECT_EQ(ui.bestmove(5000 * SlowFactor), "bestmove 0000 ") << c.go;
    EXPECT_TRUE(ui.ready(5000 * SlowFactor)) << c.go;
    ui.send("stop\nponderhit\n");
    EXPECT_TRUE(ui.quietFor(300)) << c.go;  // exactly one reply
  }
}

TEST_F(UciFen, AnAcceptedPositionEndsTheRefusal) {
  const std::string refused = "position fen 4k3/8/8/8/8/8/7/4K3 w - - 0 1\n";
  // Moves alone have no position to be made on.
  linesOf(refused);
  EXPECT_EQ(linesOf("position moves e2e4\n"), std::vector<std::string>{RefusedLine});
  EXPECT_EQ(linesOf("position\n"), std::vector<std::string>{});
  EXPECT_EQ(goReply(), "bestmove 0000 ");
  // A refused FEN after another.
  EXPECT_EQ(linesOf("position fen 8/8/8/8/8/8/8/8 w - - 0 1\n").back(), RefusedLine);
  EXPECT_EQ(goReply(), "bestmove 0000 ");

  // The start position.
  linesOf(refused);
  EXPECT_FALSE(linesOf("position startpos moves e2e4\n").empty());
  EXPECT_TRUE(legalReply("startpos moves e2e4", goReply()));
  // An accepted FEN, with its moves.
  const std::string fen = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 b - - 0 1";
  linesOf(refused);
  const std::vector<std::string> shown = linesOf("position fen " + fen + " moves h7h6\n");
  ASSERT_FALSE(shown.empty());
  for (const std::string& line : shown) EXPECT_EQ(line.find("info string"), std::string::npos);
  EXPECT_EQ(ui.genmoves().empty(), false);
  EXPECT_TRUE(legalReply("fen " + fen + " moves h7h6", goReply()));
  // A new game: the start position, as when the engine starts.
  linesOf(refused);
  EXPECT_EQ(linesOf("ucinewgame\n"), std::vector<std::string>{});
  EXPECT_TRUE(legalReply("startpos", goReply()));
}

}  // namespace
