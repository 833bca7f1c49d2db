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

}  // namespace
