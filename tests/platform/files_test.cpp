// Paths with "\" separators, folders and exclusive file creation.
#include <gtest/gtest.h>

#include "platform/files.h"
#include "tests/support/temp_dir.h"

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
  FILE* first = createFileExclusive("log.txt");
  ASSERT_NE(first, nullptr);
  fputs("first", first);
  fclose(first);
  EXPECT_EQ(createFileExclusive("log.txt"), nullptr);
  EXPECT_EQ(readWholeFile(dir.file("log.txt")), "first");  // untouched
}

}  // namespace
