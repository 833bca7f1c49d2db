// The log file: numbered files, the single file, folders, the header, output and notes; the
// whole lines each write hands the file, and a write the file refuses.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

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
  EXPECT_EQ(log.file, -1);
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
  const int first = log.file;
  log.open();  // already open: the same file, no second one
  EXPECT_EQ(log.file, first);
  log.close();
  log.close();  // closing twice is harmless
  EXPECT_EQ(log.file, -1);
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

// A text of lines: counts[i] lines of lengths[i] bytes each (the newline included), the
// characters naming the line's place, so that no two lines are alike.
std::vector<std::string> linesOf(const std::vector<std::pair<size_t, size_t>>& shape, char mark) {
  std::vector<std::string> lines;
  for (const auto& [count, length] : shape)
    for (size_t i = 0; i < count; ++i) {
      std::string line = std::to_string(lines.size()) + mark;
      line.resize(length - 1, mark);
      lines.push_back(line + "\n");
    }
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line;
  return text;
}

// Lines around the buffer's size: many short ones whose ends miss the buffer's end, lines that
// end exactly where it ends, a line as long as the buffer, lines longer than it.
const std::vector<std::pair<size_t, size_t>> kShapes[] = {
    {{100, 100}},
    {{1, 4000}, {1, 96}, {20, 50}},
    {{3, 10}, {1, Log::bufferSize}, {3, 10}},
    {{3, 10}, {1, Log::bufferSize + 1}, {2, 10}, {1, 10000}, {3, 10}},
    {{30, 120}, {1, 3 * Log::bufferSize}, {30, 120}},
};

// Several engines appending to one single log file, each writing its lines in turn: every line
// of the file is a whole line of one of them.
TEST_F(LogTest, EnginesSharingTheSingleFileNeverCutIntoEachOthersLines) {
  settings.logInSingleFile = true;
  for (const auto& shape : kShapes) {
    ASSERT_TRUE(writeWholeFile(at("brenvolog.txt"), ""));
    const char marks[] = {'a', 'b', 'c'};
    std::vector<std::unique_ptr<Log>> logs;
    std::vector<std::vector<std::string>> lines;
    for (char mark : marks) {
      logs.push_back(std::make_unique<Log>(&owner));
      logs.back()->open();
      ASSERT_TRUE(logs.back()->isOpen);
      lines.push_back(linesOf(shape, mark));
    }
    // Each engine writes its lines, some of them as a note in two pieces, in turn with the
    // others.
    for (size_t i = 0; i < lines[0].size(); ++i)
      for (size_t e = 0; e < logs.size(); ++e) {
        const std::string& line = lines[e][i];
        const size_t cut = i % 3 == 0 ? std::min<size_t>(3, line.size()) : 0;
        logs[e]->writeRaw(line.data(), cut);
        logs[e]->writeRaw(line.data() + cut, line.size() - cut);
      }
    for (auto& log : logs) log->close();

    const std::string text = readWholeFile(at("brenvolog.txt"));
    size_t lineCount = 0, start = 0;
    std::vector<size_t> next(logs.size(), 0);  // each engine's lines come in its order
    bool spliced = false;
    for (size_t end; !spliced && (end = text.find('\n', start)) != std::string::npos;
         start = end + 1, ++lineCount) {
      const std::string line = text.substr(start, end + 1 - start);
      spliced = true;
      for (size_t e = 0; e < logs.size(); ++e)
        if (next[e] < lines[e].size() && line == lines[e][next[e]]) {
          ++next[e];
          spliced = false;
        }
      EXPECT_FALSE(spliced) << "line " << lineCount << ": " << line.substr(0, 80);
    }
    EXPECT_EQ(start, text.size());
    for (size_t e = 0; e < logs.size(); ++e) EXPECT_EQ(next[e], lines[e].size()) << marks[e];
  }
}

// What each write(2) hands the file, caught one by one through a socket that keeps the writes
// apart: nothing but whole lines, the buffer's worth at most unless the write is one line, and
// a line longer than the buffer in one write of its own.
TEST_F(LogTest, EachWriteHandsTheFileWholeLines) {
  for (const auto& shape : kShapes) {
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends), 0);
    const int size = 1 << 20;
    setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    Log log(&owner);
    log.file = ends[0];
    log.isOpen = true;
    const std::vector<std::string> lines = linesOf(shape, 'x');
    for (const std::string& line : lines) log.writeRaw(line.data(), line.size());
    log.close();  // closes ends[0]

    std::vector<std::string> writes;
    std::vector<char> message(1 << 16);
    for (ssize_t got; (got = recv(ends[1], message.data(), message.size(), 0)) > 0;)
      writes.emplace_back(message.data(), size_t(got));
    close(ends[1]);

    std::string all;
    for (const std::string& write : writes) {
      all += write;
      EXPECT_EQ(write.back(), '\n') << write.size();
      const bool oneLine = write.find('\n') == write.size() - 1;
      EXPECT_TRUE(write.size() <= Log::bufferSize || oneLine) << write.size();
    }
    EXPECT_EQ(all, joined(lines));
    for (const std::string& line : lines) {
      if (line.size() > Log::bufferSize) {
        EXPECT_NE(std::find(writes.begin(), writes.end(), line), writes.end()) << line.size();
      }
    }
  }
}

// A file-size limit on this process for the life of the object, SIGXFSZ ignored meanwhile (as
// the engine ignores it), so that a write past the limit fails with EFBIG.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, saved_.rlim_max};
    ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previous_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool ok() const { return ok_; }

 private:
  rlimit saved_{};
  sighandler_t previous_ = SIG_DFL;
  bool ok_ = false;
};

// A file that takes no more (here a file-size limit) ends the log at the first write it
// refuses, whether that write is refused whole or stops short in a line: the file keeps what it
// took, nothing is written after it, and the engine goes on with the log closed.
TEST_F(LogTest, AWriteTheFileRefusesEndsTheLog) {
  settings.logInSingleFile = true;
  // The writes hand the file bytes 0-4000 (40 whole lines), 4000-6000 (20 more), 6000-16000
  // (the long line: its first 4,096 bytes from the buffer, the rest from the text) and, at the
  // close, 16000-17000.
  const std::vector<std::string> lines = linesOf({{60, 100}, {1, 10000}, {10, 100}}, 'l');
  const std::string text = joined(lines);
  const struct {
    rlim_t limit;
    const char* what;
  } cases[] = {
      {0, "the first write refused whole"},
      {1000, "the first write stops short in a line"},
      {4000, "a write refused whole after a line"},
      {5050, "a later write stops short in a line"},
      {8000, "a write in two pieces stops short in the first"},
      {12000, "a write in two pieces stops short in the second"},
      {16000, "the write of the close refused whole"},
      {16500, "the write of the close stops short"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(writeWholeFile(at("brenvolog.txt"), ""));
    Watchdog limit(10);
    Log log(&owner);
    {
      FileSizeLimit fileSize(c.limit);
      ASSERT_TRUE(fileSize.ok());
      log.open();
      ASSERT_TRUE(log.isOpen);
      for (const std::string& line : lines) log.writeRaw(line.data(), line.size());
      log.close();
    }
    EXPECT_FALSE(log.isOpen);
    EXPECT_EQ(log.file, -1);
    log.writeRaw("after\n", 6);  // nothing happens
    log.close();
    EXPECT_EQ(readWholeFile(at("brenvolog.txt")), text.substr(0, c.limit));
  }
}

}  // namespace
