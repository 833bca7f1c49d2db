// Paths with "\" separators, folders and exclusive file creation.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/watchdog.h"

namespace {

TEST(Files, BackslashesBecomeSlashes) {
  EXPECT_EQ(nativePath("logs\\log00000.txt"), "logs/log00000.txt");
  EXPECT_EQ(nativePath("a\\b\\"), "a/b/");
  EXPECT_EQ(nativePath("plain.txt"), "plain.txt");
  EXPECT_EQ(nativePath("/tmp/x"), "/tmp/x");
}

TEST(Files, FoldersAndFilesOpenThroughMappedPaths) {
  TempDir dir;
  WorkingFolder here(dir.path());
  EXPECT_TRUE(makeFolder("a\\"));
  EXPECT_TRUE(folderExists(dir.file("a")));
  EXPECT_TRUE(makeFolder("a\\"));      // existing: no error
  EXPECT_FALSE(makeFolder("x\\y\\"));  // parent missing
  FILE* file = openFile("a\\note.txt", "w");
  ASSERT_NE(file, nullptr);
  fputs("hello", file);
  fclose(file);
  EXPECT_EQ(readWholeFile(dir.file("a/note.txt")), "hello");
  EXPECT_TRUE(pathExists("a\\note.txt"));
  EXPECT_FALSE(pathExists("a\\missing.txt"));
  // A file where a folder should be is an error, not "already exists".
  EXPECT_FALSE(makeFolder("a\\note.txt"));
}

TEST(Files, ExclusiveCreationRefusesAnExistingFile) {
  TempDir dir;
  WorkingFolder here(dir.path());
  const int first = createFileExclusive("log.txt");
  ASSERT_GE(first, 0);
  EXPECT_NE(fcntl(first, F_GETFD) & FD_CLOEXEC, 0);
  ASSERT_EQ(write(first, "first", 5), 5);
  close(first);
  EXPECT_EQ(createFileExclusive("log.txt"), -1);
  EXPECT_EQ(readWholeFile(dir.file("log.txt")), "first");  // untouched
}

// Only regular files open; a FIFO (read by someone or not), a device or a folder of the name
// fails at once, as a missing file does.
TEST(Files, OnlyRegularFilesOpenAndNothingIsWaitedOn) {
  TempDir dir;
  WorkingFolder here(dir.path());
  ASSERT_TRUE(writeWholeFile(dir.file("plain.txt"), "text"));
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0644), 0);
  ASSERT_EQ(mkdir(dir.file("folder").c_str(), 0755), 0);
  ASSERT_EQ(symlink(dir.file("fifo").c_str(), dir.file("to-fifo").c_str()), 0);
  Watchdog limit(10);
  const int fd = openRegularFile("plain.txt", O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);  // reads wait as usual once it is open
  EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  close(fd);
  for (bool reader : {false, true}) {
    const int end = reader ? open(dir.file("fifo").c_str(), O_RDONLY | O_NONBLOCK) : -1;
    for (const char* name : {"fifo", "to-fifo", "folder", "/dev/null", "missing"}) {
      SCOPED_TRACE(std::string(name) + (reader ? " (read by someone)" : ""));
      EXPECT_EQ(openRegularFile(name, O_RDONLY), -1);
      EXPECT_EQ(openRegularStream(name, "r"), nullptr);
      if (std::string(name) != "missing") {
        EXPECT_EQ(openRegularStream(name, "a"), nullptr);
      }
    }
    if (end >= 0) close(end);
  }
  EXPECT_FALSE(fileExists(dir.file("missing")));
  // Appending creates a missing file and writes after what is there.
  for (const char* text : {"one\n", "two\n"}) {
    FILE* file = openRegularStream("log.txt", "a");
    ASSERT_NE(file, nullptr);
    fputs(text, file);
    fclose(file);
  }
  EXPECT_EQ(readWholeFile(dir.file("log.txt")), "one\ntwo\n");
  FILE* file = openRegularStream("plain.txt", "r");
  ASSERT_NE(file, nullptr);
  char text[8] = {};
  EXPECT_EQ(fread(text, 1, sizeof text, file), 4u);
  fclose(file);
  EXPECT_STREQ(text, "text");
}

}  // namespace
