// The search's tablebase probes, with a scripted probing layer: none with maxMen 0; with maxMen 4
// every probe sees at most 4 men and a ply within the iteration, every node at ply 2 within
// maxMen is probed (the root itself never), deeper nodes only right after a capture or a
// promotion; a scripted mate comes back as the node's score, a draw as +1, 0 or -1 by material.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tablebases/tablebaseaccess.h"
#include "tests/search/search_fixture.h"
#include "tests/support/playout.h"
#include "tests/support/scripted_tablebases.h"

namespace {

using searchtest::SearchTest;

// Records, for every probe that reaches the material look-up, what the search stood on.
struct CountingTablebases : ScriptedTablebases {
  struct Probe {
    int32_t men;
    int32_t ply;  // search ply: 1 at the root
    uint32_t iteration;
    Move ledHere;  // the move that led to the node
    uint64_t key;
  };
  int32_t rootPly = 0;
  std::vector<Probe> probes;

  CountingTablebases() {
    materialId = 1;
    descriptors[1].registered[0] = descriptors[1].registered[1] = true;
  }
  int32_t findTableByMaterial(const uint32_t counts[10]) override {
    probes.push_back({searchtest::menCountOf(position), position.ply - rootPly + 1,
                      searcher.iteration, position.undoRecord(position.ply - 1).move,
                      position.hashKey});
    return ScriptedTablebases::findTableByMaterial(counts);
  }
};

class TablebaseProbeTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    savedMaxMen = tablebases.maxMen;
  }
  void TearDown() override {
    tablebases.maxMen = savedMaxMen;
    SearchTest::TearDown();
  }
  uint32_t savedMaxMen = 0;
};

// Positions of five or six men with captures at hand, so that the search trades down into
// four.
const char* const tradingDown[] = {
    "8/8/3k4/8/3r4/8/3RP3/4K3 w - - 0 1",
    "8/5k2/8/3n4/8/2B5/1P6/4K3 b - - 0 1",
    "8/8/2k5/2p5/8/2R5/1K6/5r2 w - - 0 1",
    "8/1P6/8/8/5k2/8/6q1/K7 w - - 0 1",
};

TEST_F(TablebaseProbeTest, NoProbeWithoutTables) {
  CountingTablebases script;
  ScopedProbing scoped(script);
  tablebases.maxMen = 0;
  const uint64_t before = tablebases.probes;
  for (const char* fen : tradingDown) thinkOn(fen, 5);
  EXPECT_EQ(tablebases.probes, before);
  EXPECT_TRUE(script.probes.empty());
}

TEST_F(TablebaseProbeTest, ProbesKeepToTheMenTheIterationAndTheGate) {
  CountingTablebases script;  // answers nothing: the search goes on below every probe
  ScopedProbing scoped(script);
  tablebases.maxMen = 4;
  for (const char* fen : tradingDown) {
    SCOPED_TRACE(fen);
    emptyTables();
    setFen(fen);
    script.rootPly = position.ply;
    script.probes.clear();

    // The children of the root that hold at most 4 men.
    std::set<uint64_t> smallChildren;
    for (Move m : legalMovesOf(position)) {
      position.makeMove(&m, 0);
      if (searchtest::menCountOf(position) <= 4) smallChildren.insert(position.hashKey);
      position.unmakeMove();
    }
    ASSERT_FALSE(smallChildren.empty());

    runThink(5);
    ASSERT_FALSE(script.probes.empty());
    std::set<uint64_t> probedAtPly2;
    for (const auto& p : script.probes) {
      EXPECT_LE(p.men, 4);
      EXPECT_GE(p.ply, 2) << "the root search does not probe";
      EXPECT_LE(p.ply, static_cast<int32_t>(p.iteration));
      if (p.ply > 2) {
        EXPECT_NE(Captura(p.ledHere) | Promocion(p.ledHere), 0u)
            << "a deep probe only right after a capture or a promotion";
      }
      if (p.ply == 2) probedAtPly2.insert(p.key);
    }
    // From iteration 2 on every child of the root is a search node, and those within the men
    // are probed.
    for (uint64_t key : smallChildren) EXPECT_EQ(probedAtPly2.count(key), 1u);
  }
}

TEST_F(TablebaseProbeTest, ScriptedAnswersBecomeTheNodesScore) {
  CountingTablebases script;
  ScopedProbing scoped(script);
  tablebases.maxMen = 4;
  searcher.iteration = 3;

  // The side to move mates in 5 moves: the probe's score, counted from ply 2.
  script.value = 32767 - 5;
  setFen("8/8/2k5/8/8/8/3RK3/8 w - - 0 1");
  searchStats.clear();
  position.inCheckAtPly[2] = 0;
  EXPECT_EQ(searcher.search(-32767, 32767, 48, 2, true, false), 2 * (32767 - 5) - 32766 - 2);
  EXPECT_EQ(searchStats.nodes, 1u);

  // A draw: +1 for the side with more material, -1 for the side with less, 0 when equal.
  script.value = 0;
  const struct {
    const char* fen;
    int32_t score;
  } draws[] = {
      {"8/8/2k5/8/8/8/3RK3/8 w - - 0 1", 1},
      {"8/8/2k5/8/8/8/3RK3/8 b - - 0 1", -1},
      {"8/8/2k1n3/8/8/8/3NK3/8 w - - 0 1", 0},
  };
  for (const auto& d : draws) {
    SCOPED_TRACE(d.fen);
    setFen(d.fen);
    searchStats.clear();
    position.inCheckAtPly[2] = 0;
    EXPECT_EQ(searcher.search(-32767, 32767, 48, 2, true, false), d.score);
  }
}

}  // namespace
