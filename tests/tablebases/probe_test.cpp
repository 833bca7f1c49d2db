// Probes of the real Debian 3-men tables: known answers, counters and refusals.
#include <gtest/gtest.h>

#include "tests/tablebases/tablebase_test_util.h"

namespace {

// A win scores 32767 - ply - plies to mate, and a loss is the negative of that. The queen win of
// 15 plies gives 32767 - 1 - 15 = 32751 at ply 1 and 32747 at ply 5, so the same position is worth
// less deeper in the search.
struct KnownAnswer {
  const char* fen;
  int32_t ply;
  int32_t score;
};

TEST(TablebaseProbe, KnownAnswersFromDebianTables) {
  registerDebianTables();
  const KnownAnswer cases[] = {
      {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", 1, 32751},  // White mates in 8 (15 plies)
      {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", 5, 32747},
      {"4k3/8/8/8/8/8/8/3QK3 b - - 0 1", 1, -32750},  // mated in 8 (16 plies)
      {"3qk3/8/8/8/8/8/8/4K3 b - - 0 1", 1, 32751},   // queen on Black's side
      {"3qk3/8/8/8/8/8/8/4K3 w - - 0 1", 1, -32750},
      {"k7/8/1K6/2Q5/8/8/8/8 w - - 0 1", 1, 32765},  // mate in 1
      {"k7/8/1K6/2Q5/8/8/8/8 w - - 0 1", 2, 32764},
      {"k7/8/1K6/2Q5/8/8/8/8 b - - 0 1", 1, -32764},  // mated in 1 (2 plies)
      {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", 1, -32766},  // checkmated now
      {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", 3, -32764},
      {"k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", 1, 0},       // stalemate
      {"8/8/8/8/2q5/1k6/8/K7 b - - 0 1", 1, 32765},   // Black mates in 1
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 1, 32743},   // 23 plies
      {"4k3/8/8/8/8/8/8/R3K3 b - - 0 1", 1, -32738},  // 28 plies
      {"4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", 1, 32745},  // 21 plies
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 1, 32723},  // 43 plies
      {"8/8/8/8/4p3/4k3/8/4K3 b - - 0 1", 1, 32745},  // Black's pawn, 21 plies
      {"8/8/4k3/8/4K3/4P3/8/8 w - - 0 1", 1, 0},
      {"7k/8/8/8/8/8/7P/7K w - - 0 1", 1, 0},
      {"4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", 1, 0},
      {"4k3/8/8/8/8/8/8/1N2K3 b - - 0 1", 1, 0},
  };
  for (const KnownAnswer& c : cases) {
    // The checks are EXPECT, so one wrong answer does not hide the rest of the table.
    const ProbeResult result = probeFen(c.fen, c.ply);
    EXPECT_TRUE(result.answered) << c.fen;
    EXPECT_EQ(result.score, c.score) << c.fen << " at ply " << c.ply;
  }
}

// A refusal must raise probes by one and leave hits alone, whether the position has too few men,
// too many of a type or no table; an answer must raise both.
TEST(TablebaseProbe, EveryCallCountsAndOnlyAnswersHit) {
  registerDebianTables();
  struct Refusal {
    const char* fen;
    const char* why;
  };
  const Refusal refusals[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "bare kings"},
      {"4k3/8/8/8/8/8/8/NNNNK3 w - - 0 1", "four knights"},
      {"QQQ1k3/QQQ5/QQQ5/8/8/8/8/4K3 w - - 0 1", "nine queens"},
      {"4k3/8/8/8/8/8/8/NNNNKNNN w - - 0 1", "seven knights"},
      {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", "KRRK: no file"},
      {"4k3/8/8/8/8/8/8/RQBNK3 w - - 0 1", "six men"},
  };
  for (const Refusal& r : refusals) {
    // The counters live in the shared tablebases object and keep their values between tests, so
    // they are read afresh before each probe and only the difference is checked.
    const uint64_t probes = tablebases.probes;
    const uint64_t hits = tablebases.hits;
    const ProbeResult result = probeFen(r.fen, 1);
    EXPECT_FALSE(result.answered) << r.why;
    // 123456 lies outside the range of real scores, so a refusal that wrote a score would show up
    // here.
    EXPECT_EQ(result.score, 123456) << r.why;
    EXPECT_EQ(tablebases.probes, probes + 1) << r.why;
    EXPECT_EQ(tablebases.hits, hits) << r.why;
  }
  const uint64_t probes = tablebases.probes;
  const uint64_t hits = tablebases.hits;
  EXPECT_TRUE(probeFen("4k3/8/8/8/8/8/8/3QK3 w - - 0 1", 1).answered);
  EXPECT_TRUE(probeFen("4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", 1).answered);  // a draw is a hit
  // Both probes count as hits, the drawn bishop ending included: a score of 0 is an answer and
  // must not be taken for a refusal.
  EXPECT_EQ(tablebases.probes, probes + 2);
  EXPECT_EQ(tablebases.hits, hits + 2);
}

TEST(TablebaseProbe, CountersAreSixtyFourBits) {
  registerDebianTables();
  // Both counters start at the largest 32-bit value, so a single answered probe has to carry into
  // bit 32. A 32-bit counter would wrap to 0 instead of reaching 0x100000000.
  tablebases.probes = 0xFFFFFFFFull;
  tablebases.hits = 0xFFFFFFFFull;
  EXPECT_TRUE(probeFen("4k3/8/8/8/8/8/8/3QK3 w - - 0 1", 1).answered);
  EXPECT_EQ(tablebases.probes, 0x100000000ull);
  EXPECT_EQ(tablebases.hits, 0x100000000ull);
}

}  // namespace
