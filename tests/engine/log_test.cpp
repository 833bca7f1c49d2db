// The log file: numbered files, the single file, folders, the header, output and notes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "tests/support/temp_dir.h"
#include "tests/support/watchdog.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = settings;
    settings.createLog = true;
    settings.logInSingleFile = false;
    settings.logFolder = "logs\\";
    here.reset(new WorkingFolder(dir.path()));
  }
  void TearDown() override {
    here.reset();
    settings = saved;
  }
  std::string at(const std::string& name) const { return dir.file(name); }

  Settings saved;
  TempDir dir;
  std::unique_ptr<WorkingFolder> here;
  Engine owner;  // carries the failure messages
};

const char frame[] = "+---------------------------\n";

// The header: frame, name, info, 24-character date, frame, empty line.
void expectHeader(const std::string& text) {
  std::string first = std::string(frame) + "+ Brenvo 1.0 LogFile\n+ Info: Beta\n+ ";
  ASSERT_GE(text.size(), first.size() + 24 + 1 + sizeof frame);
  EXPECT_EQ(text.substr(0, first.size()), first);
  std::string date = text.substr(first.size(), 24);
  // "Sun Dec 27 13:51:18 2026": day name, month name, day in two places, time, year.
  const std::string days = "Sun Mon Tue Wed Thu Fri Sat",
                    months = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec";
  EXPECT_NE(days.find(date.substr(0, 3)), std::string::npos) << date;
  EXPECT_NE(months.find(date.substr(4, 3)), std::string::npos) << date;
  const char* shape = "xxx xxx D# ##:##:## ####";  // # a digit, D a digit or a blank
  for (size_t i = 0; i < 24; ++i) {
    unsigned char c = static_cast<unsigned char>(date[i]);
    if (shape[i] == '#') {
      EXPECT_TRUE(isdigit(c)) << date;
    } else if (shape[i] == 'D') {
      EXPECT_TRUE(isdigit(c) || c == ' ') << date;
    } else if (shape[i] != 'x') {
      EXPECT_EQ(date[i], shape[i]) << date;
    }
  }
  EXPECT_EQ(text.substr(first.size() + 24), std::string("\n") + frame + "\n");
}

TEST_F(LogTest, NumberedFilesTakeTheNextFreeNumber) {
  Log log(&owner);
  log.open();
  ASSERT_TRUE(log.isOpen);
  EXPECT_TRUE(folderExists(at("logs")));
  log.close();
  EXPECT_FALSE(log.isOpen);
  expectHeader(readWholeFile(at("logs/log00000.txt")));

  // log00000 exists: the next opening writes log00001.
  log.open();
  ASSERT_TRUE(log.isOpen);
  log.close();
  EXPECT_TRUE(fileExists(at("logs/log00001.txt")));
  expectHeader(readWholeFile(at("logs/log00001.txt")));
}

TEST_F(LogTest, ExistingFilesAreNeverTouched) {
  ASSERT_TRUE(folderExists(at("")));
  ASSERT_EQ(mkdir(at("logs").c_str(), 0755), 0);
  ASSERT_TRUE(writeWholeFile(at("logs/log00000.txt"), "someone else's\n"));
  ASSERT_TRUE(writeWholeFile(at("logs/log00001.txt"), "another\n"));
  Log log(&owner);
  log.open();
  log.close();
  EXPECT_EQ(readWholeFile(at("logs/log00000.txt")), "someone else's\n");
  EXPECT_EQ(readWholeFile(at("logs/log00001.txt")), "another\n");
  expectHeader(readWholeFile(at("logs/log00002.txt")));
}

// The folder text names a folder with or without its closing separator, either separator; an
// empty text is the working folder. No file is ever written beside the folder.
TEST_F(LogTest, FolderTextNamesTheFolderWithOrWithoutItsSeparator) {
  const struct {
    std::string folder;
    std::string file;  // where the first log goes, below the working folder
  } cases[] = {
      {"logs", "logs/log00000.txt"},
      {"logs/", "logs/log00000.txt"},
      {"deep\\er", "deep/er/log00000.txt"},
      {"deep/est", "deep/est/log00000.txt"},
      {dir.path() + "/absolute/logs", "absolute/logs/log00000.txt"},
      {"", "log00000.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    settings.logFolder = c.folder;
    Log log(&owner);
    log.open();
    ASSERT_TRUE(log.isOpen);
    log.close();
    EXPECT_TRUE(fileExists(at(c.file)));
    expectHeader(readWholeFile(at(c.file)));
  }
  EXPECT_FALSE(fileExists(at("logslog00000.txt")));
  EXPECT_FALSE(fileExists(at("deep/erlog00000.txt")));
  EXPECT_FALSE(fileExists(at("absolute/logslog00000.txt")));
}

TEST_F(LogTest, NestedFolderIsCreatedLevelByLevel) {
  settings.logFolder = "a\\b\\";
  Log log(&owner);
  log.open();
  ASSERT_TRUE(log.isOpen);
  log.close();
  EXPECT_TRUE(folderExists(at("a")));
  EXPECT_TRUE(folderExists(at("a/b")));
  expectHeader(readWholeFile(at("a/b/log00000.txt")));
}

TEST_F(LogTest, CreateFolders) {
  EXPECT_TRUE(createFolders("x\\y\\file.txt"));  // the last piece is a file name
  EXPECT_TRUE(folderExists(at("x/y")));
  EXPECT_FALSE(folderExists(at("x/y/file.txt")));
  EXPECT_TRUE(createFolders("x\\y\\"));  // existing levels are no error
  EXPECT_TRUE(createFolders("plain"));   // no separator: nothing to create
  EXPECT_FALSE(folderExists(at("plain")));

  ASSERT_TRUE(writeWholeFile(at("f"), ""));
  CaptureStdout();
  EXPECT_FALSE(createFolders("f\\g\\"));  // a file stands where a folder must go
  EXPECT_EQ(GetCapturedStdout(), "Error creating directory!\n");
  EXPECT_FALSE(folderExists(at("f/g")));
}

TEST_F(LogTest, FolderThatCannotBeCreatedGivesNoLog) {
  ASSERT_TRUE(writeWholeFile(at("f"), ""));
  settings.logFolder = "f\\g\\";
  Log log(&owner);
  CaptureStdout();
  log.open();
  EXPECT_EQ(GetCapturedStdout(), "Error creating directory!\nI can't create a log file!\n");
  EXPECT_FALSE(log.isOpen);
  EXPECT_EQ(log.file, nullptr);
}

TEST_F(LogTest, FolderTooLongForTheNameBuffer) {
  // 243 characters of folder still fit the 256-byte name buffer ...
  settings.logFolder = std::string(242, 'd') + "\\";
  Log log(&owner);
  log.open();
  ASSERT_TRUE(log.isOpen);
  log.close();
  EXPECT_TRUE(fileExists(at(std::string(242, 'd') + "/log00000.txt")));

  // ... 244 do not: no folder, no file, the failure message.
  settings.logFolder = std::string(243, 'e') + "\\";
  CaptureStdout();
  log.open();
  EXPECT_EQ(GetCapturedStdout(), "I can't create a log file!\n");
  EXPECT_FALSE(log.isOpen);
  EXPECT_FALSE(folderExists(at(std::string(243, 'e'))));
}

TEST_F(LogTest, SingleFileAppendsWithoutHeader) {
  settings.logInSingleFile = true;
  ASSERT_TRUE(writeWholeFile(at("brenvolog.txt"), "earlier run\n"));
  for (const char* text : {"first\n", "second\n"}) {
    Log log(&owner);
    log.open();
    ASSERT_TRUE(log.isOpen);
    log.writeRaw(text, strlen(text));
    log.close();
  }
  EXPECT_EQ(readWholeFile(at("brenvolog.txt")), "earlier run\nfirst\nsecond\n");
  EXPECT_FALSE(folderExists(at("logs")));
}

TEST_F(LogTest, SingleFileThatCannotBeOpened) {
  settings.logInSingleFile = true;
  ASSERT_EQ(mkdir(at("brenvolog.txt").c_str(), 0755), 0);  // a folder in its place
  Log log(&owner);
  CaptureStdout();
  log.open();
  EXPECT_EQ(GetCapturedStdout(), "I couldn't open file brenvolog.txt\n");
  EXPECT_FALSE(log.isOpen);
}

// A FIFO in its place is no log file, whether or not something reads it, and is never waited on.
TEST_F(LogTest, SingleFileThatIsAFifo) {
  settings.logInSingleFile = true;
  ASSERT_EQ(mkfifo(at("brenvolog.txt").c_str(), 0644), 0);
  for (bool reader : {false, true}) {
    SCOPED_TRACE(reader ? "with a reader" : "without a reader");
    const int end = reader ? open(at("brenvolog.txt").c_str(), O_RDONLY | O_NONBLOCK) : -1;
    ASSERT_EQ(end >= 0, reader);
    Watchdog limit(10);
    Log log(&owner);
    CaptureStdout();
    log.open();
    EXPECT_EQ(GetCapturedStdout(), "I couldn't open file brenvolog.txt\n");
    EXPECT_FALSE(log.isOpen);
    if (end >= 0) close(end);
  }
}

// Every number whose file exists is passed over, a FIFO too, without opening it.
TEST_F(LogTest, NumberedFileThatIsAFifoIsPassedOver) {
  ASSERT_EQ(mkdir(at("logs").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(at("logs/log00000.txt").c_str(), 0644), 0);
  Watchdog limit(10);
  Log log(&owner);
  log.open();
  ASSERT_TRUE(log.isOpen);
  log.close();
  expectHeader(readWholeFile(at("logs/log00001.txt")));
}

TEST_F(LogTest, OpenDoesNothingWhenOffOrAlreadyOpen) {
  Log log(&owner);
  settings.createLog = false;
  log.open();
  EXPECT_FALSE(log.isOpen);
  EXPECT_FALSE(folderExists(at("logs")));

  settings.createLog = true;
  log.open();
  FILE* first = log.file;
  log.open();  // already open: the same file, no second one
  EXPECT_EQ(log.file, first);
  log.close();
  log.close();  // closing twice is harmless
  EXPECT_EQ(log.file, nullptr);
  EXPECT_FALSE(fileExists(at("logs/log00001.txt")));
}

TEST_F(LogTest, OutputAndNotesGoIntoTheOpenLog) {
  owner.log->open();
  ASSERT_TRUE(owner.log->isOpen);
  CaptureStdout();
  output(&owner, "bestmove %s\n", "e2e4");
  output(&owner, "%s", "100% sure %d\n");  // outside text as an argument stays as it is
  std::string shown = GetCapturedStdout();
  logMessage(&owner, "UCI Received: %s\n", "go\n");
  owner.log->close();

  CaptureStdout();
  output(&owner, "closed\n");  // still shown, no longer logged
  logMessage(&owner, "not logged\n");
  EXPECT_EQ(GetCapturedStdout(), "closed\n");

  EXPECT_EQ(shown, "bestmove e2e4\n100% sure %d\n");
  std::string text = readWholeFile(at("logs/log00000.txt"));
  std::string body = text.substr(text.find("\n\n") + 2);
  EXPECT_EQ(body, "bestmove e2e4\n100% sure %d\n## UCI Received: go\n\n");
}

TEST_F(LogTest, LongOutputIsWrittenWhole) {
  std::string big(10000, 'p');
  CaptureStdout();
  output(&owner, "info pv %s\n", big.c_str());
  EXPECT_EQ(GetCapturedStdout(), "info pv " + big + "\n");
}

}  // namespace
