// What the engine hands the probing code and how it reads the answers, through a scripted
// stand-in: the cases the 3-men files cannot show.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/scripted_tablebases.h"
#include "tests/tablebases/tablebase_test_util.h"

namespace {

// A stand-in that finds table 7 and answers v = 0 for every position.
struct AnsweringStandIn : ScriptedTablebases {
  AnsweringStandIn() {
    materialId = 7;
    value = 0;
    descriptors[7].registered[0] = descriptors[7].registered[1] = true;
  }
};

TEST(TablebaseScripted, EnPassantValue) {
  AnsweringStandIn stub;
  ScopedProbing swap(stub);
  EXPECT_TRUE(probeFen("4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", 1).answered);
  EXPECT_TRUE(probeFen("4k3/8/8/8/3pP3/8/8/4K3 b - - 0 1", 1).answered);
  ASSERT_EQ(stub.indexCalls.size(), 2u);
  EXPECT_EQ(stub.indexCalls[0].enPassant, 20u);  // e3, a1 = 0
  EXPECT_EQ(stub.indexCalls[1].enPassant, 127u);
}

TEST(TablebaseScripted, PieceListsAndCounts) {
  AnsweringStandIn stub;
  ScopedProbing swap(stub);
  // White: pawns a2 b3, knight c3, bishops d4 e4, rook h8 and a1, queen g2; king e1.
  // Black: pawn h7, knight f8, bishop f6, rook a5, queens c6 d6 e6; king e8.
  EXPECT_TRUE(probeFen("4kn1R/7p/2qqqb2/r7/3BB3/1PN5/P5Q1/R3K3 w - - 0 1", 1).answered);
  ASSERT_EQ(stub.materialCalls.size(), 1u);
  const std::array<uint32_t, 10> counts = {2, 1, 2, 2, 1, 1, 1, 1, 1, 3};
  EXPECT_EQ(stub.materialCalls[0], counts);
  ASSERT_EQ(stub.indexCalls.size(), 1u);
  const auto& white = stub.indexCalls[0].first;
  const auto& black = stub.indexCalls[0].second;
  // Squares a1 = 0 ... h8 = 63; within a type the engine's order (a8 first).
  EXPECT_EQ(white[0], 17u);   // b3
  EXPECT_EQ(white[1], 8u);    // a2
  EXPECT_EQ(white[3], 18u);   // knight c3
  EXPECT_EQ(white[6], 27u);   // bishop d4
  EXPECT_EQ(white[7], 28u);   // bishop e4
  EXPECT_EQ(white[9], 63u);   // rook h8 first
  EXPECT_EQ(white[10], 0u);   // rook a1
  EXPECT_EQ(white[12], 14u);  // queen g2
  EXPECT_EQ(white[15], 4u);   // king e1
  EXPECT_EQ(black[0], 55u);   // pawn h7
  EXPECT_EQ(black[3], 61u);   // knight f8
  EXPECT_EQ(black[6], 45u);   // bishop f6
  EXPECT_EQ(black[9], 32u);   // rook a5
  EXPECT_EQ(black[12], 42u);  // queens c6, d6, e6
  EXPECT_EQ(black[13], 43u);
  EXPECT_EQ(black[14], 44u);
  EXPECT_EQ(black[15], 60u);  // king e8
  EXPECT_EQ(stub.indexCalls[0].side, 0u);
  EXPECT_EQ(stub.indexCalls[0].invert, 0u);
  ASSERT_EQ(stub.valueCalls.size(), 1u);
  EXPECT_EQ(stub.valueCalls[0].id, 7);
  EXPECT_EQ(stub.valueCalls[0].index, stub.indexResult);
}

TEST(TablebaseScripted, NegativeIdExchangesTheColours) {
  for (const bool whiteToMove : {true, false}) {
    const char* fen =
        whiteToMove ? "3qk3/8/8/8/8/8/8/4K3 w - - 0 1" : "3qk3/8/8/8/8/8/8/4K3 b - - 0 1";
    ScriptedTablebases stub;
    stub.materialId = -4;
    stub.value = 32000;
    stub.descriptors[4].registered[0] = stub.descriptors[4].registered[1] = true;
    ScopedProbing swap(stub);
    EXPECT_TRUE(probeFen(fen, 1).answered);
    ASSERT_EQ(stub.indexCalls.size(), 1u);
    const auto& call = stub.indexCalls[0];
    EXPECT_EQ(call.id, 4);
    EXPECT_EQ(call.side, whiteToMove ? 1u : 0u);
    EXPECT_EQ(call.invert, 1u);
    EXPECT_EQ(call.first[12], 59u);  // Black's queen d8 in the first list
    EXPECT_EQ(call.first[15], 60u);  // Black's king e8
    EXPECT_EQ(call.second[15], 4u);  // White's king e1
    ASSERT_EQ(stub.valueCalls.size(), 1u);
    EXPECT_EQ(stub.valueCalls[0].id, 4);
    EXPECT_EQ(stub.valueCalls[0].side, call.side);
  }
}

TEST(TablebaseScripted, RegistrationOfTheSideToMove) {
  // A symmetric table registered for side 0 serves both sides to move.
  {
    ScriptedTablebases stub;
    stub.materialId = 20;
    stub.value = 0;
    stub.descriptors[20].symmetric = true;
    stub.descriptors[20].registered[0] = true;
    ScopedProbing swap(stub);
    EXPECT_TRUE(probeFen("4k3/4p3/8/8/8/8/4P3/4K3 b - - 0 1", 1).answered);
    ASSERT_EQ(stub.indexCalls.size(), 1u);
    EXPECT_EQ(stub.indexCalls[0].side, 1u);
  }
  // A table registered for one side only: no answer for the other, and no index computed.
  {
    ScriptedTablebases stub;
    stub.materialId = 9;
    stub.value = 0;
    stub.descriptors[9].registered[0] = true;
    ScopedProbing swap(stub);
    const uint64_t probes = tablebases.probes;
    const uint64_t hits = tablebases.hits;
    EXPECT_FALSE(probeFen("4k3/8/8/8/8/8/8/R3K3 b - - 0 1", 1).answered);
    EXPECT_TRUE(stub.indexCalls.empty());
    EXPECT_TRUE(stub.valueCalls.empty());
    EXPECT_TRUE(probeFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 1).answered);
    EXPECT_EQ(tablebases.probes, probes + 2);
    EXPECT_EQ(tablebases.hits, hits + 1);
  }
  // No table for the material: nothing past the lookup.
  {
    ScriptedTablebases stub;
    ScopedProbing swap(stub);
    EXPECT_FALSE(probeFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 1).answered);
    EXPECT_EQ(stub.materialCalls.size(), 1u);
    EXPECT_TRUE(stub.descriptorCalls.empty());
    EXPECT_TRUE(stub.indexCalls.empty());
  }
}

TEST(TablebaseScripted, MoreThanThreeOfATypeNeverReachesTheProbingCode) {
  AnsweringStandIn stub;
  ScopedProbing swap(stub);
  for (const char* fen :
       {"4k3/8/8/8/8/8/8/NNNNK3 w - - 0 1", "QQQ1k3/QQQ5/QQQ5/8/8/8/8/4K3 w - - 0 1",
        "4k3/pppppppp/8/8/8/8/8/4K3 b - - 0 1"}) {
    const uint64_t probes = tablebases.probes;
    EXPECT_FALSE(probeFen(fen, 1).answered) << fen;
    EXPECT_EQ(tablebases.probes, probes + 1);
  }
  EXPECT_TRUE(stub.materialCalls.empty());
  EXPECT_TRUE(stub.indexCalls.empty());
}

TEST(TablebasePieceList, WritesOnlyTheSlotsOfItsType) {
  initBoardOnce();
  struct Case {
    uint32_t type;
    Bitboard set;
    uint32_t count;
    std::vector<uint32_t> squares;  // slots 3 * type onward, a1 = 0
  };
  const Case cases[] = {
      {0, 0, 0, {}},
      {3, (1ull << 56) | (1ull << 7), 2, {63, 0}},  // a1 and h8: h8 first
      {1, (1ull << 0) | (1ull << 9) | (1ull << 63), 3, {56, 49, 7}},
      {4, 0xFFull, 8, {56, 57, 58}},  // eight queens: three written
      {2, 0xF000000000000000ull, 4, {4, 5, 6}},
  };
  for (const Case& c : cases) {
    uint32_t list[16];
    for (uint32_t& slot : list) slot = 999;
    uint32_t count = 77;
    fillPieceList(count, list, c.type, c.set);
    EXPECT_EQ(count, c.count);
    for (uint32_t slot = 0; slot < 16; ++slot) {
      const uint32_t k = slot - 3 * c.type;
      if (slot >= 3 * c.type && k < c.squares.size())
        EXPECT_EQ(list[slot], c.squares[k]) << "type " << c.type << " slot " << slot;
      else
        EXPECT_EQ(list[slot], 999u) << "type " << c.type << " slot " << slot;
    }
  }
}

TEST(TablebaseScripted, ScoreFormula) {
  struct Case {
    int32_t value;
    int32_t ply;
    bool answered;
    int32_t score;
  };
  const Case cases[] = {
      {0, 7, true, 0},           {32766, 1, true, 32765},    // mate in 1 at ply 1
      {32766, 10, true, 32756},  {32759, 3, true, 32749},    // mate in 8: 2v - 32766 - ply
      {-32766, 1, true, -32766},                             // checkmated now at ply 1: ply - 32767
      {-32766, 9, true, -32758}, {-32758, 2, true, -32749},  // mated in 8: 2v + 32765 + ply
      {1, 0, true, -32764},      {-1, 0, true, 32763},      {32767, 1, false, 123456},  // no answer
  };
  for (const Case& c : cases) {
    AnsweringStandIn stub;
    stub.value = c.value;
    ScopedProbing swap(stub);
    const ProbeResult result = probeFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1", c.ply);
    EXPECT_EQ(result.answered, c.answered) << c.value << " at ply " << c.ply;
    EXPECT_EQ(result.score, c.score) << c.value << " at ply " << c.ply;
  }
}

TEST(TablebaseScripted, RegistrationResultInTheNote) {
  for (int32_t men : {4, 5, 6}) {
    ScriptedTablebases stub;
    stub.registerResult = men;
    ScopedProbing swap(stub);
    CapturedLog log(ProtocolKind::Extra);
    registerFolders("tables;more", 65536);
    EXPECT_EQ(tablebases.maxMen, uint32_t(men));
    EXPECT_EQ(log.textSinceStart(),
              "## Checking for endgame tablebases in tables;more\n"
              "## Using " +
                  std::to_string(men) +
                  "-men Nalimov's Endgame Tablebases\n"
                  "## Allocated 65536 bytes for EGTB cache\n");
    ASSERT_EQ(stub.registered.size(), 1u);
    EXPECT_EQ(stub.registered[0], "tables;more");
    ASSERT_EQ(stub.cacheCalls.size(), 1u);
    EXPECT_EQ(stub.cacheCalls[0].second, 65536u);
    EXPECT_NE(stub.cacheCalls[0].first, nullptr);
    EXPECT_EQ(tablebases.cacheBytes, 65536u);
  }
}

}  // namespace
