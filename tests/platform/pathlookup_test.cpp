// Finding files whose names were given in another case.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/pathlookup.h"
#include "tests/support/temp_dir.h"

namespace {

// Builds small folder trees and checks which path findPathIgnoringCase returns for names given in
// another case or with backslashes. An exact name wins, then the first match in byte order; if
// some component has no match, the name comes back with only its separators changed. Several tests
// put names that differ only in case side by side, so they need a case-sensitive file system.
void makeDir(const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path; }

TEST(PathLookup, NamesThatExistComeBackMappedOnly) {
  TempDir dir;
  makeDir(dir.file("Books"));
  ASSERT_TRUE(writeWholeFile(dir.file("Books/MyBook.BIN"), "x"));
  EXPECT_EQ(findPathIgnoringCase(dir.file("Books/MyBook.BIN")), dir.file("Books/MyBook.BIN"));
  EXPECT_EQ(findPathIgnoringCase(dir.path() + "\\Books\\MyBook.BIN"), dir.file("Books/MyBook.BIN"));
}

TEST(PathLookup, EachComponentIsMatchedIgnoringCase) {
  TempDir dir;
  makeDir(dir.file("Books"));
  makeDir(dir.file("Books/Sub"));
  ASSERT_TRUE(writeWholeFile(dir.file("Books/MyBook.BIN"), "x"));
  ASSERT_TRUE(writeWholeFile(dir.file("Books/Sub/Libro.Bin"), "y"));
  // Only the spelling of names is corrected. Dots, doubled slashes and a closing slash come back
  // as given, so the path isn't shortened.
  struct Case {
    const char* given;
    const char* found;
  } cases[] = {
      {"books/mybook.bin", "Books/MyBook.BIN"},
      {"BOOKS/MYBOOK.BIN", "Books/MyBook.BIN"},
      {"books\\mybook.bin", "Books/MyBook.BIN"},
      {"books/sub/libro.bin", "Books/Sub/Libro.Bin"},
      {"Books/sub/LIBRO.bin", "Books/Sub/Libro.Bin"},
      {"books/./sub/../mybook.bin", "Books/./Sub/../MyBook.BIN"},
      {"books//mybook.bin", "Books//MyBook.BIN"},
      {"books/sub/", "Books/Sub/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(findPathIgnoringCase(dir.path() + "/" + c.given), dir.file(c.found)) << c.given;
  }
}

TEST(PathLookup, RelativeNamesResolveInTheWorkingFolder) {
  TempDir dir;
  WorkingFolder here(dir.path());
  ASSERT_TRUE(writeWholeFile(dir.file("Libro.BIN"), "x"));
  makeDir(dir.file("TB"));
  // A relative name stays relative: no folder and no "./" is put in front.
  EXPECT_EQ(findPathIgnoringCase("libro.bin"), "Libro.BIN");
  EXPECT_EQ(findPathIgnoringCase("LIBRO.BIN"), "Libro.BIN");
  EXPECT_EQ(findPathIgnoringCase("tb\\"), "TB/");
  EXPECT_EQ(findPathIgnoringCase("./libro.bin"), "./Libro.BIN");
}

TEST(PathLookup, FirstMatchInNameOrderWhenTheExactNameIsMissing) {
  TempDir dir;
  ASSERT_TRUE(writeWholeFile(dir.file("book.bin"), "lower"));
  ASSERT_TRUE(writeWholeFile(dir.file("BOOK.bin"), "upper"));
  ASSERT_TRUE(writeWholeFile(dir.file("Book.bin"), "mixed"));
  // The exact name wins; otherwise "BOOK.bin" < "Book.bin" < "book.bin" in byte order.
  EXPECT_EQ(findPathIgnoringCase(dir.file("Book.bin")), dir.file("Book.bin"));
  // No entry is spelled this way, so all three match. B (0x42) sorts before b (0x62) and O (0x4F)
  // before o (0x6F), which leaves BOOK.bin.
  EXPECT_EQ(findPathIgnoringCase(dir.file("book.BIN")), dir.file("BOOK.bin"));
}

TEST(PathLookup, InnerComponentsMatchOnlyFolders) {
  TempDir dir;
  ASSERT_TRUE(writeWholeFile(dir.file("DATA"), "a file, not a folder"));
  makeDir(dir.file("data"));
  ASSERT_TRUE(writeWholeFile(dir.file("data/x.bin"), "x"));
  // DATA sorts before data and also matches, but it is a file and can't lead to x.bin, so the
  // search has to pass over it.
  EXPECT_EQ(findPathIgnoringCase(dir.file("Data/X.BIN")), dir.file("data/x.bin"));
}

TEST(PathLookup, NothingMatchingGivesTheMappedName) {
  TempDir dir;
  makeDir(dir.file("Books"));
  // Books would match, but a half-corrected path is not returned: the first component keeps its
  // given case too.
  EXPECT_EQ(findPathIgnoringCase(dir.file("books/none.bin")), dir.file("books/none.bin"));
  EXPECT_EQ(findPathIgnoringCase(dir.path() + "\\nowhere\\x.bin"), dir.file("nowhere/x.bin"));
  EXPECT_EQ(findPathIgnoringCase(""), "");
  // Case is folded for ASCII letters only.
  ASSERT_TRUE(writeWholeFile(dir.file("\xC3\x89T\xC3\x89.bin"), "x"));
  // The accented letters differ in their second UTF-8 byte, 0x89 against 0xA9, and neither is
  // ASCII, so there is no match. Below, only the T and the extension differ, and the file is
  // found.
  EXPECT_EQ(findPathIgnoringCase(dir.file("\xC3\xA9t\xC3\xA9.bin")),
            dir.file("\xC3\xA9t\xC3\xA9.bin"));
  EXPECT_EQ(findPathIgnoringCase(dir.file("\xC3\x89t\xC3\x89.BIN")),
            dir.file("\xC3\x89T\xC3\x89.bin"));
}

}  // namespace
