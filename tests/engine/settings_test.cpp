// The settings record's defaults and the settings file "brenvo.ini", read from real files in a
// temporary working folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/settings.h"
#include "eval/piecevalues.h"
#include "tests/support/temp_dir.h"
#include "tests/support/watchdog.h"

namespace {

// The numbers are written out rather than taken from the header, so a changed default fails here.
// Later tests lean on the same defaults: in them an ignored hash line is recognised by hashMB
// still being 1.
TEST(SettingsDefaults, EveryFieldHasItsCompiledInValue) {
  const Settings s;
  EXPECT_EQ(s.hashMB, 1u);
  EXPECT_EQ(s.pawnHashMB, 1u);
  EXPECT_EQ(s.evalHashMB, 1u);
  EXPECT_TRUE(s.ownBook);
  // This setting is held in bytes, while its key in the file counts megabytes: 1048576 is one
  // megabyte, and "EGTBCacheMB: 8" gives 8388608.
  EXPECT_EQ(s.tablebaseCacheBytes, 1048576u);
  EXPECT_TRUE(s.resign);
  EXPECT_EQ(s.resignValue, -850);
  EXPECT_TRUE(s.extraInfo);
  EXPECT_TRUE(s.nullMove);
  EXPECT_TRUE(s.iid);
  // The null move and extension settings count sixteenths of a ply, while the file gives percent
  // of a ply. The default 32 is therefore two plies, and the file would have to say 200 to reach
  // it.
  EXPECT_EQ(s.nullMoveMin, 32);
  EXPECT_EQ(s.nullMoveMax, 48);
  EXPECT_EQ(s.aspirationWindow, 35);
  EXPECT_EQ(s.checkExtension, 16);
  EXPECT_EQ(s.recaptureExtension, 12);
  EXPECT_EQ(s.oneReplyExtension, 12);
  EXPECT_EQ(s.mateThreatExtension, 12);
  EXPECT_EQ(s.pawnPushExtension, 12);
  EXPECT_EQ(s.pawnEndingExtension, 24);
  EXPECT_EQ(s.pawnValue, 100);
  EXPECT_EQ(s.knightValue, 300);
  EXPECT_EQ(s.bishopValue, 300);
  EXPECT_EQ(s.rookValue, 500);
  EXPECT_EQ(s.queenValue, 900);
  EXPECT_FALSE(s.createLog);
  EXPECT_FALSE(s.logInSingleFile);
  EXPECT_FALSE(s.uniqueLogPerGame);
  EXPECT_FALSE(s.futility);
  EXPECT_FALSE(s.deltaPrune);
  EXPECT_FALSE(s.lazyEval);
  EXPECT_EQ(s.gameVariant, Variant::Normal);
  EXPECT_EQ(s.bookFile, "libro.bin");
  EXPECT_EQ(s.tablebaseFolder, "");
  EXPECT_EQ(s.logFolder, "logs\\");
  // The global record starts the same.
  EXPECT_EQ(settings.bookFile, "libro.bin");
  EXPECT_EQ(settings.logFolder, "logs\\");
  EXPECT_EQ(settings.hashMB, 1u);
}

// Every field compared, for "nothing changed" checks.
bool sameSettings(const Settings& a, const Settings& b) {
  // The comparison is written out field by field, so a field added to Settings has to be added
  // here too. Otherwise the tests that expect an unchanged record would not notice a change in it.
  return a.hashMB == b.hashMB && a.pawnHashMB == b.pawnHashMB && a.evalHashMB == b.evalHashMB &&
         a.ownBook == b.ownBook && a.tablebaseCacheBytes == b.tablebaseCacheBytes &&
         a.resign == b.resign && a.resignValue == b.resignValue && a.extraInfo == b.extraInfo &&
         a.nullMove == b.nullMove && a.iid == b.iid && a.nullMoveMin == b.nullMoveMin &&
         a.nullMoveMax == b.nullMoveMax && a.aspirationWindow == b.aspirationWindow &&
         a.checkExtension == b.checkExtension && a.recaptureExtension == b.recaptureExtension &&
         a.oneReplyExtension == b.oneReplyExtension &&
         a.mateThreatExtension == b.mateThreatExtension &&
         a.pawnPushExtension == b.pawnPushExtension &&
         a.pawnEndingExtension == b.pawnEndingExtension && a.pawnValue == b.pawnValue &&
         a.knightValue == b.knightValue && a.bishopValue == b.bishopValue &&
         a.rookValue == b.rookValue && a.queenValue == b.queenValue && a.createLog == b.createLog &&
         a.logInSingleFile == b.logInSingleFile && a.uniqueLogPerGame == b.uniqueLogPerGame &&
         a.futility == b.futility && a.deltaPrune == b.deltaPrune && a.lazyEval == b.lazyEval &&
         a.gameVariant == b.gameVariant && a.bookFile == b.bookFile &&
         a.tablebaseFolder == b.tablebaseFolder && a.logFolder == b.logFolder;
}

// The reader works on the global settings record and on the piece value table built from it, so
// each test here starts from the defaults in its own folder and leaves both globals as it found
// them. GoogleTest creates a new fixture object for each test, which gives each test a new folder.
class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The copy has to be taken before the next line overwrites the global record.
    saved = settings;
    settings = Settings();
    // Assigning to settings does not touch pieceValues. The table is rebuilt here so that it
    // matches the defaults even if something ran earlier with other piece values.
    initPieceValues();
  }
  void TearDown() override {
    // The record goes back first and the table is rebuilt from it afterwards. In the other order
    // the table would keep the test's piece values. Tests that look at the global defaults rely on
    // this restoring, whatever order the tests run in.
    settings = saved;
    initPieceValues();
  }
  // Writes text as brenvo.ini in the temporary working folder and reads it.
  void load(const std::string& text) {
    // A failed write leaves load before anything is read, but the calling test goes on, because
    // ASSERT_TRUE returns only from the function it stands in. That is also why load has to return
    // void.
    ASSERT_TRUE(writeWholeFile(folder.file("brenvo.ini"), text));
    // The call takes no path and finds the file through the working folder. It applies the lines
    // on top of the current settings, so a test that wants to start from the defaults again
    // assigns Settings() before calling load a second time.
    loadSettings();
  }

  Settings saved;
  TempDir folder;
  // Must stay declared after folder: members are initialised in order of declaration, and this one
  // needs folder.path(). Destruction runs the other way round, so inFolder ends while folder still
  // exists.
  WorkingFolder inFolder{folder.path()};
};

// No file is written here, so the temporary folder has no brenvo.ini when loadSettings runs.
TEST_F(SettingsFile, MissingFileChangesNothing) {
  // 64 differs from the default 1, so a reader that fell back to the defaults when the file is
  // missing would be caught.
  settings.hashMB = 64;  // as a UCI option may have set it earlier in the run
  const Settings before = settings;
  loadSettings();
  EXPECT_TRUE(sameSettings(settings, before));
}

// Each value in this file leads to a setting that differs from its default, so a key that is not
// recognised shows up as a failed check. The numbers also stay inside their ranges, since one
// outside would leave the default in place.
TEST_F(SettingsFile, EveryKey) {
  load(
      "HashMB: 64\n"
      "PHashMB: 8\n"
      "EHashMB: 16\n"
      "EGTBCacheMB: 8\n"
      "OPNBookFile: Book.BIN\n"
      "Resign: false\n"
      "CreateLog: true\n"
      "LogInSingleFile: true\n"
      "UniqueLogPerGame: true\n"
      "OpeningsBook: false\n"
      "ExtraInfo: false\n"
      "LazyEval: true\n"
      "NullMove: false\n"
      "Futility: true\n"
      "DeltaPrune: true\n"
      "IID: false\n"
      "LogFolder: MyLogs\\\n"
      "EGTBDir: C:\\TB\n"
      "AspirationWindow: 50\n"
      "ResignValue: -600\n"
      "NullMoveMin: 250\n"
      "NullMoveMax: 400\n"
      "CheckExtension: 75\n"
      "RecapExtension: 50\n"
      "SingleRepCheckExtension: 100\n"
      "MateThreatExtension: 200\n"
      "PawnPushExtension: 10\n"
      "PawnValue: 90\n"
      "KnightValue: 310\n"
      "BishopValue: 320\n"
      "RookValue: 480\n"
      "QueenValue: 950\n"
      "Variant: nocastle\n");
  EXPECT_EQ(settings.hashMB, 64u);
  EXPECT_EQ(settings.pawnHashMB, 8u);
  EXPECT_EQ(settings.evalHashMB, 16u);
  EXPECT_EQ(settings.tablebaseCacheBytes, 8u * 1048576u);
  // The book's file name is turned to lower case, while the two folder names checked below keep
  // their case.
  EXPECT_EQ(settings.bookFile, "book.bin");
  EXPECT_FALSE(settings.resign);
  EXPECT_TRUE(settings.createLog);
  EXPECT_TRUE(settings.logInSingleFile);
  EXPECT_TRUE(settings.uniqueLogPerGame);
  EXPECT_FALSE(settings.ownBook);
  EXPECT_FALSE(settings.extraInfo);
  EXPECT_TRUE(settings.lazyEval);
  EXPECT_FALSE(settings.nullMove);
  EXPECT_TRUE(settings.futility);
  EXPECT_TRUE(settings.deltaPrune);
  EXPECT_FALSE(settings.iid);
  EXPECT_EQ(settings.logFolder, "MyLogs\\");
  EXPECT_EQ(settings.tablebaseFolder, "C:\\TB");
  EXPECT_EQ(settings.aspirationWindow, 50);
  EXPECT_EQ(settings.resignValue, -600);
  // Percent to sixteenths of a ply: 250 * 16 / 100 = 40. In the same way 400 gives 64, 75 gives 12
  // and 200 gives 32.
  EXPECT_EQ(settings.nullMoveMin, 40);
  EXPECT_EQ(settings.nullMoveMax, 64);
  EXPECT_EQ(settings.checkExtension, 12);
  EXPECT_EQ(settings.recaptureExtension, 8);
  // The key for this field is SingleRepCheckExtension; key and field do not share a name. 100
  // percent is one full ply, 16.
  EXPECT_EQ(settings.oneReplyExtension, 16);
  EXPECT_EQ(settings.mateThreatExtension, 32);
  // 10 * 16 / 100 is 1.6, and the fraction is dropped.
  EXPECT_EQ(settings.pawnPushExtension, 1);
  EXPECT_EQ(settings.pawnEndingExtension, 24);  // no key changes it
  EXPECT_EQ(settings.pawnValue, 90);
  EXPECT_EQ(settings.knightValue, 310);
  EXPECT_EQ(settings.bishopValue, 320);
  EXPECT_EQ(settings.rookValue, 480);
  EXPECT_EQ(settings.queenValue, 950);
  EXPECT_EQ(settings.gameVariant, Variant::NoCastle);
  // Each piece type takes two neighbouring codes: 1 and 2 pawn, 3 and 4 knight, 7 and 8 rook, 9
  // and 10 queen, 11 and 12 bishop. The bishop comes last, not next to the knight as in the
  // settings. Codes 5 and 6 stay at 50000 and code 0 at 0, whatever the file says.
  const int32_t expected[13] = {0, 90, 90, 310, 310, 50000, 50000, 480, 480, 950, 950, 320, 320};
  for (int code = 0; code < 13; ++code) EXPECT_EQ(pieceValues[code], expected[code]) << code;
}

// One line of the file and what it must leave in settings.
struct LineCase {
  // Held without its line end; the test adds the newline.
  const char* line;
  // A predicate instead of an expected value lets numbers, booleans, texts and the variant share
  // one table. The price is that a failure reports only the line, not the value found.
  std::function<bool(const Settings&)> holds;
};

// Each line is read alone on top of fresh defaults, so a case that expects the default value says
// that the line had no effect.
TEST_F(SettingsFile, ConversionsAndEdgeCases) {
  // Zero is refused only for sizes: "HashMB: abc" reads as 0 and keeps 1, while "AspirationWindow:
  // x" sets 0. Some large numbers guard against narrowing: 65636 cut to 16 bits would be 100, a
  // believable queen value, but the setting has to stay 900. Keys must match exactly, including
  // case and the colon, and need a blank or tab after them, so "HashMB:64" is one unknown word. A
  // text value ends at the first blank, which is why "C:\Table Bases" leaves "C:\Table".
  const LineCase cases[] = {
      // Integers: a leading number, 0 for none; the sizes keep their value for 0 and outside
      // their ranges.
      {"HashMB: 64", [](const Settings& s) { return s.hashMB == 64; }},
      {"HashMB: 0", [](const Settings& s) { return s.hashMB == 1; }},
      {"HashMB: -5", [](const Settings& s) { return s.hashMB == 1; }},
      {"HashMB: 4096", [](const Settings& s) { return s.hashMB == 1; }},
      {"HashMB: 99999999999", [](const Settings& s) { return s.hashMB == 1; }},
      {"HashMB: 1024", [](const Settings& s) { return s.hashMB == 1024; }},
      {"HashMB: 1025", [](const Settings& s) { return s.hashMB == 1; }},
      {"HashMB: 12abc", [](const Settings& s) { return s.hashMB == 12; }},
      {"HashMB: +7", [](const Settings& s) { return s.hashMB == 7; }},
      {"HashMB: abc", [](const Settings& s) { return s.hashMB == 1; }},
      {"PHashMB: -1", [](const Settings& s) { return s.pawnHashMB == 1; }},
      {"PHashMB: 5000", [](const Settings& s) { return s.pawnHashMB == 1; }},
      {"EHashMB: 0", [](const Settings& s) { return s.evalHashMB == 1; }},
      {"EHashMB: -2", [](const Settings& s) { return s.evalHashMB == 1; }},
      {"EHashMB: 3", [](const Settings& s) { return s.evalHashMB == 3; }},
      {"EGTBCacheMB: 0", [](const Settings& s) { return s.tablebaseCacheBytes == 1048576; }},
      {"EGTBCacheMB: 8", [](const Settings& s) { return s.tablebaseCacheBytes == 8388608; }},
      {"EGTBCacheMB: 4096", [](const Settings& s) { return s.tablebaseCacheBytes == 1048576; }},
      {"EGTBCacheMB: 64",
       [](const Settings& s) { return s.tablebaseCacheBytes == 64u * 1048576u; }},
      {"EGTBCacheMB: 65", [](const Settings& s) { return s.tablebaseCacheBytes == 1048576; }},
      {"EGTBCacheMB: -3", [](const Settings& s) { return s.tablebaseCacheBytes == 1048576; }},
      {"AspirationWindow: -40", [](const Settings& s) { return s.aspirationWindow == 35; }},
      {"AspirationWindow: 70000", [](const Settings& s) { return s.aspirationWindow == 35; }},
      {"AspirationWindow: x", [](const Settings& s) { return s.aspirationWindow == 0; }},
      {"ResignValue: -1200", [](const Settings& s) { return s.resignValue == -1200; }},
      {"QueenValue: 65636", [](const Settings& s) { return s.queenValue == 900; }},
      // Percent of a ply, truncated toward zero.
      {"NullMoveMin: 250", [](const Settings& s) { return s.nullMoveMin == 40; }},
      {"NullMoveMax: 200", [](const Settings& s) { return s.nullMoveMax == 32; }},
      {"CheckExtension: 75", [](const Settings& s) { return s.checkExtension == 12; }},
      {"RecapExtension: 50", [](const Settings& s) { return s.recaptureExtension == 8; }},
      {"SingleRepCheckExtension: -10", [](const Settings& s) { return s.oneReplyExtension == 12; }},
      {"MateThreatExtension: 99", [](const Settings& s) { return s.mateThreatExtension == 15; }},
      {"PawnPushExtension: 0", [](const Settings& s) { return s.pawnPushExtension == 0; }},
      // Booleans: "true" in any case, anything else false.
      {"CreateLog: TRUE", [](const Settings& s) { return s.createLog; }},
      {"Futility: True", [](const Settings& s) { return s.futility; }},
      {"DeltaPrune: tRuE", [](const Settings& s) { return s.deltaPrune; }},
      {"Resign: yes", [](const Settings& s) { return !s.resign; }},
      {"Resign: 1", [](const Settings& s) { return !s.resign; }},
      {"Resign: truex", [](const Settings& s) { return !s.resign; }},
      {"NullMove: false", [](const Settings& s) { return !s.nullMove; }},
      // Texts.
      {"OPNBookFile: MyBook.BIN", [](const Settings& s) { return s.bookFile == "mybook.bin"; }},
      {"EGTBDir: C:\\Table Bases",
       [](const Settings& s) { return s.tablebaseFolder == "C:\\Table"; }},
      {"LogFolder: Brenvo\\Logs\\",
       [](const Settings& s) { return s.logFolder == "Brenvo\\Logs\\"; }},
      // Variant.
      {"Variant: FRC", [](const Settings& s) { return s.gameVariant == Variant::FischerRandom; }},
      {"Variant: frc", [](const Settings& s) { return s.gameVariant == Variant::FischerRandom; }},
      {"Variant: NoCastle", [](const Settings& s) { return s.gameVariant == Variant::NoCastle; }},
      {"Variant: fischerandom", [](const Settings& s) { return s.gameVariant == Variant::Normal; }},
      {"Variant: normal", [](const Settings& s) { return s.gameVariant == Variant::Normal; }},
      // Lines that do not count.
      {"hashmb: 64", [](const Settings& s) { return s.hashMB == 1; }},
      {"HashMB:64", [](const Settings& s) { return s.hashMB == 1; }},
      {"HashMB:", [](const Settings& s) { return s.hashMB == 1; }},
      {";HashMB: 64", [](const Settings& s) { return s.hashMB == 1; }},
      {"; HashMB: 64", [](const Settings& s) { return s.hashMB == 1; }},
      {"[HashMB:] 64", [](const Settings& s) { return s.hashMB == 1; }},
      {"[Brenvo]", [](const Settings& s) { return s.hashMB == 1; }},
      {"Hash: 64", [](const Settings& s) { return s.hashMB == 1; }},
      // Blanks and tabs separate words; words after the value are ignored.
      {"   HashMB:\t\t32", [](const Settings& s) { return s.hashMB == 32; }},
      {"HashMB: 32 64", [](const Settings& s) { return s.hashMB == 32; }},
      {"\tEGTBDir:  tb\tmore", [](const Settings& s) { return s.tablebaseFolder == "tb"; }},
      // A file written on Windows: the CR belongs to the line end.
      {"LazyEval: TRUE\r", [](const Settings& s) { return s.lazyEval; }},
      {"CreateLog: true\r", [](const Settings& s) { return s.createLog; }},
      {"OPNBookFile: b.bin\r", [](const Settings& s) { return s.bookFile == "b.bin"; }},
  };
  for (const LineCase& c : cases) {
    // Without this reset a case would see what the lines before it had set, and the checks for an
    // untouched default would fail.
    settings = Settings();
    // For the entries ending in a CR, the added newline completes a Windows line end.
    load(std::string(c.line) + "\n");
    EXPECT_TRUE(c.holds(settings)) << "line: " << c.line;
  }
}

// Each numeric key holds its value to a range: a number outside it (or 0 for a size) keeps the
// setting as it was, here as an earlier line of the same file set it, and leaves a note.
TEST_F(SettingsFile, NumbersOutsideTheirRangeKeepTheSetting) {
  // Each entry gives one key an accepted value and then several refused ones. The accepted value
  // differs from the default, so keeping the setting can be told apart from resetting it.
  const struct {
    // The colon belongs to the key, and it appears in the note as well.
    const char* key;
    const char* inside;  // the earlier line's value, kept
    // Each of these is tried in a file of its own, so one reading has exactly one refused line.
    std::vector<const char*> outside;
    // Widened to 64 bits so that the unsigned sizes and the signed values can be compared through
    // one type.
    std::function<int64_t(const Settings&)> field;
    // Given in the unit of the setting, not of the file: "250" for NullMoveMin is kept as 40, "50"
    // for an extension as 8, and "8" for EGTBCacheMB as 8 * 1048576.
    int64_t kept;
    // Given in the unit of the file, exactly as the note prints it. The limits apply to the number
    // as written, before any conversion to sixteenths of a ply or to bytes.
    const char* range;
  } cases[] = {
      {"HashMB:",
       "8",
       {"1025", "-5", "99999999999"},
       [](const Settings& s) { return s.hashMB; },
       8,
       "1 to 1024"},
      {"PHashMB:", "8", {"65", "-1"}, [](const Settings& s) { return s.pawnHashMB; }, 8, "1 to 64"},
      {"EHashMB:",
       "8",
       {"513", "-2"},
       [](const Settings& s) { return s.evalHashMB; },
       8,
       "1 to 512"},
      {"EGTBCacheMB:",
       "8",
       {"65", "4096", "-3"},
       [](const Settings& s) { return s.tablebaseCacheBytes; },
       8 * 1048576,
       "1 to 64"},
      {"AspirationWindow:",
       "50",
       {"9001", "-1", "70000"},
       [](const Settings& s) { return s.aspirationWindow; },
       50,
       "0 to 9000"},
      {"ResignValue:",
       "-600",
       {"32768", "-32768", "100000"},
       [](const Settings& s) { return s.resignValue; },
       -600,
       "-32767 to 32767"},
      {"NullMoveMin:",
       "250",
       {"601", "-200", "-300"},
       [](const Settings& s) { return s.nullMoveMin; },
       40,
       "0 to 600"},
      {"NullMoveMax:",
       "250",
       {"601", "-300"},
       [](const Settings& s) { return s.nullMoveMax; },
       40,
       "0 to 600"},
      {"CheckExtension:",
       "50",
       {"501", "100000", "-1"},
       [](const Settings& s) { return s.checkExtension; },
       8,
       "0 to 500"},
      {"RecapExtension:",
       "50",
       {"501", "-10"},
       [](const Settings& s) { return s.recaptureExtension; },
       8,
       "0 to 500"},
      {"SingleRepCheckExtension:",
       "50",
       {"501", "-10"},
       [](const Settings& s) { return s.oneReplyExtension; },
       8,
       "0 to 500"},
      {"MateThreatExtension:",
       "50",
       {"501", "-10"},
       [](const Settings& s) { return s.mateThreatExtension; },
       8,
       "0 to 500"},
      {"PawnPushExtension:",
       "50",
       {"501", "-10"},
       [](const Settings& s) { return s.pawnPushExtension; },
       8,
       "0 to 500"},
      {"PawnValue:",
       "90",
       {"2001", "-2001"},
       [](const Settings& s) { return s.pawnValue; },
       90,
       "-2000 to 2000"},
      {"KnightValue:",
       "310",
       {"65636", "-30000"},
       [](const Settings& s) { return s.knightValue; },
       310,
       "-2000 to 2000"},
      {"BishopValue:",
       "320",
       {"2001"},
       [](const Settings& s) { return s.bishopValue; },
       320,
       "-2000 to 2000"},
      {"RookValue:",
       "480",
       {"2001"},
       [](const Settings& s) { return s.rookValue; },
       480,
       "-2000 to 2000"},
      {"QueenValue:",
       "950",
       {"30000", "-2001"},
       [](const Settings& s) { return s.queenValue; },
       950,
       "-2000 to 2000"},
  };
  for (const auto& c : cases) {
    for (const char* value : c.outside) {
      // Built without a newline because the note quotes the line in this form.
      const std::string line = std::string(c.key) + " " + value;
      settings = Settings();
      // The order matters: the accepted line has to come first, so that the refused one finds a
      // value to keep. For "HashMB: 8" followed by "HashMB: 1025" the result is 8, neither the
      // default 1 nor 1025.
      load(std::string(c.key) + " " + c.inside + "\n" + line + "\n");
      EXPECT_EQ(c.field(settings), c.kept) << line;
      // A fatal check, because the next statement reads element 0, which does not exist if no note
      // was left.
      ASSERT_EQ(settingsFileNotes().size(), 1u) << line;
      // For the first entry the whole note reads "Settings file: HashMB: 1025 is out of range (1
      // to 1024), the setting stays as it was", followed by a newline that is part of the note.
      EXPECT_EQ(settingsFileNotes()[0], "Settings file: " + line + " is out of range (" + c.range +
                                            "), the setting stays as it was\n");
    }
  }
  // The bounds themselves are taken, without a note.
  settings = Settings();
  // The keys with a lower bound of 0 are tried with 0 as well, since it is a real value for them
  // and not a request to keep the setting.
  load(
      "HashMB: 1024\nPHashMB: 64\nEHashMB: 512\nEGTBCacheMB: 64\nAspirationWindow: 9000\n"
      "ResignValue: -32767\nNullMoveMin: 600\nNullMoveMax: 0\nCheckExtension: 500\n"
      "RecapExtension: 0\nQueenValue: -2000\nPawnValue: 2000\n");
  EXPECT_TRUE(settingsFileNotes().empty());
  EXPECT_EQ(settings.hashMB, 1024u);
  EXPECT_EQ(settings.pawnHashMB, 64u);
  EXPECT_EQ(settings.evalHashMB, 512u);
  EXPECT_EQ(settings.tablebaseCacheBytes, 64u * 1048576u);
  EXPECT_EQ(settings.aspirationWindow, 9000);
  EXPECT_EQ(settings.resignValue, -32767);
  // The top of the range converts to 600 * 16 / 100 = 96, which is six plies. The 500 for
  // CheckExtension below becomes 80, five plies.
  EXPECT_EQ(settings.nullMoveMin, 96);
  EXPECT_EQ(settings.nullMoveMax, 0);
  EXPECT_EQ(settings.checkExtension, 80);
  EXPECT_EQ(settings.recaptureExtension, 0);
  EXPECT_EQ(settings.queenValue, -2000);
  EXPECT_EQ(settings.pawnValue, 2000);
  // A size of 0 keeps the size without a note, as it always has; a word without digits reads 0.
  settings = Settings();
  // All three lines read as 0. The two sizes keep their defaults, while CheckExtension accepts 0
  // and drops from 16 to 0.
  load("HashMB: 0\nEGTBCacheMB: abc\nCheckExtension: abc\n");
  EXPECT_TRUE(settingsFileNotes().empty());
  EXPECT_EQ(settings.hashMB, 1u);
  EXPECT_EQ(settings.checkExtension, 0);
  // Each reading starts without the notes of the one before.
  load("NullMoveMin: -200\n");
  EXPECT_EQ(settingsFileNotes().size(), 1u);
  // 200 is inside the range, so this reading has nothing to report, and a note still present would
  // be left over from the reading before.
  load("NullMoveMin: 200\n");
  EXPECT_TRUE(settingsFileNotes().empty());
}

// A FIFO of the file's name is no settings file: it is not waited on and changes nothing.
TEST_F(SettingsFile, FifoCountsAsNoFile) {
  // The FIFO stands at the very path where the reader looks for its file, so the name exists but
  // is not a regular file.
  ASSERT_EQ(mkfifo(folder.file("brenvo.ini").c_str(), 0644), 0);
  settings.hashMB = 64;
  const Settings before = settings;
  // Has to be set up before the call. Opening a FIFO for reading normally blocks until some
  // process opens it for writing, and nobody does so here, so a reader that simply opened it would
  // hang the test run.
  Watchdog limit(10);
  loadSettings();
  EXPECT_TRUE(sameSettings(settings, before));
}

// Comparing the whole record shows that a line for one key has no side effect on the other
// settings.
TEST_F(SettingsFile, OnlyTheLineConcernedChanges) {
  load("PawnPushExtension: 50\n");
  Settings expected;
  // 50 * 16 / 100 = 8; the rest of expected keeps its defaults.
  expected.pawnPushExtension = 8;
  EXPECT_TRUE(sameSettings(settings, expected));
}

// HashMB goes from 16 to 32 and stays there: the line with the semicolon is skipped, and in
// "[Eval] HashMB: 256" the first word is not a key, so the rest of that line is not looked at. A
// section header has no influence on which keys count below it.
TEST_F(SettingsFile, CommentsSectionsAndTheLastLineWins) {
  load(
      "; Brenvo settings\n"
      "[Hash]\n"
      "HashMB: 16\n"
      "\n"
      "   \n"
      "HashMB: 32\n"
      ";HashMB: 128\n"
      "[Eval] HashMB: 256\n"
      "Resign:\n"
      "Resign: false\n"
      "HashMB: 0\n");
  EXPECT_EQ(settings.hashMB, 32u);  // the last line's 0 keeps the value
  EXPECT_FALSE(settings.resign);
}

TEST_F(SettingsFile, LastLineWithoutNewlineCounts) {
  // The second line ends with the file instead of a newline and still has to be taken.
  load("HashMB: 16\nEHashMB: 4");
  EXPECT_EQ(settings.hashMB, 16u);
  EXPECT_EQ(settings.evalHashMB, 4u);
}

// The reader accepts lines of up to 4095 characters. At the first longer one it stops for good
// instead of skipping it: settings from earlier lines stay, and later lines are never seen.
TEST_F(SettingsFile, ALineOf4096CharactersEndsTheRead) {
  const std::string longLine = "; " + std::string(4094, 'x');  // 4096 characters
  load("HashMB: 16\n" + longLine + "\nEHashMB: 8\n");
  EXPECT_EQ(settings.hashMB, 16u);     // before the long line: read
  EXPECT_EQ(settings.evalHashMB, 1u);  // after it: not read

  settings = Settings();
  // Far beyond the limit the result is the same, so the rest of an overlong line is not taken up
  // as a new line with reading going on after it.
  load("HashMB: 16\n" + std::string(10000, 'y') + "\nEHashMB: 8\n");
  EXPECT_EQ(settings.hashMB, 16u);
  EXPECT_EQ(settings.evalHashMB, 1u);

  // 4095 characters still make a line.
  settings = Settings();
  // Two characters plus 4093 make 4095, the longest line that is still read.
  load("; " + std::string(4093, 'x') + "\nEHashMB: 8\n");
  EXPECT_EQ(settings.evalHashMB, 8u);

  // The same with Windows line ends: the CR is part of the line end, not of the line.
  settings = Settings();
  // With the CR there are 4096 characters before the newline, but the CR is not counted, so the
  // line still fits and the next one is read.
  load("; " + std::string(4093, 'x') + "\r\nEHashMB: 8\r\n");
  EXPECT_EQ(settings.evalHashMB, 8u);
  settings = Settings();
  load(longLine + "\r\nEHashMB: 8\r\n");
  EXPECT_EQ(settings.evalHashMB, 1u);
  // A CR inside a line stays part of it.
  settings = Settings();
  // Only a newline ends a line. The CR in the middle does not split the first line, and it does
  // not keep the next line from being read.
  load("EHashMB: 8\rx\nPHashMB: 2\n");
  EXPECT_EQ(settings.pawnHashMB, 2u);
}

// A piece value key has to reach the pieceValues table as well as the settings record, because the
// table holds its own copies of the numbers.
TEST_F(SettingsFile, PieceValuesFollowEachKey) {
  const struct {
    const char* line;
    // The two table codes of the piece that the key belongs to; both must get the same value.
    // Negative values are passed on with their sign.
    int codeA, codeB;
    int32_t value;
  } cases[] = {
      {"PawnValue: 120", 1, 2, 120},     {"KnightValue: 325", 3, 4, 325},
      {"BishopValue: 330", 11, 12, 330}, {"RookValue: 480", 7, 8, 480},
      {"QueenValue: 1000", 9, 10, 1000}, {"PawnValue: -50", 1, 2, -50},
      {"RookValue: -480", 7, 8, -480},
  };
  for (const auto& c : cases) {
    settings = Settings();
    // Resetting the record alone would leave the previous case's value in the table.
    initPieceValues();
    load(std::string(c.line) + "\n");
    EXPECT_EQ(pieceValues[c.codeA], c.value) << c.line;
    EXPECT_EQ(pieceValues[c.codeB], c.value) << c.line;
    EXPECT_EQ(pieceValues[5], 50000) << c.line;
    EXPECT_EQ(pieceValues[6], 50000) << c.line;
    EXPECT_EQ(pieceValues[0], 0) << c.line;
  }
  // Other keys do not rebuild the table: it keeps the values of its last build.
  settings = Settings();
  initPieceValues();
  // Written directly, without a rebuild, so that record and table disagree on purpose: 777 in the
  // record, 300 in the table. Whether 777 shows up in the table then tells if a rebuild took
  // place.
  settings.knightValue = 777;
  load("HashMB: 4\n");
  EXPECT_EQ(pieceValues[3], 300);
  load("QueenValue: 901\n");
  // The queen's key rebuilds the whole table from the record, not just the queen's entries, so the
  // waiting knight value comes through too.
  EXPECT_EQ(pieceValues[3], 777);
  EXPECT_EQ(pieceValues[9], 901);
}

}  // namespace
