// The EPD runner's runs in process, with the engine's real search at one second per position:
// the report files and the console text of small suites, their edges and repeated runs.
// libstdc++'s <regex> sets off a false maybe-uninitialized warning in the sanitizer build.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "search/searcher.h"
#include "tests/tools/epd_fixture.h"

namespace {

// Separators are part of the expected bytes: hyphens close the header and each position's block,
// equals signs close the final block.
const std::string kHyphens(80, '-');
const std::string kEquals(80, '=');

// Keeps only text ended by a line feed: "a\nb" gives just "a", and empty text gives no lines. The
// size checks after each call therefore also prove that the fixture's last line is terminated.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

std::string fixtureText(const std::string& name) {
  return readWholeFile(std::string(BRENVO_SOURCE_DIR) + "/tests/data/epd/" + name);
}

// The suite's name appears here as it was typed at the prompt, so two runs of the same positions
// under different names differ in this text.
std::string header(const std::string& name, int seconds) {
  return engineName + "\nEPD Test-Suite: " + name +
         "\nSeconds per position: " + std::to_string(seconds) + "\n" + kHyphens + "\n";
}

// One position's block of the results file, the measured figures as "#"; the notes on operands
// that name no move come before the verdict, each a line.
std::string block(const std::string& line, const std::string& san, bool found,
                  const std::string& notes = "") {
  return line + "\nBrenvo's move: " + san + " Eval: # Depth: # Time: # Nodes: #\n\n" + notes +
         (found ? "Result: FOUND\n" : "Result: NOT FOUND\n") + kHyphens + "\n";
}

// The block of a line that holds no position.
std::string refusedBlock(const std::string& shown) {
  return shown + "\nResult: REFUSED\n" + kHyphens + "\n";
}

// The shares come in as finished text, such as "1 (33.33%)", so the runner's rounding to two
// decimals is compared with a literal and not with a second calculation.
std::string finalBlock(int read, const std::string& found, const std::string& notFound) {
  return "\nPOSITIONS:      " + std::to_string(read) + "\nFOUND:          " + found +
         "\nNOT FOUND:      " + notFound +
         "\nTOTAL TIME:     # seg\nTOTAL NODES:    #\nNPS:            #\n" + kEquals + "\n\n";
}

class EpdRun : public ConsoleToolTest {};

TEST_F(EpdRun, ThreeLineSuiteReportsByteForByte) {
  copyFixture("epd/three-lines.epd", "three.epd");
  const std::vector<std::string> lines = linesOf(fixtureText("three-lines.epd"));
  ASSERT_EQ(lines.size(), 3u);

  // The first text is the console command, the second answers its two prompts: the file name, then
  // the seconds per position.
  const std::string printed = runCommand("epdtest\n", "three.epd\n1\n");
  const std::string oneRun = header("three.epd", 1) + block(lines[0], "Ra8#", true) +
                             block(lines[1], "Ra1#", false) + block(lines[2], "Ra8#", false) +
                             finalBlock(3, "1 (33.33%)", "2 (66.67%)");
  const std::string results = readWholeFile(dir.file("three-results.txt"));
  // Masking removes the figures that change from run to run. Their shape is checked separately
  // below on the unmasked text.
  EXPECT_EQ(withoutFigures(results), oneRun);
  EXPECT_EQ(readWholeFile(dir.file("three-notfound.epd")), lines[1] + "\n" + lines[2] + "\n");
  // A mate in one is a score of 32765, shown over 100; its search ends once the mate is shorter
  // than the iteration.
  EXPECT_TRUE(std::regex_search(
      results, std::regex("Brenvo's move: Ra8# Eval: 327 Depth: [0-9]+ Time: [0-9]+\\.[0-9][0-9] "
                          "Nodes: [0-9]+\n")));
  EXPECT_TRUE(std::regex_search(results, std::regex("\nTOTAL TIME:     [0-9]+\\.[0-9][0-9] seg\n"
                                                    "TOTAL NODES:    [1-9][0-9]*\n"
                                                    "NPS:            [0-9]+\n")));

  // The console, piece by piece in its order.
  std::vector<std::string> expected = {"EPD Filename: Seconds per position: ",
                                       "\nPosition N\xC2\xBA 1:\n" + lines[0] + "\n",
                                       "Solution FOUND\nPartial results: 1/1\n",
                                       "\nPosition N\xC2\xBA 2:\n" + lines[1] + "\n",
                                       "Solution NOT FOUND\nPartial results: 1/2\n",
                                       "\nPosition N\xC2\xBA 3:\n" + lines[2] + "\n",
                                       "Solution NOT FOUND\nPartial results: 1/3\n",
                                       "\nFINAL RESULTS:\n---------------\n\n"
                                       "Found positions            -> 1 (33.333336%)\n"
                                       "Not found positions        -> 2 (66.666672%)\n"
                                       "-----------------------------\n"
                                       "Total positions            -> 3 (100.00%)\n"
                                       "Total time                 -> ",
                                       " seg.\n\n"};
  // End of the last piece matched. Each search starts here, so a piece found too early in the
  // output does not count, while text between the pieces, such as the search's own output, is
  // allowed.
  size_t at = 0;
  for (const std::string& piece : expected) {
    const size_t found = printed.find(piece, at);
    ASSERT_NE(found, std::string::npos) << "missing, in order: " << piece << "\n--- in:\n"
                                        << printed;
    at = found + piece.size();
  }
  // Nothing may follow the last piece: its end has to be the end of the console text.
  EXPECT_EQ(at, printed.size());
  EXPECT_TRUE(atStartPosition());

  // A second run appends a second header, its blocks and final block, and two more lines.
  runCommand("epdtest\n", "three.epd\n1\n");
  // Both reports are opened for appending, so counts and shares start afresh in the second block
  // while the first stays as it was.
  EXPECT_EQ(withoutFigures(readWholeFile(dir.file("three-results.txt"))), oneRun + oneRun);
  EXPECT_EQ(readWholeFile(dir.file("three-notfound.epd")),
            lines[1] + "\n" + lines[2] + "\n" + lines[1] + "\n" + lines[2] + "\n");
}

TEST_F(EpdRun, EdgesOfASuite) {
  copyFixture("epd/edges.epd", "edges.epd");
  const std::vector<std::string> lines = linesOf(fixtureText("edges.epd"));
  ASSERT_EQ(lines.size(), 6u);
  ASSERT_EQ(lines[4], "");
  const std::string printed = runCommand("epdtest\n", "edges.epd\n1\n");
  const std::string results = readWholeFile(dir.file("edges-results.txt"));
  // The empty line is passed over; the line that is no FEN gets a block of its own, but no
  // search and no place in the counts or among the lines not found.
  EXPECT_EQ(withoutFigures(results),
            header("edges.epd", 1) + block(lines[0], "Ra8#", true) + block(lines[1], "Ka2", true) +
                block(lines[2], "xxxx", false, "Operand Kh7 of bm names no legal move\n") +
                block(lines[3], "xxxx", true, "Operand Kh7 of am names no legal move\n") +
                refusedBlock(lines[5]) + finalBlock(4, "3 (75.00%)", "1 (25.00%)"));
  // The only legal move is answered without a search: no nodes, and the score and depth the
  // mate search before it left.
  const std::regex mateLine("Brenvo's move: Ra8# Eval: (-?[0-9]+) Depth: ([0-9]+) ");
  std::smatch mate;
  ASSERT_TRUE(std::regex_search(results, mate, mateLine));
  EXPECT_TRUE(std::regex_search(
      results, std::regex("Brenvo's move: Ka2 Eval: " + mate[1].str() + " Depth: " + mate[2].str() +
                          " Time: [0-9]+\\.[0-9][0-9] Nodes: 0\n")))
      << results;
  // The reader's error lines come inside the refused line's block, after the line.
  EXPECT_TRUE(std::regex_search(printed, std::regex("Partial results: 3/4\n"
                                                    "\nPosition N\xC2\xBA 5:\n"
                                                    "this is no fen; bm Ke2;\n"
                                                    "(FEN error: [^\n]+\n)+"
                                                    "Line refused: not searched, not counted\n"
                                                    "\nFINAL RESULTS:\n")))
      << printed;
  EXPECT_NE(printed.find("Total positions            -> 4 (100.00%)\n"), std::string::npos);
  EXPECT_EQ(printed.find("Position N\xC2\xBA 6:"), std::string::npos);
  EXPECT_EQ(readWholeFile(dir.file("edges-notfound.epd")), lines[2] + "\n");
  EXPECT_TRUE(atStartPosition());
}

TEST_F(EpdRun, ALineLongerThan4095CharactersIsRefusedAndTheRunGoesOn) {
  const std::string fen = "1r5k/8/8/8/8/8/8/K7 w - - bm Ka2; c0 \"";
  std::string longest = fen + std::string(4095 - fen.size() - 2, 'x') + "\";";
  ASSERT_EQ(longest.size(), 4095u);
  std::string tooLong = fen + std::string(4096 - fen.size() - 2, 'y') + "\";";
  const std::string after = "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - bm Ra8#;";
  ASSERT_TRUE(writeWholeFile(dir.file("long.epd"), longest + "\n" + tooLong + "\n" + after + "\n"));
  const std::string printed = runCommand("epdtest\n", "long.epd\n1\n");
  const std::string note = "Line 2 of the file is too long: 4096 characters, at most 4095 are read";
  EXPECT_EQ(withoutFigures(readWholeFile(dir.file("long-results.txt"))),
            header("long.epd", 1) + block(longest, "Ka2", true) + refusedBlock(note) +
                block(after, "Ra8#", true) + finalBlock(2, "2 (100.00%)", "0 (0.00%)"));
  EXPECT_NE(printed.find("\nPosition N\xC2\xBA 2:\n" + note +
                         "\nLine refused: not searched, not counted\n\nPosition N\xC2\xBA 3:\n" +
                         after + "\n"),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find("Partial results: 2/2\n"), std::string::npos);
  EXPECT_NE(printed.find("Total positions            -> 2 (100.00%)\n"), std::string::npos);
  EXPECT_EQ(printed.find("yyyy"), std::string::npos);
  EXPECT_EQ(readWholeFile(dir.file("long-notfound.epd")), "");
}

// A report that cannot be written (a full disk) is named at the end of the run; the other one
// is still written whole.
TEST_F(EpdRun, ReportsThatCannotBeWrittenAreNamed) {
  const std::vector<std::string> lines = linesOf(fixtureText("three-lines.epd"));
  const std::string oneRun = header("s.epd", 1) + block(lines[0], "Ra8#", true) +
                             block(lines[1], "Ra1#", false) + block(lines[2], "Ra8#", false) +
                             finalBlock(3, "1 (33.33%)", "2 (66.67%)");
  const std::string resultsLost =
      "I couldn't write file s-results.txt: its report is incomplete!\n";
  const std::string notFoundLost =
      "I couldn't write file s-notfound.epd: its report is incomplete!\n";
  copyFixture("epd/three-lines.epd", "s.epd");
  struct Case {
    bool resultsFull;
    bool notFoundFull;
  };
  for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(std::to_string(c.resultsFull) + std::to_string(c.notFoundFull));
    unlink(dir.file("s-results.txt").c_str());
    unlink(dir.file("s-notfound.epd").c_str());
    ASSERT_TRUE(!c.resultsFull || symlink("/dev/full", dir.file("s-results.txt").c_str()) == 0);
    ASSERT_TRUE(!c.notFoundFull || symlink("/dev/full", dir.file("s-notfound.epd").c_str()) == 0);
    const std::string printed = runCommand("epdtest\n", "s.epd\n1\n");
    const size_t end = printed.find(" seg.\n\n");
    ASSERT_NE(end, std::string::npos) << printed;
    EXPECT_EQ(printed.substr(end + 7),
              (c.resultsFull ? resultsLost : "") + (c.notFoundFull ? notFoundLost : ""));
    // The report that could be written is whole (the other one reads as endless zeros).
    const auto contents = [this](bool full, const std::string& name) {
      return full ? std::string("(full)") : readWholeFile(dir.file(name));
    };
    EXPECT_EQ(withoutFigures(contents(c.resultsFull, "s-results.txt")),
              c.resultsFull ? "(full)" : oneRun);
    EXPECT_EQ(contents(c.notFoundFull, "s-notfound.epd"),
              c.notFoundFull ? "(full)" : lines[1] + "\n" + lines[2] + "\n");
  }
}

TEST_F(EpdRun, WindowsLineEndsGiveTheSameReports) {
  const std::string text = fixtureText("three-lines.epd");
  std::string crlf;
  for (char c : text) {
    // Puts a carriage return before each line feed, so the two files differ in nothing but their
    // line ends.
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  ASSERT_TRUE(writeWholeFile(dir.file("unix.epd"), text));
  ASSERT_TRUE(writeWholeFile(dir.file("dos.epd"), crlf));
  const std::string unixConsole = runCommand("epdtest\n", "unix.epd\n1\n");
  const std::string dosConsole = runCommand("epdtest\n", "dos.epd\n1\n");
  const std::string unixResults = readWholeFile(dir.file("unix-results.txt"));
  const std::string dosResults = readWholeFile(dir.file("dos-results.txt"));
  // The suite's name in the header is the one expected difference, so it is replaced before
  // comparing. The dot is escaped because it would match any character in the pattern.
  EXPECT_EQ(withoutFigures(dosResults),
            std::regex_replace(withoutFigures(unixResults), std::regex("unix\\.epd"), "dos.epd"));
  EXPECT_EQ(readWholeFile(dir.file("dos-notfound.epd")),
            readWholeFile(dir.file("unix-notfound.epd")));
  EXPECT_EQ(dosResults.find('\r'), std::string::npos);
  EXPECT_EQ(readWholeFile(dir.file("dos-notfound.epd")).find('\r'), std::string::npos);
  EXPECT_EQ(dosConsole.find('\r'), std::string::npos);
}

TEST_F(EpdRun, NoTimePassingGivesARateOfZero) {
  // With the clock standing still the mates are still found (they end their searches), nodes
  // are counted, and the rate over no time at all is 0.
  copyFixture("epd/three-lines.epd", "still.epd");
  std::string printed;
  {
    // The hold covers only the run: the inner block ends it before the reports are read.
    ClockHold hold(123456);
    printed = runCommand("epdtest\n", "still.epd\n1\n");
  }
  const std::string results = readWholeFile(dir.file("still-results.txt"));
  // A nonzero node count beside a zero rate shows that the division by an elapsed time of zero is
  // avoided, not that there was nothing to divide.
  EXPECT_TRUE(std::regex_search(results, std::regex("\nTOTAL TIME:     0\\.00 seg\n"
                                                    "TOTAL NODES:    [1-9][0-9]*\n"
                                                    "NPS:            0\n")))
      << results;
  EXPECT_NE(printed.find("Total time                 -> 0.000000 seg.\n\n"), std::string::npos);
}

TEST_F(EpdRun, LinesWithMoveNumbersAreSolvedInARun) {
  const std::vector<std::string> lines = {
      "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1 bm Ra8#;",
      "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - hmvc 0; fmvn 1; bm Ra8#;",
      "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1 am Ra8#; id \"avoid the mate\";",
  };
  // The last line has no line feed, yet it must be read and counted. The third position is the
  // same mate under "am", so finding Ra8# there is a failure: 2 of 3 solved, 66.67%.
  ASSERT_TRUE(
      writeWholeFile(dir.file("numbers.epd"), lines[0] + "\n" + lines[1] + "\n" + lines[2]));
  const std::string printed = runCommand("epdtest\n", "numbers.epd\n1\n");
  EXPECT_EQ(withoutFigures(readWholeFile(dir.file("numbers-results.txt"))),
            header("numbers.epd", 1) + block(lines[0], "Ra8#", true) +
                block(lines[1], "Ra8#", true) + block(lines[2], "Ra8#", false) +
                finalBlock(3, "2 (66.67%)", "1 (33.33%)"));
  // The unsolved line gets a line feed of its own here, though it had none in the suite.
  EXPECT_EQ(readWholeFile(dir.file("numbers-notfound.epd")), lines[2] + "\n");
  EXPECT_NE(printed.find("Partial results: 2/3\n"), std::string::npos) << printed;
}

// Operands in other spellings than the engine's own SAN are read as the moves they name: the
// coordinate move of a public suite is found, a long algebraic one too, and an avoided move in
// long algebraic spelling is not. An operand that names more than one move or none gets its line
// in the block, before the verdict, on the console and in the results file. The search stops at
// depth 4, where the first line's move is settled.
TEST_F(EpdRun, OperandsOfAnySpellingAreReadAsMoves) {
  const std::vector<std::string> lines = {
      "3kB3/5K2/7p/3p4/3pn3/4NN2/8/1b4B1 w - - 0 1 bm e3f5;",
      "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - bm Qh5xf7#;",
      "6rk/6pp/7N/8/8/8/8/6K1 w - - am Nh6-f7; id \"the mate is to be avoided\";",
      "6k1/5ppp/8/8/8/5N2/5PPP/RN4K1 w - - bm Nd2 Qd4 a1a8;",
      "6k1/5ppp/8/8/8/5N2/5PPP/RN4K1 w - - bm Nd2;",
  };
  std::string suite;
  for (const std::string& line : lines) suite += line + "\n";
  ASSERT_TRUE(writeWholeFile(dir.file("spellings.epd"), suite));
  searcher.depthCap = 4;
  const std::string printed = runCommand("epdtest\n", "spellings.epd\n1\n");
  searcher.depthCap = 0;
  const std::string twoNotes =
      "Operand Nd2 of bm names more than one move\nOperand Qd4 of bm names no legal move\n";
  EXPECT_EQ(withoutFigures(readWholeFile(dir.file("spellings-results.txt"))),
            header("spellings.epd", 1) + block(lines[0], "Nf5", true) +
                block(lines[1], "Qxf7#", true) + block(lines[2], "Nf7#", false) +
                block(lines[3], "Ra8#", true, twoNotes) +
                block(lines[4], "Ra8#", false, "Operand Nd2 of bm names more than one move\n") +
                finalBlock(5, "3 (60.00%)", "2 (40.00%)"));
  EXPECT_EQ(readWholeFile(dir.file("spellings-notfound.epd")), lines[2] + "\n" + lines[4] + "\n");
  EXPECT_NE(printed.find("\n" + twoNotes + "Solution FOUND\nPartial results: 3/4\n"),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find("\nOperand Nd2 of bm names more than one move\nSolution NOT FOUND\n"
                         "Partial results: 3/5\n"),
            std::string::npos)
      << printed;
}

// "Depth:" is the last iteration searched: every iteration a limit allows, all 40 of a timed
// search that the clock never ends (it stands still here).
TEST_F(EpdRun, DepthIsTheLastIterationSearched) {
  // A lone rook's pawn with the defending king in its corner is a draw, so no mate score can end
  // the search before its last iteration.
  const std::string drawn = "k7/8/P7/8/8/8/8/K7 w - - bm Kb2;";
  ASSERT_TRUE(writeWholeFile(dir.file("drawn.epd"), drawn + "\n"));
  // A cap of 0 means no cap. The expected depths are therefore 1, 2, 5 and 40.
  for (uint32_t cap : {1u, 2u, 5u, 0u}) {
    SCOPED_TRACE(cap);
    // Runs append to the results file. Without emptying it, the pattern below would find the depth
    // of the first cap in every later round.
    ASSERT_TRUE(writeWholeFile(dir.file("drawn-results.txt"), ""));
    searcher.depthCap = cap;
    {
      ClockHold hold(5000);
      runCommand("epdtest\n", "drawn.epd\n1\n");
    }
    // The searcher is shared by the tests, so the cap is taken off before the next assertion: a
    // failed ASSERT leaves the test at once and would carry the cap into later ones.
    searcher.depthCap = 0;
    const std::string results = readWholeFile(dir.file("drawn-results.txt"));
    std::smatch depth;
    ASSERT_TRUE(std::regex_search(results, depth, std::regex(" Depth: ([0-9]+) "))) << results;
    EXPECT_EQ(depth[1].str(), std::to_string(cap == 0 ? 40 : cap));
  }
}

TEST_F(EpdRun, SummedStatisticsGoIntoTheLog) {
  // The log must be open before the command runs, or the search statistics would not reach it.
  openLog();
  copyFixture("epd/three-lines.epd", "three.epd");
  runCommand("epdtest\n", "three.epd\n1\n");
  const std::string log = logText();
  // Each search's statistics block, then the summed one before the final results.
  const size_t final = log.find("\nFINAL RESULTS:\n");
  ASSERT_NE(final, std::string::npos);
  // Searching backwards from the final results finds the last statistics block before them, which
  // is the summed one and not that of the third search.
  const size_t summed = log.rfind("## Nodes: ", final);
  ASSERT_NE(summed, std::string::npos);
  std::smatch totals;
  const std::string tail = log.substr(summed);
  ASSERT_TRUE(std::regex_search(tail, totals, std::regex("^## Nodes: ([0-9]+) ")));
  const std::string results = readWholeFile(dir.file("three-results.txt"));
  // The sum in the log must equal the total in the results file. The line feed after the number
  // rules out a match with a longer one.
  EXPECT_NE(results.find("TOTAL NODES:    " + totals[1].str() + "\n"), std::string::npos);
}

}  // namespace
