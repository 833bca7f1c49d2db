// The EPD runner's dialogue: the name and seconds typed on standard input, the refusals, the
// report names and the run of an empty suite (no search needed).
// libstdc++'s <regex> sets off a false maybe-uninitialized warning in the sanitizer build.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/tools/epd_fixture.h"

namespace {

using Entries = std::vector<std::string>;

const char* const kPrompts = "EPD Filename: Seconds per position: ";

// The whole results file of a run of an empty suite, measured time aside.
std::string emptyRunReport(const std::string& typedName, const std::string& seconds) {
  return engineName + "\n" + "EPD Test-Suite: " + typedName + "\n" +
         "Seconds per position: " + seconds + "\n" + std::string(80, '-') + "\n" +
         "\n"
         "POSITIONS:      0\n"
         "FOUND:          0 (0.00%)\n"
         "NOT FOUND:      0 (0.00%)\n"
         "TOTAL TIME:     # seg\n"
         "TOTAL NODES:    #\n"
         "NPS:            #\n" +
         std::string(80, '=') + "\n\n";
}

// The console's part of a run of an empty suite, from the first prompt on.
const std::string kEmptyRunConsole = std::string(kPrompts) +
                                     "\n"
                                     "FINAL RESULTS:\n"
                                     "---------------\n\n"
                                     "Found positions            -> 0 (0.000000%)\n"
                                     "Not found positions        -> 0 (0.000000%)\n"
                                     "-----------------------------\n"
                                     "Total positions            -> 0 (100.00%)\n"
                                     "Total time                 -> ";

class EpdDialogue : public ConsoleToolTest {};

TEST_F(EpdDialogue, RefusalsCreateNoReportFile) {
  ASSERT_TRUE(writeWholeFile(dir.file("suite.epd"), ""));
  ASSERT_EQ(mkdir(dir.file("folder.epd").c_str(), 0755), 0);
  struct Case {
    std::string typed;
    std::string printed;  // after "EPD Filename: "
  };
  const std::string tooLow = "Seconds per position: The time must be >= 1 sec\n";
  const std::string tooHigh = "Seconds per position: The time must be <= 21474836 sec\n";
  const Case cases[] = {
      {"missing.epd\n", "I can't open the file missing.epd!\n"},
      {"folder.epd\n", "I can't open the file folder.epd!\n"},
      {"100%s%n.epd\n", "I can't open the file 100%s%n.epd!\n"},
      {"suite.epd\n0\n", tooLow},
      {"suite.epd\n-3\n", tooLow},
      {"suite.epd\nabc\n", tooLow},
      {"suite.epd\n\n", tooLow},
      {"suite.epd\n-99999999999999999999\n", tooLow},
      {"suite.epd\n21474837\n", tooHigh},
      {"suite.epd\n99999999999999999999\n", tooHigh},
      {"suite.epd\n  +000000000000000000000000021474837\n", tooHigh},
  };
  const int descriptors = openDescriptors();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    position.setFromFen("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
    EXPECT_EQ(runCommand("epdtest\n", c.typed), "EPD Filename: " + c.printed);
    EXPECT_EQ(folderEntries(), (Entries{"folder.epd", "suite.epd"}));
    EXPECT_EQ(openDescriptors(), descriptors);
    EXPECT_TRUE(atStartPosition());
  }
}

TEST_F(EpdDialogue, SecondsAreReadLikeADecimalNumber) {
  // Leading blanks and a sign, digits up to the first other character; the largest time that
  // fits in centiseconds is taken.
  ASSERT_TRUE(writeWholeFile(dir.file("s.epd"), ""));
  struct Case {
    const char* typed;
    const char* header;
  };
  for (const Case& c : {Case{"21474836\n", "21474836"}, Case{"  +7 seconds\n", "7"},
                        Case{"\t12abc\n", "12"}, Case{"0000000000000000000000003\n", "3"}}) {
    SCOPED_TRACE(c.typed);
    remove(dir.file("s-results.txt").c_str());
    const std::string printed = runCommand("epdtest\n", std::string("s.epd\n") + c.typed);
    EXPECT_EQ(printed.substr(0, kEmptyRunConsole.size()), kEmptyRunConsole);
    EXPECT_EQ(withoutFigures(readWholeFile(dir.file("s-results.txt"))),
              emptyRunReport("s.epd", c.header));
  }
}

TEST_F(EpdDialogue, AnEmptySuiteGivesZeroFiguresAndNoNan) {
  ASSERT_TRUE(writeWholeFile(dir.file("empty.epd"), ""));
  const std::string printed = runCommand("epdtest\n", "empty.epd\n5\n");
  EXPECT_EQ(printed.substr(0, kEmptyRunConsole.size()), kEmptyRunConsole);
  EXPECT_EQ(printed.find("nan"), std::string::npos);
  const std::string results = readWholeFile(dir.file("empty-results.txt"));
  EXPECT_EQ(withoutFigures(results), emptyRunReport("empty.epd", "5"));
  EXPECT_NE(results.find("TOTAL NODES:    0\nNPS:            0\n"), std::string::npos);
  EXPECT_EQ(readWholeFile(dir.file("empty-notfound.epd")), "");
  EXPECT_TRUE(fileExists(dir.file("empty-notfound.epd")));
  EXPECT_TRUE(atStartPosition());
}

// The reports go beside the suite, named after it without the extension of its own file name:
// dots in the folders and a leading "./" stay in the name.
TEST_F(EpdDialogue, ReportNamesCutOnlyTheExtensionOfTheFileName) {
  ASSERT_EQ(mkdir(dir.file("suites").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.file("dir.d").c_str(), 0755), 0);
  struct Case {
    std::string typed;
    std::string results;
    std::string notFound;
  };
  const Case cases[] = {
      {"bk.epd", "bk-results.txt", "bk-notfound.epd"},
      {"./x.epd", "x-results.txt", "x-notfound.epd"},
      {"dir.d/x.epd", "dir.d/x-results.txt", "dir.d/x-notfound.epd"},
      {"dir.d/plain", "dir.d/plain-results.txt", "dir.d/plain-notfound.epd"},
      {"dir.d\\back.epd", "dir.d/back-results.txt", "dir.d/back-notfound.epd"},
      {"noext", "noext-results.txt", "noext-notfound.epd"},
      {"suites/two.dots.epd", "suites/two.dots-results.txt", "suites/two.dots-notfound.epd"},
      {".hidden", "-results.txt", "-notfound.epd"},  // the whole file name is its extension
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::string onDisk = c.typed;
    if (onDisk.find('\\') != std::string::npos) onDisk.replace(onDisk.find('\\'), 1, "/");
    ASSERT_TRUE(writeWholeFile(dir.file(onDisk), ""));
    runCommand("epdtest\n", c.typed + "\n1\n");
    EXPECT_EQ(withoutFigures(readWholeFile(dir.file(c.results))), emptyRunReport(c.typed, "1"));
    EXPECT_TRUE(fileExists(dir.file(c.notFound)));
  }
  // Nothing written anywhere else: no report named after a cut folder name.
  EXPECT_EQ(folderEntries(),
            (std::vector<std::string>{"-notfound.epd", "-results.txt", ".hidden", "bk-notfound.epd",
                                      "bk-results.txt", "bk.epd", "dir.d", "noext",
                                      "noext-notfound.epd", "noext-results.txt", "suites",
                                      "x-notfound.epd", "x-results.txt", "x.epd"}));
  EXPECT_EQ(folderEntries("dir.d"),
            (std::vector<std::string>{"back-notfound.epd", "back-results.txt", "back.epd", "plain",
                                      "plain-notfound.epd", "plain-results.txt", "x-notfound.epd",
                                      "x-results.txt", "x.epd"}));
}

TEST_F(EpdDialogue, NamesOfAnyLength) {
  // A path of more than 260 characters works (its report names are longer still) ...
  std::string folder;
  for (int i = 0; i < 4; ++i) {
    folder += std::string(100, char('a' + i)) + "/";
    ASSERT_EQ(mkdir(dir.file(folder).c_str(), 0755), 0);
  }
  const std::string longName = folder + "suite";
  ASSERT_GT(longName.size(), 400u);
  ASSERT_TRUE(writeWholeFile(dir.file(longName), ""));
  runCommand("epdtest\n", longName + "\n1\n");
  EXPECT_EQ(withoutFigures(readWholeFile(dir.file(longName + "-results.txt"))),
            emptyRunReport(longName, "1"));
  EXPECT_TRUE(fileExists(dir.file(longName + "-notfound.epd")));

  // ... and a name the system refuses simply does not open.
  const std::string tooLong(300, 'n');
  EXPECT_EQ(runCommand("epdtest\n", tooLong + "\n"),
            "EPD Filename: I can't open the file " + tooLong + "!\n");
  // A suite whose report name is longer than a file name may be.
  const std::string nearLimit(250, 'm');
  ASSERT_TRUE(writeWholeFile(dir.file(nearLimit), ""));
  EXPECT_EQ(runCommand("epdtest\n", nearLimit + "\n1\n"),
            std::string(kPrompts) + "I couldn't open file " + nearLimit +
                "-results.txt for printing the results!\n");
}

TEST_F(EpdDialogue, AReportNameTakenByAFolder) {
  ASSERT_TRUE(writeWholeFile(dir.file("r.epd"), ""));
  ASSERT_TRUE(writeWholeFile(dir.file("n.epd"), ""));
  ASSERT_EQ(mkdir(dir.file("r-results.txt").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.file("n-notfound.epd").c_str(), 0755), 0);
  const int descriptors = openDescriptors();

  EXPECT_EQ(
      runCommand("epdtest\n", "r.epd\n1\n"),
      std::string(kPrompts) + "I couldn't open file r-results.txt for printing the results!\n");
  EXPECT_FALSE(fileExists(dir.file("r-notfound.epd")));
  EXPECT_EQ(openDescriptors(), descriptors);

  EXPECT_EQ(runCommand("epdtest\n", "n.epd\n1\n"),
            std::string(kPrompts) +
                "I couldn't open file n-notfound.epd for store not found positions!\n");
  EXPECT_EQ(readWholeFile(dir.file("n-results.txt")), "");  // opened, nothing written
  EXPECT_EQ(openDescriptors(), descriptors);
  EXPECT_TRUE(atStartPosition());
}

TEST_F(EpdDialogue, TheTypedLinesGoIntoTheLogAsTyped) {
  openLog();
  ASSERT_TRUE(writeWholeFile(dir.file("50% s.epd"), ""));
  runCommand("epdtest\n", "50% s.epd\n 2 %d\n");
  const std::string log = logText();
  EXPECT_NE(log.find("## Extra Received: epdtest\n\n"
                     "EPD Filename: 50% s.epd\n"
                     "Seconds per position:  2 %d\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("\nFINAL RESULTS:\n"), std::string::npos);
}

}  // namespace
