// The clock record: setters, the new-game clock, the time allotment and its extension; the search
// counters and the searcher's start values.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "search/searcher.h"

namespace {

// One row of the allotment table. Times are in centiseconds, so 30000 is 5 minutes. There is one
// base and one increment column because the test gives both sides the same values, while the two
// clocks differ so that a lead can be tried. An expected budget of 0 means no time limit.
struct AllotCase {
  const char* what;
  uint32_t fixedTime, movesPerPeriod, movesToGo;
  uint32_t ownTime, opponentTime, ownBase, ownIncrement;
  uint32_t budget;
};

// Every worked example of the allotment, and the edges of the fixes (no divisor 0, no budget 0
// while the clock runs).
const AllotCase allotCases[] = {
    {"fixed time wins over the clocks", 500, 40, 40, 30000, 30000, 30000, 0, 500},
    {"fixed time with empty clocks", 500, 0, 0, 0, 0, 0, 0, 500},
    {"40 moves in 5 minutes, 40 to go", 0, 40, 40, 30000, 30000, 30000, 0, 675},
    {"5 to go with 3000 left: 540 * 0.85", 0, 40, 5, 3000, 3000, 30000, 0, 459},
    {"8 to go is not below a fifth of 40", 0, 40, 8, 3000, 3000, 30000, 0, 337},
    {"5 to go but 1000 or more each: no cut", 0, 40, 5, 6000, 6000, 30000, 0, 1080},
    {"base 30000 on both clocks: divisor 30", 0, 0, 0, 30000, 30000, 30000, 0, 1000},
    {"6000 each, no base: divisor 60", 0, 0, 0, 6000, 6000, 0, 0, 100},
    {"engine ahead by a third: divisor 15", 0, 0, 0, 30000, 20000, 0, 0, 2000},
    {"engine behind: divisor 50", 0, 0, 0, 20000, 30000, 0, 0, 400},
    {"6000 against 5000: divisor 50", 0, 0, 0, 6000, 5000, 0, 0, 120},
    {"increment 200, 3000 each: 50 + 200", 0, 0, 0, 3000, 3000, 0, 200, 250},
    {"increment 600, 900 left: 30 + 400", 0, 0, 0, 900, 900, 0, 600, 430},
    {"opponent 10.5% ahead, low base: divisor 40", 0, 0, 0, 17900, 20000, 0, 0, 447},
    {"opponent exactly 10% ahead: divisor 35", 0, 0, 0, 18000, 20000, 0, 0, 514},
    {"opponent 6% ahead, low base: divisor 35", 0, 0, 0, 18800, 20000, 0, 0, 537},
    {"opponent ahead but own time high and base high: divisor 30", 0, 0, 0, 25000, 30000, 30000,
     0, 833},
    {"own time under 2/3 of base: opponent's lead counts", 0, 0, 0, 19000, 30000, 30000, 0, 380},
    {"engine 6% ahead: divisor 25", 0, 0, 0, 20000, 18800, 0, 0, 800},
    {"bare go, every clock empty: no time limit", 0, 0, 0, 0, 0, 0, 0, 0},
    {"time scramble, 20 cs left: at least 1 cs", 0, 0, 0, 20, 20, 0, 0, 1},
    {"no own time but an increment: at least 1 cs", 0, 0, 0, 0, 0, 0, 100, 1},
    {"moves per period with 0 moves to go: divided over the whole period", 0, 40, 0, 30000, 30000,
     30000, 0, 675},
    {"moves per period, 1 to go, 10 cs left: at least 1 cs", 0, 40, 1, 1, 1, 30000, 0, 1},
};

TEST(AllotTime, WorkedExamples) {
  for (const AllotCase& c : allotCases) {
    TimeControl tc;
    tc.fixedTime = c.fixedTime;
    tc.movesPerPeriod = c.movesPerPeriod;
    tc.movesToGo = c.movesToGo;
    tc.ownTime = c.ownTime;
    tc.opponentTime = c.opponentTime;
    tc.ownBase = c.ownBase;
    tc.opponentBase = c.ownBase;
    tc.ownIncrement = c.ownIncrement;
    tc.opponentIncrement = c.ownIncrement;
    EXPECT_EQ(tc.allotTime(), c.budget) << c.what;
  }
}

// The new-game clock with 40 moves to go allots 30000 / 40 x 0.9 = 675. Calling the type fixed per
// move changes nothing while fixedTime is still 0, and a budget left by an earlier search must not
// feed into the next one.
TEST(AllotTime, DoesNotReadTheTypeOrTheBudget) {
  TimeControl tc;
  tc.setDefault();
  tc.movesToGo = 40;
  const uint32_t budget = tc.allotTime();
  tc.type = TimeControlType::FixedPerMove;
  tc.budget = 12345;
  EXPECT_EQ(tc.allotTime(), budget);
}

// One row for the extension test: extendTime answers whether the time left covers the need, and
// the budget column is the value before the call.
struct ExtendCase {
  const char* what;
  uint32_t movesPerPeriod, movesToGo, budget, ownTime, ownIncrement;
  bool extended;
};

// Most thresholds are tried from both sides, one centisecond apart. With 10 moves to go and a
// budget of 500 the need is 500 x (10 + 1) = 5500, and never under 1000 in such controls. Without
// moves per period the rows fit twice the budget, but at least 6000: a budget of 1000 needs 6000,
// one of 4000 needs 8000.
const ExtendCase extendCases[] = {
    {"10 to go, budget 500: needs 5500", 40, 10, 500, 5500, 0, true},
    {"10 to go, budget 500: 5499 is short", 40, 10, 500, 5499, 0, false},
    {"budget 50: the need is raised to 1000", 40, 10, 50, 999, 0, false},
    {"budget 50: 1000 is enough", 40, 10, 50, 1000, 0, true},
    {"no moves per period, budget 1000: needs 6000", 0, 0, 1000, 6000, 0, true},
    {"no moves per period, 5999 is short", 0, 0, 1000, 5999, 0, false},
    {"small budget: the need is raised to 6000", 0, 0, 100, 5999, 0, false},
    {"budget 4000: needs 8000", 0, 0, 4000, 7999, 0, false},
    {"the increment counts with the time left", 0, 0, 1000, 5000, 1000, true},
    {"time plus increment short", 0, 0, 1000, 5000, 999, false},
};

// As with the allotment, the type is left alone, so the rule is picked by movesPerPeriod. Granting
// doubles the budget in place; a refusal must leave it untouched, which is why the budget is
// checked in both cases.
TEST(ExtendTime, WithAndWithoutMovesPerPeriod) {
  for (const ExtendCase& c : extendCases) {
    TimeControl tc;
    tc.movesPerPeriod = c.movesPerPeriod;
    tc.movesToGo = c.movesToGo;
    tc.budget = c.budget;
    tc.ownTime = c.ownTime;
    tc.ownIncrement = c.ownIncrement;
    EXPECT_EQ(tc.extendTime(), c.extended) << c.what;
    EXPECT_EQ(tc.budget, c.extended ? 2 * c.budget : c.budget) << c.what;
  }
}

// The time left covers the need, so the extension is granted. Twice 0x90000000 is 0x120000000,
// which would wrap to 0x20000000 in 32 bits and make the extended budget smaller than the old one;
// it is held at the largest value instead.
TEST(ExtendTime, HugeBudgetDoesNotWrap) {
  TimeControl tc;
  tc.movesPerPeriod = 40;
  tc.movesToGo = 0;  // need = budget
  tc.budget = 0x90000000u;
  tc.ownTime = 0xF0000000u;
  EXPECT_TRUE(tc.extendTime());
  EXPECT_EQ(tc.budget, UINT32_MAX);
}

// One record goes through all the setters without a clear between them, so each block also checks
// that the values of the block before are gone. The order of the blocks matters for that.
TEST(TimeControlSetters, EachStartsFromAnEmptyRecord) {
  TimeControl tc;
  tc.setBaseIncrement(18000, 200);
  EXPECT_EQ(tc.type, TimeControlType::BaseIncrement);
  EXPECT_EQ(tc.ownTime, 18000u);
  EXPECT_EQ(tc.opponentTime, 18000u);
  EXPECT_EQ(tc.ownBase, 18000u);
  EXPECT_EQ(tc.opponentBase, 18000u);
  EXPECT_EQ(tc.ownIncrement, 200u);
  EXPECT_EQ(tc.opponentIncrement, 200u);
  EXPECT_EQ(tc.movesPerPeriod, 0u);

  // Values that a search leaves behind, and that the next setter must wipe together with the
  // increment of 200.
  tc.budget = 77;
  tc.movesToGo = 5;
  tc.setMovesPerPeriod(40, 30000);
  EXPECT_EQ(tc.type, TimeControlType::MovesPerPeriod);
  EXPECT_EQ(tc.movesPerPeriod, 40u);
  EXPECT_EQ(tc.ownTime, 30000u);
  EXPECT_EQ(tc.opponentBase, 30000u);
  EXPECT_EQ(tc.ownIncrement, 0u);
  EXPECT_EQ(tc.budget, 0u);
  EXPECT_EQ(tc.movesToGo, 0u);

  // The 40 moves per period set above must not survive, or the sudden-death clock would be divided
  // as a period.
  tc.setSuddenDeath(6000);
  EXPECT_EQ(tc.type, TimeControlType::SuddenDeath);
  EXPECT_EQ(tc.ownTime, 6000u);
  EXPECT_EQ(tc.opponentTime, 6000u);
  EXPECT_EQ(tc.movesPerPeriod, 0u);

  // Both the clock and its base fall back to 0: only fixedTime describes this control.
  tc.setFixedTime(250);
  EXPECT_EQ(tc.type, TimeControlType::FixedPerMove);
  EXPECT_EQ(tc.fixedTime, 250u);
  EXPECT_EQ(tc.ownTime, 0u);
  EXPECT_EQ(tc.ownBase, 0u);

  tc.clear();
  EXPECT_EQ(tc.type, TimeControlType::None);
  EXPECT_EQ(tc.fixedTime, 0u);
}

// The record is filled with an increment, a budget and a fixed time first. A surviving fixedTime
// of 3 would do the most harm, since allotTime prefers it to the clocks.
TEST(TimeControlSetters, NewGameClockWhateverWasSetBefore) {
  TimeControl tc;
  tc.setBaseIncrement(6000, 500);
  tc.budget = 99;
  tc.fixedTime = 3;
  tc.setDefault();
  EXPECT_EQ(tc.type, TimeControlType::MovesPerPeriod);
  EXPECT_EQ(tc.movesPerPeriod, 40u);
  EXPECT_EQ(tc.ownTime, 30000u);
  EXPECT_EQ(tc.opponentTime, 30000u);
  EXPECT_EQ(tc.ownBase, 30000u);
  EXPECT_EQ(tc.opponentBase, 30000u);
  EXPECT_EQ(tc.budget, 0u);
  EXPECT_EQ(tc.movesToGo, 0u);
  EXPECT_EQ(tc.ownIncrement, 0u);
  EXPECT_EQ(tc.opponentIncrement, 0u);
  EXPECT_EQ(tc.fixedTime, 0u);
}

// A ply is half a move, so the count is 40 - (ply / 2) % 40. Ply 79 is still move 40, with 1 to
// go; ply 80 opens the next period with 40; ply 100 has 50 moves made, 10 of them in the second
// period, which leaves 30.
TEST(UpdateMovesToGo, CountsDownThePeriod) {
  TimeControl tc;
  tc.setMovesPerPeriod(40, 30000);
  const struct { int32_t ply; uint32_t toGo; } cases[] = {
      {0, 40}, {1, 40}, {2, 39}, {3, 39}, {78, 1}, {79, 1}, {80, 40}, {81, 40}, {100, 30}};
  for (const auto& c : cases) {
    tc.updateMovesToGo(c.ply);
    EXPECT_EQ(tc.movesToGo, c.toGo) << "ply " << c.ply;
  }
  tc.setBaseIncrement(30000, 0);  // not a moves-per-period control
  tc.updateMovesToGo(10);
  EXPECT_EQ(tc.movesToGo, 0u);
}

// The bounds allow for the clock ticking between the calls. The differences are unsigned, so a
// start stamp later than the current time would show up as a huge value and fail.
TEST(Clock, StartClockAndElapsedTime) {
  uint32_t field = 0;
  startClock(field);
  const uint32_t now = currentTime();
  EXPECT_LE(now - field, 1u);
  EXPECT_LE(elapsedTime(field), 2u);
  EXPECT_EQ(elapsedTime(now - 500) >= 500, true);
}

// Every field of the record in its order, as 64-bit values.
std::vector<uint64_t> fields(const SearchStats& s) {
  // The position in this list is the index used by setField, so both lists must keep the same
  // order. Widening to 64 bits lets nodes be compared along with the 32-bit counters.
  return {s.ttStores, s.ttProbes, s.ttHits, s.evalCacheStores, s.evalCacheProbes,
          s.evalCacheHits, s.pawnHashStores, s.pawnHashProbes, s.pawnHashHits, s.nullTriesMin,
          s.nullTriesMax, s.nullCutsMin, s.nullCutsMax, s.seeCuts, s.aspirationResearches,
          s.iidSearches, s.futilityCuts, s.razorReductions, s.deltaCuts, s.qsearchChecks,
          s.qsearchEvasions, s.extCheck, s.extOneReply, s.extMateThreat, s.extRecapture,
          s.extPawnPush, s.extPawnEnding, s.fullEvals, s.lazyEvals, s.firstMoveFailHighs,
          s.failHighs, s.scoutSearches, s.pvsResearches, s.fullWindowSearches, s.nodes,
          s.qNodes, s.nextPoll};
}

// Sets field i (in the record's order) to value.
void setField(SearchStats& s, size_t i, uint32_t value) {
  // The 34 counters of 32 bits, at indexes 0 to 33 as in fields().
  uint32_t* words[] = {&s.ttStores, &s.ttProbes, &s.ttHits, &s.evalCacheStores,
                       &s.evalCacheProbes, &s.evalCacheHits, &s.pawnHashStores,
                       &s.pawnHashProbes, &s.pawnHashHits, &s.nullTriesMin, &s.nullTriesMax,
                       &s.nullCutsMin, &s.nullCutsMax, &s.seeCuts, &s.aspirationResearches,
                       &s.iidSearches, &s.futilityCuts, &s.razorReductions, &s.deltaCuts,
                       &s.qsearchChecks, &s.qsearchEvasions, &s.extCheck, &s.extOneReply,
                       &s.extMateThreat, &s.extRecapture, &s.extPawnPush, &s.extPawnEnding,
                       &s.fullEvals, &s.lazyEvals, &s.firstMoveFailHighs, &s.failHighs,
                       &s.scoutSearches, &s.pvsResearches, &s.fullWindowSearches};
  // Indexes 34 to 36 are set by name; nodes is wider than 32 bits and cannot be reached through
  // these pointers.
  if (i < 34) *words[i] = value;
  else if (i == 34) s.nodes = value;
  else if (i == 35) s.qNodes = value;
  else s.nextPoll = value;
}

TEST(SearchStats, ClearZeroesEveryCounterAndThePollMark) {
  SearchStats stats;
  stats.ttStores = 5;
  stats.qsearchEvasions = 1;
  // Above 2^32, so that clearing just the lower half would be noticed.
  stats.nodes = 1234567890123ull;
  stats.qNodes = 7;
  stats.nextPoll = 20000;
  stats.clear();
  for (uint64_t v : fields(stats)) EXPECT_EQ(v, 0u);
  EXPECT_EQ(stats.nodes, 0u);
  EXPECT_EQ(stats.nextPoll, 0u);
}

// Adding the same record twice tells a sum from a plain copy: 3 must become 6, not stay 3. The
// poll mark is a position in one search's node count, so it has no meaningful sum.
TEST(SearchStats, AddSumsCountersButNotThePollMark) {
  SearchStats total;
  SearchStats one;
  one.ttStores = 3;
  one.evalCacheHits = 4;
  one.fullWindowSearches = 5;
  one.nodes = 100;
  one.qNodes = 60;
  one.nextPoll = 40000;
  total.add(one);
  total.add(one);
  EXPECT_EQ(total.ttStores, 6u);
  EXPECT_EQ(total.evalCacheHits, 8u);
  EXPECT_EQ(total.fullWindowSearches, 10u);
  EXPECT_EQ(total.nodes, 200u);
  EXPECT_EQ(total.qNodes, 120u);
  EXPECT_EQ(total.nextPoll, 0u);

  // 0xFFFFFFF0 + 0x20 is 0x100000010, of which the low 32 bits, 0x10, remain.
  SearchStats big;
  big.ttProbes = 0xFFFFFFFFu;
  big.lazyEvals = 0xFFFFFFF0u;
  SearchStats more;
  more.ttProbes = 1;
  more.lazyEvals = 0x20;
  big.add(more);
  EXPECT_EQ(big.ttProbes, 0u);  // a 32-bit counter wraps past 2^32
  EXPECT_EQ(big.lazyEvals, 0x10u);
}

// Each field is added alone, with a value of its own, so a sum that lands in the wrong field or is
// left out shows up. A new counter has to be entered in fields(), in setField and in the numbers
// used here.
TEST(SearchStats, ThirtySevenCountersEachAddedOnItsOwn) {
  ASSERT_EQ(fields(SearchStats()).size(), 37u);
  for (size_t i = 0; i < 37; ++i) {
    SearchStats one;
    setField(one, i, 1000 + uint32_t(i));
    SearchStats total;
    setField(total, i, 1);
    total.add(one);
    const std::vector<uint64_t> got = fields(total);
    for (size_t j = 0; j < 37; ++j) {
      // The total starts at 1 and receives 1000 + i, giving 1001 + i for the field under test and
      // 0 elsewhere. Index 36 keeps its 1.
      const uint64_t want = j != i ? 0 : i == 36 ? 1 : 1001 + i;  // nextPoll is not added
      EXPECT_EQ(got[j], want) << "counter " << i + 1 << ", field " << j + 1;
    }
    total.clear();
    for (uint64_t v : fields(total)) EXPECT_EQ(v, 0u) << "counter " << i + 1 << " after clear";
  }
}

// A 32-bit count would return to 0 at this step.
TEST(SearchStats, NodeCountRunsPast32Bits) {
  SearchStats stats;
  stats.nodes = 0xFFFFFFFFull;
  ++stats.nodes;
  EXPECT_EQ(stats.nodes, 0x100000000ull);
}

// The start time is compared with a reading taken just before construction, so the constructor has
// to stamp the clock. The array elements are spot checks that the storage starts at zero.
TEST(Searcher, StartValues) {
  const uint32_t before = currentTime();
  Searcher s;
  EXPECT_EQ(s.mode, SearchMode::Idle);
  EXPECT_EQ(s.post, 1);
  EXPECT_EQ(s.ponderEnabled, 1);
  EXPECT_EQ(s.position, &position);
  EXPECT_LE(s.startTime - before, 1u);
  EXPECT_EQ(s.stop, 0);
  EXPECT_EQ(s.maxDepth, 0u);
  EXPECT_EQ(s.rootMoveCount, 0u);
  EXPECT_EQ(s.gameResult, GameResult::None);
  EXPECT_EQ(s.rootMoves[255], 0u);
  EXPECT_EQ(s.nodesAtIteration[40], 0u);
  EXPECT_EQ(s.currentMoveText[0], '\0');
  // The global one too.
  EXPECT_EQ(searcher.mode, SearchMode::Idle);
  // This reads shared state, so it holds only while no earlier test in the same process has left
  // the global searcher changed.
  EXPECT_EQ(searcher.position, &position);
  EXPECT_EQ(searcher.post, 1);
  EXPECT_EQ(searcher.ponderEnabled, 1);
}

// The numbers are pinned as well as the answers, since the test for a running search depends on
// them: 3 and 5 are odd, so a new mode may not shift them.
TEST(SearchMode, OddValuesMeanASearchRuns) {
  EXPECT_FALSE(isSearching(SearchMode::Idle));
  EXPECT_TRUE(isSearching(SearchMode::Think));
  EXPECT_TRUE(isSearching(SearchMode::Ponder));
  EXPECT_TRUE(isSearching(SearchMode::Analyse));
  EXPECT_EQ(static_cast<uint32_t>(SearchMode::Ponder), 3u);
  EXPECT_EQ(static_cast<uint32_t>(SearchMode::Analyse), 5u);
  EXPECT_EQ(static_cast<uint32_t>(GameResult::InsufficientMaterial), 6u);
  EXPECT_EQ(static_cast<uint32_t>(TimeControlType::FixedPerMove), 4u);
}

}  // namespace
