// How evaluate uses the evaluation cache, the pawn hash, the lazy exit and its counters.
#include <gtest/gtest.h>

#include "eval/pawns.h"
#include "tests/support/eval_helpers.h"

using namespace evaltest;

namespace {

const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// After 1. e4, Black to move. The part of the score before the lazy exit is the pawn structure
// alone, +15 for White (e4 is neither weak nor passed): -15 for Black. The full score adds the
// f1 bishop's four safe squares (+12; a6 is covered by b7) and White's shield, whose e-file pawn
// now stands three rows ahead of the king (8 x (4 - 7) + 8 = -16): +11 for White, -11 for Black.
const char* const AfterE4Fen = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";

class EvalCaching : public ::testing::Test {
 protected:
  void SetUp() override { resetState(); }
  void TearDown() override { resetState(); }
};

TEST_F(EvalCaching, ACachedPositionAnswersWithoutAnyTerm) {
  positionFromFen(StartFen);
  EXPECT_EQ(evaluate(position, -32767, 32767), 0);
  EXPECT_EQ(searchStats.evalCacheProbes, 1u);
  EXPECT_EQ(searchStats.evalCacheHits, 0u);
  EXPECT_EQ(searchStats.evalCacheStores, 1u);
  EXPECT_EQ(searchStats.fullEvals, 1u);
  EXPECT_EQ(searchStats.pawnHashProbes, 1u);
  EXPECT_EQ(searchStats.pawnHashStores, 1u);

  // Whatever the entry holds is the answer: no term is computed, nothing else is counted.
  EvalCacheEntry& entry = evalCache.entryFor(position.hashKey);
  ASSERT_EQ(entry.key, position.hashKey);
  entry.score = 1234;
  settings.lazyEval = true;
  lazyMargin = 7;
  EXPECT_EQ(evaluate(position, 30000, 31000), 1234);  // a window far away changes nothing
  EXPECT_EQ(evaluate(position, -31000, -30000), 1234);
  EXPECT_EQ(lazyMargin, 7);
  EXPECT_EQ(searchStats.evalCacheProbes, 3u);
  EXPECT_EQ(searchStats.evalCacheHits, 2u);
  EXPECT_EQ(searchStats.evalCacheStores, 1u);
  EXPECT_EQ(searchStats.fullEvals, 1u);
  EXPECT_EQ(searchStats.lazyEvals, 0u);
  EXPECT_EQ(searchStats.pawnHashProbes, 1u);
  EXPECT_EQ(searchStats.pawnHashStores, 1u);
}

TEST_F(EvalCaching, AKeyMatchingOnlyInItsLowHalfIsAMiss) {
  positionFromFen(AfterE4Fen);
  EXPECT_EQ(evaluate(position, -32767, 32767), -11);
  EvalCacheEntry& entry = evalCache.entryFor(position.hashKey);
  entry.key ^= 1ull << 40;
  entry.score = 500;
  EXPECT_EQ(evaluate(position, -32767, 32767), -11);
  EXPECT_EQ(entry.key, position.hashKey);  // overwritten with the real key and score
  EXPECT_EQ(entry.score, -11);
  EXPECT_EQ(searchStats.evalCacheHits, 0u);
  EXPECT_EQ(searchStats.fullEvals, 2u);
  EXPECT_EQ(searchStats.evalCacheStores, 2u);
  // The pawn structure came from the pawn hash the second time.
  EXPECT_EQ(searchStats.pawnHashProbes, 2u);
  EXPECT_EQ(searchStats.pawnHashHits, 1u);
  EXPECT_EQ(searchStats.pawnHashStores, 1u);
}

TEST_F(EvalCaching, CountersWithTheLazyExitOff) {
  const char* fens[] = {StartFen, AfterE4Fen, "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1",
                        "4k3/8/8/4N3/8/8/8/4K3 w - - 0 1"};
  for (int round = 0; round < 3; ++round) {
    for (const char* fen : fens) {
      positionFromFen(fen);
      // A window nothing can reach: ignored while the lazy exit is off.
      evaluate(position, 30000, 30001);
    }
  }
  EXPECT_EQ(searchStats.lazyEvals, 0u);
  EXPECT_EQ(searchStats.evalCacheProbes, 12u);
  EXPECT_EQ(searchStats.evalCacheHits, 8u);
  EXPECT_EQ(searchStats.fullEvals, 4u);  // every call that missed the cache
  EXPECT_EQ(searchStats.evalCacheStores, 4u);
  EXPECT_EQ(searchStats.pawnHashProbes, 4u);
  // Four pawn configurations, the lone knight's empty one included.
  EXPECT_EQ(searchStats.pawnHashStores, 4u);
  EXPECT_EQ(searchStats.pawnHashHits, 0u);
}

TEST_F(EvalCaching, PositionsWithTheSamePawnsShareOnePawnEntry) {
  positionFromFen("4k3/pp6/8/8/8/8/PP6/4K3 w - - 0 1");
  evaluate(position, -32767, 32767);
  positionFromFen("r3k3/pp6/8/8/8/8/PP6/4K2R b - - 0 1");
  evaluate(position, -32767, 32767);
  EXPECT_EQ(searchStats.pawnHashProbes, 2u);
  EXPECT_EQ(searchStats.pawnHashHits, 1u);
  EXPECT_EQ(searchStats.pawnHashStores, 1u);
  // After a clear of the evaluation cache the position is evaluated again; the pawn hash keeps
  // its entries.
  evalCache.clear();
  evaluate(position, -32767, 32767);
  EXPECT_EQ(searchStats.fullEvals, 3u);
  EXPECT_EQ(searchStats.pawnHashHits, 2u);
  EXPECT_EQ(searchStats.pawnHashStores, 1u);
}

TEST_F(EvalCaching, AnEmptyPawnEntryIsNoHitForAPositionWithoutPawns) {
  // Without pawns the pawn key is 0, the key of every entry never written. Such an entry holds
  // zero rows instead of the start rows (1 for White, 6 for Black), which would turn the storm
  // terms against kings three files apart (t = 18 and -3 instead of 15 and 15). It is built.
  // Pawnless middlegame (phases 19): kings g1 and c8 each storm over three open files (29 each),
  // rooks 19 each, queens 0; only White's king table on g1 (14) is left.
  const char* fen = "r1kq3r/8/8/8/8/8/8/R2Q2KR w - - 0 1";
  pawnHash.clear();
  positionFromFen(fen);
  EXPECT_EQ(position.pawnKey, 0u);
  EXPECT_EQ(evaluateFresh(), 14);
  EXPECT_EQ(searchStats.pawnHashHits, 0u);
  EXPECT_EQ(searchStats.pawnHashStores, 1u);
  const PawnHashEntry& entry = pawnHash.entryFor(0);
  EXPECT_EQ(entry.whiteRearmostRow[4], 1);
  EXPECT_EQ(entry.blackRearmostRow[4], 6);
  // The built entry is a hit from now on.
  pawnHash.clear();
  positionFromFen(mirrorFen(fen));
  EXPECT_EQ(evaluateFresh(), 14);
  EXPECT_EQ(evaluateFresh(), 14);
  EXPECT_EQ(searchStats.pawnHashHits, 1u);
  EXPECT_EQ(searchStats.pawnHashStores, 2u);
}

TEST_F(EvalCaching, LazyExitWithAZeroMargin) {
  settings.lazyEval = true;
  positionFromFen(AfterE4Fen);
  // Fast part -15 for Black. With the margin 0 any window that misses it ends lazily.
  EXPECT_EQ(evaluate(position, -14, 100), -15);
  EXPECT_EQ(evaluate(position, -100, -16), -15);
  EXPECT_EQ(searchStats.lazyEvals, 2u);
  EXPECT_EQ(searchStats.fullEvals, 0u);
  EXPECT_EQ(searchStats.evalCacheStores, 0u);  // a lazy result is not stored
  EXPECT_EQ(searchStats.pawnHashProbes, 2u);   // the pawn structure is part of the fast part
  EXPECT_EQ(lazyMargin, 0);                    // and leaves the margin alone
  // A window that holds the fast part, even on its edge, gets the full evaluation.
  EXPECT_EQ(evaluate(position, -15, -15), -11);
  EXPECT_EQ(searchStats.fullEvals, 1u);
  EXPECT_EQ(searchStats.evalCacheStores, 1u);
  EXPECT_EQ(lazyMargin, 11);  // |+11 - material balance 0|
}

TEST_F(EvalCaching, LazyExitAddsOrSubtractsTheMargin) {
  settings.lazyEval = true;
  positionFromFen(AfterE4Fen);
  lazyMargin = 20;
  EXPECT_EQ(evaluate(position, 6, 100), 5);        // -15 + 20 < 6: the upper estimate
  EXPECT_EQ(evaluate(position, -100, -36), -35);   // -15 - 20 > -36: the lower estimate
  EXPECT_EQ(searchStats.lazyEvals, 2u);
  EXPECT_EQ(evaluate(position, 5, 100), -11);      // -15 + 20 is not below 5: full
  EXPECT_EQ(searchStats.fullEvals, 1u);
  EXPECT_EQ(lazyMargin, 20);                       // 11 is smaller: the margin only grows
  // Once cached the position answers the full score whatever the window.
  EXPECT_EQ(evaluate(position, 6, 100), -11);
  EXPECT_EQ(searchStats.lazyEvals, 2u);
}

TEST_F(EvalCaching, TheMarginGrowsWithEachLargerSwing) {
  lazyMargin = 0;
  positionFromFen(StartFen);
  evaluate(position, -32767, 32767);
  EXPECT_EQ(lazyMargin, 0);
  positionFromFen(AfterE4Fen);
  evaluate(position, -32767, 32767);
  EXPECT_EQ(lazyMargin, 11);
  // Lone e4 pawn: structure 25 over a material balance of 100.
  positionFromFen("4k3/8/8/8/4P3/8/8/4K3 b - - 0 1");
  EXPECT_EQ(evaluate(position, -32767, 32767), -125);
  EXPECT_EQ(lazyMargin, 25);
  // The trapped bishop swings -209 from White's material lead of 100.
  positionFromFen("4k3/B1p5/1p6/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(evaluate(position, -32767, 32767), -109);
  EXPECT_EQ(lazyMargin, 209);
  positionFromFen(AfterE4Fen);
  evalCache.clear();
  evaluate(position, -32767, 32767);
  EXPECT_EQ(lazyMargin, 209);
}

}  // namespace
