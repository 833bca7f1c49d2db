// The perft and divide reports: exact lines, depth bounds, the 64-bit counters.
#include <gtest/gtest.h>

#include <regex>
#include <type_traits>

#include "tests/board/movegen_test_util.h"

using namespace movegen_test;

namespace {

const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

std::string perftReport(const char* fen, int depth, bool divide = false) {
  Position& p = setUp(fen);
  testing::internal::CaptureStdout();
  if (divide) {
    searcher.runDivide(p, depth);
  } else {
    searcher.runPerft(p, depth);
  }
  return testing::internal::GetCapturedStdout();
}

// The report with the time figure replaced by T.
std::string withoutTime(const std::string& report) {
  return std::regex_replace(report, std::regex("Time: [0-9]+\\.[0-9]{6}\\n"), "Time: T\n");
}

}  // namespace

TEST(PerftReport, ExactLinesAndRunningTotals) {
  const std::string report = perftReport(StartFen, 3);
  EXPECT_EQ(withoutTime(report),
            "\n"
            "Results for perft 3\n"
            "Depth Nodes          Total nodes\n"
            "   1  20             20\n"
            "   2  400            420\n"
            "   3  8902           9322\n"
            "telluser Nodes: 8902 - Time: T\n");
  EXPECT_TRUE(std::regex_search(report, std::regex("Time: [0-9]+\\.[0-9]{6}\\n$")));
}

TEST(PerftReport, DepthZeroPrintsTheFirstRowAndCountZero) {
  EXPECT_EQ(withoutTime(perftReport(StartFen, 0)),
            "\nResults for perft 0\nDepth Nodes          Total nodes\n"
            "   1  20             20\n"
            "telluser Nodes: 0 - Time: T\n");
}

TEST(PerftReport, NoLegalMovesPrintsNoRow) {
  // Black is mated.
  EXPECT_EQ(withoutTime(perftReport("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 2)),
            "\nResults for perft 2\nDepth Nodes          Total nodes\n"
            "telluser Nodes: 0 - Time: T\n");
}

TEST(PerftReport, DepthsOutsideTheCountersAreIgnored) {
  for (int depth : {-1, 16, 100}) {
    searcher.perftCounts[3] = 12345;
    EXPECT_EQ(perftReport(StartFen, depth), "") << depth;
    EXPECT_EQ(perftReport(StartFen, depth, true), "") << depth;
    EXPECT_EQ(searcher.perftCounts[3], 12345u);
  }
}

TEST(PerftReport, CountersAreSixtyFourBits) {
  static_assert(std::is_same_v<std::remove_reference_t<decltype(searcher.perftCounts[0])>, uint64_t>,
                "perft counters run in 64 bits");
  static_assert(sizeof(searcher.perftCounts) / sizeof(searcher.perftCounts[0]) == 16, "16 entries");
  SUCCEED();
}

TEST(PerftReport, DivideLineAndSummary) {
  // King a1 and rook h1 against the king a8: root moves in generation order, each "%5s -> %9u"
  // and two blanks on one line, then the summary.
  const std::string report = withoutTime(perftReport("k7/8/8/8/8/8/8/K6R w - - 0 1", 1, true));
  EXPECT_EQ(report.substr(0, 40), " h1h8 ->         1   h1h7 ->         1  ");
  EXPECT_NE(report.find(" a1b1 ->         1  \nResults for divide 1\nDepth Nodes          Total nodes\n"
                        "   1  16             16\ntelluser Nodes: 16 - Time: T\n"),
            std::string::npos)
      << report;
}

TEST(PerftReport, DivideSplitsTheCountAndShowsIllegalRootMovesAsZero) {
  // The bishop e2 is pinned by the rook e8: its root moves are generated, illegal, shown as 0.
  const std::string report = withoutTime(perftReport("4r2k/8/8/8/8/8/4B3/4K3 w - - 0 1", 2, true));
  EXPECT_NE(report.find(" e2d3 ->         0  "), std::string::npos) << report;
  EXPECT_NE(report.find(" e1d1 ->        "), std::string::npos);
  // The per-move numbers add up to the depth-2 count.
  std::smatch m;
  std::regex entry(" *([a-h][1-8][a-h][1-8][qrbn]?) -> +([0-9]+)  ");
  uint64_t sum = 0;
  auto it = report.cbegin();
  while (std::regex_search(it, report.cend(), m, entry)) {
    sum += std::stoull(m[2]);
    it = m.suffix().first;
  }
  Position& p = setUp("4r2k/8/8/8/8/8/4B3/4K3 w - - 0 1");
  EXPECT_EQ(sum, perftOf(p, 2));
  EXPECT_NE(report.find("telluser Nodes: " + std::to_string(sum) + " - Time: T\n"), std::string::npos);
}

TEST(PerftReport, CopiesTheGivenPositionIntoTheSearchersPosition) {
  initOnce();
  static Position other;
  other.setFromFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  position.setFromFen(StartFen);
  testing::internal::CaptureStdout();
  searcher.runPerft(other, 2);
  const std::string report = testing::internal::GetCapturedStdout();
  EXPECT_NE(report.find("telluser Nodes: 2039 "), std::string::npos);
  EXPECT_EQ(placementOf(position), "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R");
}
