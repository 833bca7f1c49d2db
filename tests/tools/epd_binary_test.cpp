// The EPD runner through the brenvo program, its dialogue typed through a pipe as a person types
// it at the console: a public suite run whole, and commands typed while a run is going on.
// libstdc++'s <regex> sets off a false maybe-uninitialized warning in the sanitizer build.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kHyphens(80, '-');

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

class EpdBinary : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(engine.start(BRENVO_BINARY, dir.path())); }

  // The suite fixture, or lineCount of its lines from the first-th on, copied under name.
  void copySuite(const std::string& fixture, const std::string& name, size_t lineCount = 0,
                 size_t first = 0) {
    std::string text = readWholeFile(std::string(BRENVO_SOURCE_DIR) + "/tests/data/epd/" + fixture);
    ASSERT_FALSE(text.empty());
    if (lineCount > 0) {
      const std::vector<std::string> lines = linesOf(text);
      ASSERT_GE(lines.size(), first + lineCount);
      std::string kept;
      for (size_t i = first; i < first + lineCount; ++i) kept += lines[i] + "\n";
      text = kept;
    }
    ASSERT_TRUE(writeWholeFile(dir.file(name), text));
    suiteLines = linesOf(text);
  }

  // Reads output lines until one begins with prefix; everything read goes into seen.
  bool readUntil(const std::string& prefix, int timeoutMs) {
    std::string line;
    while (engine.readLine(line, timeoutMs)) {
      seen.push_back(line);
      if (line.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
  }

  int countSeen(const std::string& prefix) const {
    int count = 0;
    for (const std::string& line : seen)
      if (line.compare(0, prefix.size(), prefix) == 0) ++count;
    return count;
  }

  TempDir dir;
  ChildProcess engine;
  std::vector<std::string> suiteLines;
  std::vector<std::string> seen;
};

// The move line of a results file.
const std::regex kMoveLine(
    "Brenvo's move: ([^ ]+) Eval: -?[0-9]+ Depth: [0-9]+ Time: [0-9]+\\.[0-9][0-9] Nodes: [0-9]+");

#ifndef BRENVO_SANITIZED
// About half a minute: run in the plain builds only (the sanitizer build runs the runner on
// the small suites in process).
TEST_F(EpdBinary, BratkoKopecAtOneSecondPerPosition) {
  copySuite("bratko-kopec.epd", "bk.epd");
  ASSERT_EQ(suiteLines.size(), 24u);
  ASSERT_TRUE(engine.send("epdtest\nbk.epd\n1\n"));
  ASSERT_TRUE(readUntil("Total time                 -> ", 120000));
  EXPECT_EQ(countSeen("Partial results: "), 24);
  ASSERT_TRUE(engine.send("quit\n"));
  EXPECT_EQ(engine.waitExit(10000), 0);

  const std::vector<std::string> results = linesOf(readWholeFile(dir.file("bk-results.txt")));
  ASSERT_EQ(results.size(), 4u + 24u * 5u + 9u);
  EXPECT_EQ(results[1], "EPD Test-Suite: bk.epd");
  EXPECT_EQ(results[2], "Seconds per position: 1");
  EXPECT_EQ(results[3], kHyphens);
  int found = 0;
  std::vector<std::string> unsolved;
  for (size_t i = 0; i < 24; ++i) {
    const size_t at = 4 + 5 * i;
    SCOPED_TRACE(suiteLines[i]);
    EXPECT_EQ(results[at], suiteLines[i]);
    EXPECT_TRUE(std::regex_match(results[at + 1], kMoveLine)) << results[at + 1];
    EXPECT_EQ(results[at + 2], "");
    if (results[at + 3] == "Result: FOUND") {
      ++found;
    } else {
      EXPECT_EQ(results[at + 3], "Result: NOT FOUND");
      unsolved.push_back(suiteLines[i]);
    }
    EXPECT_EQ(results[at + 4], kHyphens);
  }
  const size_t end = 4 + 24 * 5;
  char percent[64];
  EXPECT_EQ(results[end], "");
  EXPECT_EQ(results[end + 1], "POSITIONS:      24");
  snprintf(percent, sizeof percent, "FOUND:          %d (%.2f%%)", found, found / 24.0f * 100.0f);
  EXPECT_EQ(results[end + 2], percent);
  snprintf(percent, sizeof percent, "NOT FOUND:      %d (%.2f%%)", 24 - found,
           (24 - found) / 24.0f * 100.0f);
  EXPECT_EQ(results[end + 3], percent);
  EXPECT_TRUE(
      std::regex_match(results[end + 4], std::regex("TOTAL TIME:     [0-9]+\\.[0-9][0-9] seg")));
  EXPECT_TRUE(std::regex_match(results[end + 5], std::regex("TOTAL NODES:    [1-9][0-9]*")));
  EXPECT_TRUE(std::regex_match(results[end + 6], std::regex("NPS:            [1-9][0-9]*")));
  EXPECT_EQ(results[end + 7], std::string(80, '='));
  EXPECT_EQ(results[end + 8], "");
  EXPECT_EQ(linesOf(readWholeFile(dir.file("bk-notfound.epd"))), unsolved);

  std::cout << "Bratko-Kopec at 1 s per position: " << found << " of 24 found" << std::endl;
  RecordProperty("found", found);
}
#endif

TEST_F(EpdBinary, QuitDuringARunExitsAndLeavesWholeLines) {
  copySuite("bratko-kopec.epd", "part.epd", 3, 1);
  ASSERT_TRUE(engine.send("epdtest\npart.epd\n1\n"));
  ASSERT_TRUE(readUntil("Partial results: ", 30000));
  ASSERT_TRUE(readUntil("Position N\xC2\xBA 2:", 30000));
  ASSERT_TRUE(engine.send("quit\n"));
  EXPECT_EQ(engine.waitExit(10000), 0);

  const std::string text = readWholeFile(dir.file("part-results.txt"));
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  const std::vector<std::string> results = linesOf(text);
  ASSERT_EQ(results.size(), 4u + 5u + 1u);  // the header, one block and the second line
  EXPECT_EQ(results[4], suiteLines[0]);
  EXPECT_TRUE(std::regex_match(results[5], kMoveLine)) << results[5];
  EXPECT_EQ(results[8], kHyphens);
  EXPECT_EQ(results[9], suiteLines[1]);
  const std::string notFound = readWholeFile(dir.file("part-notfound.epd"));
  EXPECT_TRUE(notFound.empty() || notFound == suiteLines[0] + "\n");
}

TEST_F(EpdBinary, TestsTypedDuringARunAreIgnored) {
  copySuite("bratko-kopec.epd", "two.epd", 2, 1);  // two positions that take their second
  ASSERT_TRUE(engine.send("epdtest\ntwo.epd\n1\n"));
  ASSERT_TRUE(readUntil("Position N\xC2\xBA 1:", 30000));
  // Read by the running search; neither starts a run of its own (which would take the lines
  // after it as its file name and seconds).
  ASSERT_TRUE(engine.send("epdtest\nevaltest\ntwo.epd\n1\n"));
  ASSERT_TRUE(readUntil("Total time                 -> ", 60000));
  ASSERT_TRUE(engine.send("quit\n"));
  EXPECT_EQ(engine.waitExit(10000), 0);
  const std::string rest = engine.readToEnd(2000);
  EXPECT_EQ(countSeen("EPD Filename: "), 1);
  EXPECT_EQ(rest.find("EPD Filename: "), std::string::npos);
  EXPECT_EQ(countSeen("Partial results: "), 2);

  const std::vector<std::string> results = linesOf(readWholeFile(dir.file("two-results.txt")));
  EXPECT_EQ(std::count(results.begin(), results.end(), "EPD Test-Suite: two.epd"), 1);
  EXPECT_EQ(results.size(), 4u + 2u * 5u + 9u);
}

// A suite as it comes from elsewhere: Windows line ends, lines of four and of six fields, blank
// lines, lines the FEN reader refuses and a line too long to read; the dialogue is piped in and
// the input ends right after it. The run still searches every position and writes its totals,
// and the engine then ends as at any end of input.
TEST_F(EpdBinary, AMixedSuiteRunsWholeThroughAnInputThatEnds) {
  enum Kind { Blank, Refused, TooLong, Found, NotFound };
  // What a search prints between the line and its verdict: its time line and thinking lines.
  const std::string kThinking =
      "((?!Position N|Solution |Partial results|Line refused|FEN error)[^\n]*\n)*";
  struct Line {
    std::string text;
    Kind kind;
    std::string san;
  };
  const std::string tooLong =
      "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - bm Ra8#; c0 \"" + std::string(10000, 'y') + "\";";
  const std::vector<Line> lines = {
      {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - bm Ra8#; id \"four fields\";", Found, "Ra8#"},
      {"", Blank, ""},
      {"# a comment", Refused, ""},
      {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1 bm Ra8#; id \"six fields\";", Found, "Ra8#"},
      {"   \t", Blank, ""},
      {"8/8/8/8/8/8/8/8 w - - bm Ke2; id \"no kings\";", Refused, ""},
      {tooLong, TooLong, ""},
      {"4k3/8/8/8/8/8/8/8/4K3 w - - 0 1 bm Ke2; id \"nine ranks\";", Refused, ""},
      {"1r5k/8/8/8/8/8/8/K7 w - - 0 1 bm Ka2; id \"one legal move\";", Found, "Ka2"},
      {"4k3/8/8/8/8/8/8/4R1K1 w - - bm Re2; id \"in check, not to move\";", Refused, ""},
      {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1 am Ra8#; id \"avoid the mate\";", NotFound, "Ra8#"},
      {"", Blank, ""},
      {"6k1/r7/8/8/8/8/5PPP/6K1 b - - bm Ra1#; id \"no line end\";", Found, "Ra1#"},
  };
  std::string suite;
  for (size_t i = 0; i < lines.size(); ++i)
    suite += lines[i].text + (i + 1 < lines.size() ? "\r\n" : "");
  ASSERT_TRUE(writeWholeFile(dir.file("mixed.epd"), suite));

  ASSERT_TRUE(engine.send("epdtest\nmixed.epd\n1\n"));
  engine.closeInput();
  const std::string printed = engine.readToEnd(60000);
  EXPECT_EQ(engine.waitExit(10000), 0);

  // The console: a block for every line that is not blank, numbered in their order; the
  // refused ones with the reader's error lines after the line and no search.
  const auto quoted = [](const std::string& text) {
    return std::regex_replace(text, std::regex("[.^$|()\\[\\]{}*+?\\\\]"), "\\$&");
  };
  std::string expected = "^EPD Filename: Seconds per position: ";
  std::string results = quoted(engineName) +
                        "\nEPD Test-Suite: mixed\\.epd\nSeconds per position: 1\n" + kHyphens +
                        "\n";
  std::string notFound;
  int block = 0;
  int searched = 0;
  int found = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    if (line.kind == Blank) continue;
    expected += "\nPosition N\xC2\xBA " + std::to_string(++block) + ":\n";
    if (line.kind == Refused || line.kind == TooLong) {
      const std::string shown =
          line.kind == Refused
              ? line.text
              : "Line " + std::to_string(i + 1) +
                    " of the file is too long: " + std::to_string(line.text.size()) +
                    " characters, at most 4095 are read";
      expected += quoted(shown) + "\n" + (line.kind == Refused ? "(FEN error: [^\n]+\n)+" : "") +
                  "Line refused: not searched, not counted\n";
      results += quoted(shown) + "\nResult: REFUSED\n" + kHyphens + "\n";
      continue;
    }
    ++searched;
    if (line.kind == Found) ++found;
    expected += quoted(line.text) + "\n" + kThinking +
                (line.kind == Found ? "Solution FOUND\n" : "Solution NOT FOUND\n") +
                "Partial results: " + std::to_string(found) + "/" + std::to_string(searched) + "\n";
    results += quoted(line.text) + "\nBrenvo's move: " + quoted(line.san) +
               " Eval: -?[0-9]+ Depth: [0-9]+ Time: [0-9]+\\.[0-9][0-9] Nodes: [0-9]+\n\n" +
               (line.kind == Found ? "Result: FOUND\n" : "Result: NOT FOUND\n") + kHyphens + "\n";
    if (line.kind == NotFound) notFound += line.text + "\n";
  }
  ASSERT_EQ(searched, 5);
  ASSERT_EQ(found, 4);
  expected +=
      "\nFINAL RESULTS:\n---------------\n\n"
      "Found positions            -> 4 \\(80\\.000000%\\)\n"
      "Not found positions        -> 1 \\(20\\.000000%\\)\n"
      "-----------------------------\n"
      "Total positions            -> 5 \\(100\\.00%\\)\n"
      "Total time                 -> [0-9]+\\.[0-9]+ seg\\.\n\n$";
  EXPECT_TRUE(std::regex_search(printed, std::regex(expected))) << printed;
  results +=
      "\nPOSITIONS:      5\nFOUND:          4 \\(80\\.00%\\)\nNOT FOUND:      1 \\(20\\.00%\\)\n"
      "TOTAL TIME:     [0-9]+\\.[0-9][0-9] seg\nTOTAL NODES:    [1-9][0-9]*\n"
      "NPS:            [0-9]+\n" +
      std::string(80, '=') + "\n\n";
  const std::string written = readWholeFile(dir.file("mixed-results.txt"));
  EXPECT_TRUE(std::regex_match(written, std::regex(results))) << written;
  EXPECT_EQ(readWholeFile(dir.file("mixed-notfound.epd")), notFound);
}

// A command typed before the input ends keeps its meaning: "quit" read by the first search ends
// the program there, the lines written so far whole.
TEST_F(EpdBinary, QuitTypedBeforeTheEndOfInputStillEndsTheRun) {
  copySuite("three-lines.epd", "q.epd");
  ASSERT_TRUE(engine.send("epdtest\nq.epd\n1\nquit\n"));
  engine.closeInput();
  const std::string printed = engine.readToEnd(30000);
  EXPECT_EQ(engine.waitExit(10000), 0);
  EXPECT_EQ(printed.find("FINAL RESULTS:"), std::string::npos) << printed;
  EXPECT_EQ(readWholeFile(dir.file("q-results.txt")),
            engineName + "\nEPD Test-Suite: q.epd\nSeconds per position: 1\n" + kHyphens + "\n" +
                suiteLines[0] + "\n");
}

}  // namespace
