// The evaluation test through the console command "evaltest": pairs of FEN lines, each pair
// evaluated and judged GOOD (equal scores) or WRONG.
// libstdc++'s <regex> sets off a false maybe-uninitialized warning in the sanitizer build.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "eval/evaluate.h"
#include "search/searcher.h"
#include "tests/tools/epd_fixture.h"

namespace {

// The tests write a file of FEN lines, answer the prompt of "evaltest" with its name and compare
// the whole printed text with a report built here. The expected scores are not constants: scoreOf
// asks evaluate for them, and pairReport puts them into the wording of the command. New evaluation
// weights therefore leave most expectations intact. Scoring goes through the global position, so
// each call to scoreOf replaces the board that was set up before.
class EvalTest : public ConsoleToolTest {
 protected:
  // The score the evaluation gives a FEN line for the side to move, with the full window.
  static long scoreOf(const std::string& fen) {
    position.setFromFen(fen.c_str());
    return evaluate(position, -32767, 32767);
  }
  // What the test prints for one pair.
  static std::string pairReport(const std::string& a, const std::string& b) {
    const long first = scoreOf(a);
    const long second = scoreOf(b);
    return a + "\n" + b + "\nEval1: " + std::to_string(first) +
           " - Eval2: " + std::to_string(second) + " - " + (first == second ? "GOOD" : "WRONG") +
           "\n";
  }
  static std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Only text closed by a newline counts as a line: "a\nb" gives just "a", while an empty line
    // in between is kept as an empty string.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(text.substr(start, end - start));
    return lines;
  }
  std::vector<std::string> fixtureLines(const std::string& name) {
    return linesOf(readWholeFile(std::string(BRENVO_SOURCE_DIR) + "/tests/data/evaltest/" + name));
  }
};

// The prompt has no newline and the typed name is not in the expected output, so the report starts
// on the prompt's own line.
const char* const kPrompt = "EPD Filename: ";

TEST_F(EvalTest, PairsAreJudgedByTheirScores) {
  struct Case {
    const char* fixture;
    const char* verdict;
  };
  for (const Case& c : {Case{"identical-pair.fen", "GOOD"}, Case{"different-pair.fen", "WRONG"}}) {
    SCOPED_TRACE(c.fixture);
    copyFixture(std::string("evaltest/") + c.fixture, "pairs.fen");
    const std::vector<std::string> lines = fixtureLines(c.fixture);
    ASSERT_EQ(lines.size(), 2u);
    const std::string expected = kPrompt + pairReport(lines[0], lines[1]) + "\n";
    // The verdict is checked in the expected text first. If the evaluation came to score the
    // different pair equally, the report would read GOOD on both sides and the comparison below
    // would no longer cover WRONG.
    EXPECT_NE(expected.find(std::string(" - ") + c.verdict + "\n"), std::string::npos);
    EXPECT_EQ(runCommand("evaltest\n", "pairs.fen\n"), expected);
    // pairReport left the second line of the pair on the board, so the command has to bring the
    // start position back itself.
    EXPECT_TRUE(atStartPosition());
  }
}

TEST_F(EvalTest, ALastLineWithoutPartnerIsNotEvaluated) {
  copyFixture("evaltest/three-lines.fen", "three.fen");
  const std::vector<std::string> lines = fixtureLines("three-lines.fen");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(runCommand("evaltest\n", "three.fen\n"),
            kPrompt + pairReport(lines[0], lines[1]) + "\n");
}

TEST_F(EvalTest, AnEmptyFilePrintsOnlyTheFinalEmptyLine) {
  copyFixture("evaltest/empty.fen", "empty.fen");
  EXPECT_EQ(runCommand("evaltest\n", "empty.fen\n"), std::string(kPrompt) + "\n");
}

TEST_F(EvalTest, ALineThatIsNoFenIsEvaluatedAsTheStartPosition) {
  copyFixture("evaltest/no-fen.fen", "nofen.fen");
  const std::vector<std::string> lines = fixtureLines("no-fen.fen");
  const long start = scoreOf("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  const long second = scoreOf(lines[1]);
  // The reader's errors for the first line come before the text of either line, and the faulty
  // line is still echoed unchanged.
  EXPECT_EQ(runCommand("evaltest\n", "nofen.fen\n"),
            std::string(kPrompt) +
                "FEN error: There is a wrong character in the placement: t\n"
                "FEN error: There isn't white king\n"
                "FEN error: There isn't black king\n" +
                lines[0] + "\n" + lines[1] + "\nEval1: " + std::to_string(start) + " - Eval2: " +
                std::to_string(second) + " - " + (start == second ? "GOOD" : "WRONG") + "\n\n");
}

TEST_F(EvalTest, LongLinesAreReadWholeAndKeepThePairsInStep) {
  // A FEN followed by a tail of 2500 characters in all (a line the reader must not split),
  // paired with the same FEN: GOOD, and the next pair still pairs the right lines.
  const std::string fen = "4k3/8/8/8/8/8/8/4K2R w K - 0 1";
  std::string longLine = fen + " c0 \"";
  // The 30 characters of the FEN and the 5 that open the comment make 35, so 2464 fillers and the
  // closing quote give 2500.
  longLine += std::string(2500 - longLine.size() - 1, 'x') + "\"";
  ASSERT_EQ(longLine.size(), 2500u);
  const std::string other = "8/5k2/8/3P4/8/8/2K5/8 w - - 0 1";
  ASSERT_TRUE(writeWholeFile(dir.file("long.fen"),
                             longLine + "\n" + fen + "\n" + other + "\n" + other + "\n"));
  const std::string printed = runCommand("evaltest\n", "long.fen\n");
  const long score = scoreOf(fen);
  EXPECT_EQ(printed, std::string(kPrompt) + longLine + "\n" + fen + "\nEval1: " +
                         std::to_string(score) + " - Eval2: " + std::to_string(score) +
                         " - GOOD\n" + pairReport(other, other) + "\n");
}

TEST_F(EvalTest, WindowsLineEndsGiveTheSameReport) {
  const std::string text =
      readWholeFile(std::string(BRENVO_SOURCE_DIR) + "/tests/data/evaltest/different-pair.fen");
  std::string crlf;
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  ASSERT_TRUE(writeWholeFile(dir.file("lf.fen"), text));
  ASSERT_TRUE(writeWholeFile(dir.file("crlf.fen"), crlf));
  const std::string lf = runCommand("evaltest\n", "lf.fen\n");
  const std::string windows = runCommand("evaltest\n", "crlf.fen\n");
  EXPECT_EQ(windows, lf);
  // Equal reports alone would not show this, as both could hold a carriage return.
  EXPECT_EQ(windows.find('\r'), std::string::npos);
}

TEST_F(EvalTest, TheCacheIsKeptBetweenThePositionsOfAPair) {
  copyFixture("evaltest/identical-pair.fen", "same.fen");
  // The counter is cumulative, so only its growth counts. The first line may hit too if its score
  // is already cached, hence a lower bound.
  const uint32_t hitsBefore = searchStats.evalCacheHits;
  runCommand("evaltest\n", "same.fen\n");
  EXPECT_GE(searchStats.evalCacheHits, hitsBefore + 1);  // the second line came from the cache
}

TEST_F(EvalTest, NamesThatCannotBeOpenedOrRead) {
  // On Linux a directory can be opened for reading and fails only at the read, so this name covers
  // the second kind of failure.
  ASSERT_EQ(mkdir(dir.file("folder.fen").c_str(), 0755), 0);
  // The last name would come out changed if it were used as a printf format.
  for (const std::string name : {"missing.fen", "folder.fen", "with blank .fen", "100%s%n.fen"}) {
    SCOPED_TRACE(name);
    // Without another position set up first, the check below could pass on a board left over from
    // the previous name.
    position.setFromFen("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
    EXPECT_EQ(runCommand("evaltest\n", name + "\n"),
              std::string(kPrompt) + "I couldn't open the file " + name + "!\n");
    EXPECT_TRUE(atStartPosition());  // the command still starts a new game
  }
}

TEST_F(EvalTest, TheTypedNameGoesIntoTheLogAsTyped) {
  openLog();
  // "% e" is a valid printf conversion, so this name also shows whether the log takes it as plain
  // text.
  copyFixture("evaltest/empty.fen", "50% empty.fen");
  runCommand("evaltest\n", "50% empty.fen\n");
  const std::string log = logText();
  EXPECT_NE(log.find("## Extra Received: evaltest\n\nEPD Filename: 50% empty.fen\n\n"),
            std::string::npos)
      << log;
}

}  // namespace
