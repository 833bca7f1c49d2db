// Perft counts against known numbers: the hard cases of tricky.perft, the start position, and
// Fischer random start positions. Every leaf move is made by the engine's own counter.
#include <gtest/gtest.h>

#include "tests/support/movegen_helpers.h"

using namespace movegen_test;

namespace {

#ifdef BRENVO_SANITIZED
constexpr uint64_t LeafBudget = 150000;   // deepest depth whose count stays below this
constexpr int StartDepth = 4;
constexpr int FischerDepth = 3;
#else
constexpr uint64_t LeafBudget = 2000000;
constexpr int StartDepth = 5;
constexpr int FischerDepth = 4;
#endif

// Positions of tricky.perft whose castling rooks stand off the corners are Fischer random
// (X-FEN) positions; the others are standard chess.
bool isFischerRandomCase(const std::string& id) { return id.rfind("xfen-", 0) == 0; }

}  // namespace

TEST(Perft, StartPosition) {
  Position& p = positionFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  const uint64_t known[] = {0, 20, 400, 8902, 197281, 4865609};
  EXPECT_EQ(perftOf(p, StartDepth), known[StartDepth]);
  for (int d = 1; d <= StartDepth; ++d) EXPECT_EQ(searcher.perftCounts[d], known[d]) << d;
}

TEST(Perft, TrickyPositions) {
  const auto records = readPerftData("perft/tricky.perft");
  ASSERT_EQ(records.size(), 19u);
  for (const PerftRecord& r : records) {
    // Its black queen-side right (king on h8) is refused in standard chess; the position
    // without it is counted below.
    if (r.id == "asymmetrical-and-king-on-h") continue;
    VariantScope variant(isFischerRandomCase(r.id) ? Variant::FischerRandom : Variant::Normal);
    Position& p = positionFromFen(r.fen.c_str());
    int checked = 0;
    for (const auto& [depth, count] : r.counts) {
      if (count > LeafBudget && checked > 0) break;
      EXPECT_EQ(perftOf(p, depth), count) << r.id << " depth " << depth;
      ++checked;
    }
  }
}

// The table's position whose black king on h8 holds a queen-side right, with that right taken
// away (the FEN reader refuses it in standard chess); counts by stockfish.
TEST(Perft, KingOffItsSquareWithoutItsImpossibleRight) {
  Position& p = positionFromFen("r2r3k/p7/3p4/8/8/P6P/8/R3K2R b KQ - 0 1");
  const uint64_t known[] = {0, 14, 206, 3660, 64409, 1310762};
  const int depth = LeafBudget >= known[5] ? 5 : 4;
  EXPECT_EQ(perftOf(p, depth), known[depth]);
  for (int d = 1; d <= depth; ++d) EXPECT_EQ(searcher.perftCounts[d], known[d]) << d;
}

// A castling right with the king off e1 in standard chess is refused: divide listed the king's
// step f1g1 a second time as a castling.
TEST(Perft, NoCastlingWordForAKingOffItsSquare) {
  EXPECT_EQ(fenErrorsOf("4k3/8/8/8/8/8/8/5K1R w K - 0 1"),
            "FEN error: WCK flag is set, but the white king isn't on e1\n");
  Position& p = positionFromFen("4k3/8/8/8/8/8/8/5K1R w - - 0 1");
  EXPECT_EQ(perftOf(p, 1), 13u);
  VariantScope variant(Variant::FischerRandom);
  Position& q = positionFromFen("4k3/8/8/8/8/8/8/5K1R w K - 0 1");
  Move list[256];
  q.generateAllMoves(list);
  int castlings = 0;
  for (uint32_t i = 0; i < q.moveCount; ++i) castlings += Enroque(list[i]) != 0;
  EXPECT_EQ(castlings, 1);
  EXPECT_EQ(perftOf(q, 1), 14u);
}

TEST(Perft, FischerRandomStartPositions) {
  const auto records = readPerftData("perft/chess960.perft");
  ASSERT_GE(records.size(), 50u);
  VariantScope variant(Variant::FischerRandom);
  for (size_t i = 0; i < 50; ++i) {
    const PerftRecord& r = records[i];
    const std::string fen = rookFilesToKq(r.fen);
    Position& p = positionFromFen(fen.c_str());
    uint64_t known = 0;
    for (const auto& [depth, count] : r.counts) if (depth == FischerDepth) known = count;
    ASSERT_NE(known, 0u) << r.id;
    EXPECT_EQ(perftOf(p, FischerDepth), known) << r.id << " " << fen;
  }
}

TEST(Perft, ConversionOfCastlingLetters) {
  EXPECT_EQ(rookFilesToKq("bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf -"),
            "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w KQkq -");
  EXPECT_EQ(rookFilesToKq("2nnrbkr/p1qppppp/8/1ppb4/6PP/3PP3/PPP2P2/BQNNRBKR w He -"),
            "2nnrbkr/p1qppppp/8/1ppb4/6PP/3PP3/PPP2P2/BQNNRBKR w Kq -");
}

TEST(Perft, InCheckDepthOneIsTheEvasionCount) {
  Position& p = positionFromFen("4r2k/8/8/8/1b6/8/4R3/1N2K3 w - - 0 1");
  Move list[256];
  p.generateEvasions(list);
  EXPECT_EQ(perftOf(p, 1), p.moveCount);
}
