// Every search option shown where it acts: the node count of a fixed-depth search from one
// position changes with the option and comes back with its value, "Clear Hash" gives the count
// of a fresh table, and a piece value changes the score where that piece is extra.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/protocols/uci_support.h"

namespace {

const char* const Attack = "r1b2rk1/pp1nqppp/2p1p3/3pP3/3P1P2/2NB4/PPP3PP/R2Q1RK1 w - - 0 12";

struct SearchResult {
  long nodes = -1;
  std::string score;  // "cp 35", "mate 3"
  std::string move;
};

class UciEffects : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(ui.start(dir.path())); }
  void TearDown() override {
    if (ui.child.running()) ui.quit();
  }
  // A fixed-depth search; the last info line gives the nodes and the score.
  SearchResult search(const std::string& fen, int depth, bool clear = true) {
    SearchResult result;
    ui.send(std::string(clear ? "setoption name Clear Hash\n" : "") + "position fen " + fen +
            "\ngo depth " + std::to_string(depth) + "\n");
    std::vector<std::string> lines;
    const std::string reply = ui.bestmove(60000 * SlowFactor, &lines);
    EXPECT_FALSE(reply.empty());
    result.move = parseReply(reply).move;
    for (const std::string& l : lines) {
      if (l.compare(0, 5, "info ") != 0) continue;
      std::istringstream in(l);
      std::string w;
      while (in >> w) {
        if (w == "nodes") in >> result.nodes;
        if (w == "score") {
          std::string kind, value;
          in >> kind >> value;
          result.score = kind + " " + value;
        }
      }
    }
    return result;
  }
  TempDir dir;
  UciInterface ui;
};

TEST_F(UciEffects, ClearHashGivesTheCountOfAFreshTable) {
  const long fresh = search(Attack, 6, false).nodes;
  ASSERT_GT(fresh, 0);
  const long warm = search(Attack, 6, false).nodes;
  EXPECT_NE(warm, fresh);
  EXPECT_EQ(search(Attack, 6, true).nodes, fresh);
  EXPECT_EQ(search(Attack, 6, true).nodes, fresh);
}

TEST_F(UciEffects, EachSearchOptionChangesTheCountAndItsValueRestoresIt) {
  struct Case {
    const char* option;
    const char* value;
    const char* normal;
    int depth;
  };
  const Case cases[] = {
      {"UseNullMove", "false", "true", 6},
      {"UseLazyEval", "true", "false", 7},
      {"NullMoveMin", "100", "200", 6},
      {"NullMoveMax", "200", "300", 7},
      {"AspirationWindow", "10", "35", 6},
      {"CheckExtension", "0", "100", 6},
      {"RecaptureExtension", "0", "75", 6},
      {"OneReplyCheckExtension", "0", "75", 6},
      {"MateTheatExtension", "0", "75", 6},
      {"MateThreatExtension", "25", "75", 6},
      {"PawnPushExtension", "0", "75", 6},
  };
  const long base6 = search(Attack, 6).nodes, base7 = search(Attack, 7).nodes;
  ASSERT_GT(base6, 0);
  for (const Case& c : cases) {
    const long base = c.depth == 6 ? base6 : base7;
    ui.send(std::string("setoption name ") + c.option + " value " + c.value + "\n");
    EXPECT_NE(search(Attack, c.depth).nodes, base) << c.option << " " << c.value;
    ui.send(std::string("setoption name ") + c.option + " value " + c.normal + "\n");
    EXPECT_EQ(search(Attack, c.depth).nodes, base) << c.option << " back to " << c.normal;
  }
}

TEST_F(UciEffects, PieceValueChangesTheScoreWhereThePieceIsExtra) {
  const char* queenUp = "4k3/pp6/8/8/8/8/PP6/3QK3 w - - 0 1";
  const SearchResult before = search(queenUp, 3);
  ui.send("setoption name QueenValue value 1200\n");
  const SearchResult after = search(queenUp, 3);
  ASSERT_EQ(before.score.compare(0, 3, "cp "), 0) << before.score;
  ASSERT_EQ(after.score.compare(0, 3, "cp "), 0) << after.score;
  const int gain = std::stoi(after.score.substr(3)) - std::stoi(before.score.substr(3));
  EXPECT_GE(gain, 250);
  EXPECT_LE(gain, 350);
  // A knight value where no knight stands changes nothing.
  ui.send("setoption name QueenValue value 900\nsetoption name KnightValue value 100\n");
  EXPECT_EQ(search(queenUp, 3).score, before.score);
}

}  // namespace
