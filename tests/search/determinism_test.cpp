// The same search twice: from emptied tables the same position and depth give the same move,
// score and node count, and so does the same position with a full-move number of 700 (whose ply
// lies far beyond the undo ring's size).
#include <gtest/gtest.h>

#include <string>

#include "tests/search/search_fixture.h"

namespace {

using searchtest::SearchTest;
using searchtest::ThinkOutcome;

TEST_F(SearchTest, SameSearchFromEmptiedTablesGivesTheSameResult) {
  const struct {
    const char* fen;
    const char* fenLate;  // the same position at move 700
  } cases[] = {
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
       "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 700"},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 700"},
      {"4rrk1/pp3ppp/3q4/3p4/3Pn3/3QBN2/PP3PPP/R4RK1 b - - 0 1",
       "4rrk1/pp3ppp/3q4/3p4/3Pn3/3QBN2/PP3PPP/R4RK1 b - - 0 700"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fen);
    emptyTables();
    const ThinkOutcome first = thinkOn(c.fen, 6);
    emptyTables();
    const ThinkOutcome second = thinkOn(c.fen, 6);
    emptyTables();
    const ThinkOutcome late = thinkOn(c.fenLate, 6);
    EXPECT_GT(position.ply, 1024);
    for (const ThinkOutcome* other : {&second, &late}) {
      EXPECT_EQ(other->move, first.move);
      EXPECT_EQ(other->score, first.score);
      EXPECT_EQ(other->nodes, first.nodes);
    }
  }
}

}  // namespace
