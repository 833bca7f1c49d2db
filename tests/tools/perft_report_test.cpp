// The perft and divide reports: exact lines and depth bounds.
#include <gtest/gtest.h>

#include <cctype>

#include "tests/support/movegen_helpers.h"

using namespace movegen_test;

namespace {

const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

std::string perftReport(const char* fen, int depth, bool divide = false) {
  Position& p = positionFromFen(fen);
  return capturedStdout([&] {
    if (divide) {
      searcher.runDivide(p, depth);
    } else {
      searcher.runPerft(p, depth);
    }
  });
}

// The report with the time figure ("Time: " digits "." six digits, then the line end) replaced
// by T; a figure of another shape is left as it is, so the comparison fails.
std::string withoutTime(const std::string& report) {
  const std::string mark = "Time: ";
  std::string out = report;
  size_t at = 0;
  while ((at = out.find(mark, at)) != std::string::npos) {
    size_t i = at + mark.size();
    size_t digits = 0;
    while (i < out.size() && std::isdigit((unsigned char)out[i])) ++i, ++digits;
    size_t fraction = 0;
    if (digits > 0 && i < out.size() && out[i] == '.') {
      ++i;
      while (i < out.size() && std::isdigit((unsigned char)out[i])) ++i, ++fraction;
    }
    if (digits > 0 && fraction == 6 && i < out.size() && out[i] == '\n') {
      out.replace(at + mark.size(), i - at - mark.size(), "T");
    }
    at += mark.size();
  }
  return out;
}

// The numbers of the divide entries "%5s -> %9u  " of the report, added up.
uint64_t sumOfDivideEntries(const std::string& report) {
  uint64_t sum = 0;
  size_t at = 0;
  while ((at = report.find(" -> ", at)) != std::string::npos) {
    at += 4;
    while (at < report.size() && report[at] == ' ') ++at;
    uint64_t value = 0;
    while (at < report.size() && std::isdigit((unsigned char)report[at])) value = value * 10 + (report[at++] - '0');
    sum += value;
  }
  return sum;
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
  EXPECT_EQ(report.back(), '\n');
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
  const uint64_t sum = sumOfDivideEntries(report);
  Position& p = positionFromFen("4r2k/8/8/8/8/8/4B3/4K3 w - - 0 1");
  EXPECT_EQ(sum, perftOf(p, 2));
  EXPECT_NE(report.find("telluser Nodes: " + std::to_string(sum) + " - Time: T\n"), std::string::npos);
}

TEST(PerftReport, CopiesTheGivenPositionIntoTheSearchersPosition) {
  initBoardOnce();
  static Position other;
  other.setFromFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  position.setFromFen(StartFen);
  const std::string report = capturedStdout([&] { searcher.runPerft(other, 2); });
  EXPECT_NE(report.find("telluser Nodes: 2039 "), std::string::npos);
  EXPECT_EQ(placementOf(position), "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R");
}
