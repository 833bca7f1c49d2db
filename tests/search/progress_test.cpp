// The progress lines of a search under each protocol, with the clock held: nothing before
// iteration 3; under UCI well-formed "info" lines for new best moves, accepted iterations and
// aspiration bounds, "currmove" lines only after 5 seconds (1 when analysing) and a node line
// every 2^20 nodes when analysing; under WinBoard and the console protocol thinking lines only
// with post on, "stat01:" lines when analysing from iteration 7; the statistics block in the log
// after a searched move except under UCI.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "tests/search/search_fixture.h"
#include "tests/support/playout.h"
#include "tests/support/text_words.h"

namespace {

using searchtest::SearchTest;

const char* const middlegame =
    "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8";

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

bool isNumber(const std::string& w) {
  if (w.empty()) return false;
  size_t i = (w[0] == '-') ? 1 : 0;
  if (i == w.size()) return false;
  for (; i < w.size(); ++i) {
    if (w[i] < '0' || w[i] > '9') return false;
  }
  return true;
}

// Checks one UCI "info" line: known keywords with their values, one score with at most one bound
// word, and a variation that plays legally from the root (given as a FEN). Gives the depth field
// (-1 when the line has none).
int checkInfoLine(const std::string& line, const std::string& rootFen) {
  const std::vector<std::string> w = wordsOf(line);
  EXPECT_EQ(w.at(0), "info") << line;
  static const std::set<std::string> numeric = {"depth", "seldepth", "time",   "nodes",
                                                "nps",   "hashfull", "tbhits", "currmovenumber"};
  int depth = -1;
  int scores = 0;
  for (size_t i = 1; i < w.size(); ++i) {
    const std::string& key = w[i];
    if (numeric.count(key)) {
      EXPECT_TRUE(i + 1 < w.size() && isNumber(w[i + 1])) << line;
      if (key == "depth") depth = std::stoi(w[i + 1]);
      ++i;
    } else if (key == "score") {
      ++scores;
      EXPECT_TRUE(i + 2 < w.size()) << line;
      EXPECT_TRUE(w[i + 1] == "cp" || w[i + 1] == "mate") << line;
      EXPECT_TRUE(isNumber(w[i + 2])) << line;
      i += 2;
      if (i + 1 < w.size() && (w[i + 1] == "lowerbound" || w[i + 1] == "upperbound")) {
        EXPECT_NE(w[i - 1], "mate") << "a mate score carries no bound: " << line;
        ++i;
        EXPECT_FALSE(i + 1 < w.size() && (w[i + 1] == "lowerbound" || w[i + 1] == "upperbound"))
            << line;
      }
    } else if (key == "currmove") {
      EXPECT_TRUE(i + 1 < w.size()) << line;
      position.setFromFen(rootFen.c_str());
      EXPECT_NE(parseCoordinateMove(position, w[i + 1].c_str()), 0u) << line;
      ++i;
    } else if (key == "pv") {
      position.setFromFen(rootFen.c_str());
      EXPECT_LT(i + 1, w.size()) << "an empty variation: " << line;
      for (size_t j = i + 1; j < w.size(); ++j) {
        const Move m = parseCoordinateMove(position, w[j].c_str());
        bool legal = false;
        for (Move l : legalMovesOf(position)) legal = legal || l == m;
        if (!legal) {
          ADD_FAILURE() << "illegal variation move " << w[j] << ": " << line;
          break;
        }
        position.makeMove(&m, 0);
      }
      break;
    } else {
      ADD_FAILURE() << "unknown keyword " << key << ": " << line;
    }
  }
  EXPECT_LE(scores, 1) << line;
  return depth;
}

class ProgressTest : public SearchTest {
 protected:
  // Runs think with the clock held at startTime + elapsed; gives back what it printed and
  // logged.
  std::string runHeld(ProtocolKind kind, SearchMode mode, uint32_t depth, uint32_t elapsed,
                      const char* fen = middlegame) {
    useProtocol(kind);
    searcher.mode = mode;
    setFen(fen);
    const std::string before = logText();
    searcher.startTime = 100000;
    {
      ClockHold hold(100000 + elapsed);
      searcher.maxDepth = depth;
      searcher.rootMoveCount = 0;
      Move move = 0;
      searcher.think(move, position);
      result = move;
    }
    // think's own start time stays as the caller set it.
    position.setFromFen(fen);
    return logText().substr(before.size());
  }

  std::vector<std::string> infoLines(const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& l : linesOf(text)) {
      if (l.compare(0, 5, "info ") == 0) out.push_back(l);
    }
    return out;
  }

  Move result = 0;
};

TEST_F(ProgressTest, UciLinesFromTheThirdIterationWellFormed) {
  const std::string text = runHeld(ProtocolKind::UCI, SearchMode::Think, 6, 0);
  const std::vector<std::string> info = infoLines(text);
  ASSERT_FALSE(info.empty()) << text;
  std::set<int> iterationsReported;
  for (const std::string& line : info) {
    const int depth = checkInfoLine(line, middlegame);
    EXPECT_GE(depth, 3) << line;
    EXPECT_EQ(line.find("currmove"), std::string::npos) << "no currmove before 5 seconds";
    iterationsReported.insert(depth);
  }
  EXPECT_EQ(iterationsReported, (std::set<int>{3, 4, 5, 6}));
  EXPECT_EQ(text.find("Nodes:"), std::string::npos) << "no statistics under UCI";
}

TEST_F(ProgressTest, UciCurrentMoveLinesAfterFiveSecondsOrOneWhenAnalysing) {
  const struct {
    SearchMode mode;
    uint32_t elapsed;
    bool expected;
  } cases[] = {
      {SearchMode::Think, 499, false},
      {SearchMode::Think, 500, true},
      {SearchMode::Analyse, 99, false},
      {SearchMode::Analyse, 100, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.elapsed);
    const std::string text = runHeld(ProtocolKind::UCI, c.mode, 4, c.elapsed);
    int firstKind = 0, laterKind = 0;
    for (const std::string& line : infoLines(text)) {
      const std::vector<std::string> w = wordsOf(line);
      if (w[1] == "currmovenumber") {
        ++firstKind;
        EXPECT_EQ(w[2], "1") << line;
        const int depth = checkInfoLine(line, middlegame);
        EXPECT_GE(depth, 3) << line;
      } else if (w[1] == "currmove") {
        ++laterKind;
        EXPECT_EQ(w[3], "currmovenumber");
        EXPECT_NE(w[4], "1") << line;
        EXPECT_EQ(line.find(" nps "), std::string::npos) << line;
        checkInfoLine(line, middlegame);
      }
    }
    if (c.expected) {
      EXPECT_EQ(firstKind, 2) << "one for each of iterations 3 and 4: " << text;
      EXPECT_GT(laterKind, 0) << text;
    } else {
      EXPECT_EQ(firstKind + laterKind, 0) << text;
    }
  }
}

TEST_F(ProgressTest, UciAspirationBoundsAreReported) {
  const int16_t savedWindow = settings.aspirationWindow;
  settings.aspirationWindow = 1;  // every iteration fails one way or the other
  const std::string text = runHeld(ProtocolKind::UCI, SearchMode::Think, 6, 0);
  settings.aspirationWindow = savedWindow;
  int bounds = 0;
  for (const std::string& line : infoLines(text)) {
    checkInfoLine(line, middlegame);
    if (line.find("lowerbound") != std::string::npos ||
        line.find("upperbound") != std::string::npos) {
      ++bounds;
      // A bound line shows the root's best move alone.
      const std::vector<std::string> w = wordsOf(line);
      EXPECT_EQ(w[w.size() - 2], "pv") << line;
    }
  }
  EXPECT_GT(bounds, 0) << text;
  EXPECT_GT(searchStats.aspirationResearches, 0u);
}

TEST_F(ProgressTest, UciNodeLineAtEveryMultipleOf2To20NodesWhenAnalysing) {
  // A search node entered with the count at a multiple of 2^20 prints the node line, in
  // Analyse mode only and from iteration 3.
  const struct {
    SearchMode mode;
    uint32_t iteration;
    uint64_t nodesBefore;
    bool expected;
  } cases[] = {
      {SearchMode::Analyse, 3, (1u << 20) - 1, true},
      {SearchMode::Analyse, 3, 3 * (1u << 20) - 1, true},
      {SearchMode::Analyse, 3, 1u << 20, false},
      {SearchMode::Analyse, 2, (1u << 20) - 1, false},
      {SearchMode::Think, 3, (1u << 20) - 1, false},
  };
  useProtocol(ProtocolKind::UCI);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nodesBefore);
    setFen(middlegame);
    searcher.mode = c.mode;
    searcher.iteration = c.iteration;
    searcher.stop = 0;
    searchStats.clear();
    searchStats.nodes = c.nodesBefore;
    searchStats.nextPoll = c.nodesBefore + 100000;
    position.inCheckAtPly[2] = 0;
    const std::string before = logText();
    searcher.search(-32767, 32767, 16, 2, true, false);
    const std::string text = logText().substr(before.size());
    int nodeLines = 0;
    for (const std::string& line : infoLines(text)) {
      const std::vector<std::string> w = wordsOf(line);
      if (w[1] != "nodes") continue;
      ++nodeLines;
      EXPECT_EQ(std::stoull(w[2]) % (1u << 20), 0u) << line;
      checkInfoLine(line, middlegame);
    }
    EXPECT_EQ(nodeLines, c.expected ? 1 : 0) << text;
  }
}

TEST_F(ProgressTest, ThinkingLinesOnlyWithPostAndStatusLinesWhenAnalysing) {
  for (ProtocolKind kind : {ProtocolKind::WB, ProtocolKind::Extra}) {
    SCOPED_TRACE(static_cast<int>(kind));
    // post off: nothing but the statistics block.
    searcher.post = 0;
    std::string text = runHeld(kind, SearchMode::Think, 5, 0);
    for (const std::string& line : linesOf(text)) {
      EXPECT_EQ(line.compare(0, 3, "## "), 0) << "only notes with post off: " << line;
    }
    EXPECT_NE(text.find("## Nodes: "), std::string::npos) << "the statistics block";

    // post on: thinking lines from iteration 3.
    searcher.post = 1;
    text = runHeld(kind, SearchMode::Think, 5, 0);
    std::set<int> iterations;
    for (const std::string& line : linesOf(text)) {
      if (line.compare(0, 3, "## ") == 0) continue;
      const int iteration = std::stoi(line.substr(0, 2));
      EXPECT_GE(iteration, 3) << line;
      if (line[2] == '.') iterations.insert(iteration);
    }
    EXPECT_EQ(iterations, (std::set<int>{3, 4, 5})) << text;
    EXPECT_EQ(text.find("stat01:"), std::string::npos);

    // Analysing: "stat01:" before each root move from iteration 7.
    text = runHeld(kind, SearchMode::Analyse, 7, 0);
    int status = 0;
    for (const std::string& line : linesOf(text)) {
      if (line.compare(0, 7, "stat01:") != 0) continue;
      ++status;
      const std::vector<std::string> w = wordsOf(line);
      ASSERT_EQ(w.size(), 7u) << line;
      EXPECT_EQ(w[3], "7") << line;
    }
    EXPECT_GT(status, 0) << text;
    searcher.post = 0;
  }
}

TEST_F(ProgressTest, NoStatisticsWithoutASearch) {
  for (ProtocolKind kind : {ProtocolKind::WB, ProtocolKind::Extra}) {
    SCOPED_TRACE(static_cast<int>(kind));
    // An only move, and no legal move at all.
    for (const char* fen : {"7k/8/8/8/8/8/6q1/7K w - - 0 1", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"}) {
      const std::string text = runHeld(kind, SearchMode::Think, 40, 0, fen);
      EXPECT_EQ(text.find("Nodes:"), std::string::npos) << text;
      EXPECT_EQ(text.find("(Think)"), std::string::npos) << text;
    }
  }
}

}  // namespace
