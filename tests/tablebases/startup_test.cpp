// Tablebase start-up and the cache with the real probing layer, read from the log; damaged and
// partial table folders written by the tests.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>

#include "tests/support/allocation_failure.h"
#include "tests/support/watchdog.h"
#include "tests/tablebases/tablebase_test_util.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Registers lists of table folders with the global tablebases, then compares the log text, the
// largest table size, the cache fields and the scores of a few three-men positions with fixed
// expectations. Good tables are Debian's, used in place or copied to temporary folders where a
// test deletes, splits or damages them. Registration comes before probing, since it decides which
// tables can answer and how large the cache is. The tablebases object outlives each test, so tests
// register what they need instead of relying on an earlier one. Cases that end the program run
// apart from the test process.
constexpr const char* KqkFen = "4k3/8/8/8/8/8/8/3QK3 w - - 0 1";  // 32751 at ply 1
constexpr const char* KrkFen = "4k3/8/8/8/8/8/8/R3K3 w - - 0 1";  // 32743 at ply 1

std::string checkingNote(const std::string& folders) {
  return "## Checking for endgame tablebases in " + folders + "\n";
}
const std::string usingThree = "## Using 3-men Nalimov's Endgame Tablebases\n";
const std::string notFound = "## The Endgames Tablebases were don't found\n";
std::string allocatedNote(uint32_t bytes) {
  return "## Allocated " + std::to_string(bytes) + " bytes for EGTB cache\n";
}

TEST(TablebaseStartup, FolderWithTablesRegistersAndSizesTheCache) {
  {
    CapturedLog log(ProtocolKind::Extra);
    registerFolders(debianTables(), 1048576);
    EXPECT_EQ(log.textSinceStart(),
              checkingNote(debianTables()) + usingThree + allocatedNote(1048576));
    EXPECT_EQ(tablebases.maxMen, 3u);
    EXPECT_EQ(tablebases.cacheBytes, 1048576u);
    EXPECT_NE(tablebases.cache, nullptr);
    EXPECT_EQ(probeFen(KqkFen, 1).score, 32751);
  }
  {
    // Under UCI the cache is still resized, to 2000000 bytes, but the log gets no allocation note.
    CapturedLog log(ProtocolKind::UCI);
    registerFolders(debianTables(), 2000000);
    EXPECT_EQ(log.textSinceStart(), checkingNote(debianTables()) + usingThree);
    EXPECT_EQ(tablebases.cacheBytes, 2000000u);
    EXPECT_EQ(probeFen(KrkFen, 1).score, 32743);
  }
}

TEST(TablebaseStartup, NoTablesLeavesTheCacheAlone) {
  registerDebianTables();
  TempDir empty;
  CapturedLog log(ProtocolKind::Extra);
  // The old address is kept because an unchanged size alone would not show that the buffer stayed
  // in place. The 4096 requested below must not replace the 1048576 bytes of the first
  // registration.
  char* const buffer = tablebases.cache;
  registerFolders(empty.path(), 4096);
  EXPECT_EQ(log.textSinceStart(), checkingNote(empty.path()) + notFound);
  EXPECT_EQ(tablebases.maxMen, 0u);
  EXPECT_EQ(tablebases.cacheBytes, 1048576u);
  EXPECT_EQ(tablebases.cache, buffer);
  // Nothing answers from the tables registered before.
  EXPECT_FALSE(probeFen(KqkFen, 1).answered);
  // With no table, a new cache size changes nothing at all.
  tablebases.allocateCache(65536);
  EXPECT_EQ(tablebases.cacheBytes, 1048576u);
  EXPECT_EQ(tablebases.cache, buffer);
  EXPECT_EQ(log.textSinceStart(), checkingNote(empty.path()) + notFound);
}

TEST(TablebaseStartup, SameListTwiceDoesNothing) {
  TempDir folder;
  copyDebianTables(folder.path());
  // Cleared once only, and initTablebases is called directly from here on: registerFolders would
  // clear the stored list before the second call too, and the two lists would no longer match.
  tablebases.folders.clear();
  CapturedLog log(ProtocolKind::Extra);
  tablebases.initTablebases(folder.path(), 1048576);
  const std::string first = log.textSinceStart();
  EXPECT_EQ(first, checkingNote(folder.path()) + usingThree + allocatedNote(1048576));
  // With two tables gone and another cache size asked for, a second scan could not pass unnoticed:
  // it would add notes to the log, which must stay equal to the first text.
  ASSERT_EQ(unlink(folder.file("kqk.gtb.cp4").c_str()), 0);
  ASSERT_EQ(unlink(folder.file("krk.gtb.cp4").c_str()), 0);
  tablebases.initTablebases(folder.path(), 4096);
  EXPECT_EQ(log.textSinceStart(), first);
  EXPECT_EQ(tablebases.maxMen, 3u);
  EXPECT_EQ(tablebases.cacheBytes, 1048576u);
}

TEST(TablebaseStartup, EmptyListScansTheWorkingFolderEveryTime) {
  TempDir folder;
  copyDebianTables(folder.path());
  WorkingFolder here(folder.path());
  // The stored list now equals the empty list passed below, so a plain comparison of the two would
  // skip even the first scan. The log must show three scans for three calls.
  tablebases.folders.clear();
  CapturedLog log(ProtocolKind::Extra);
  tablebases.initTablebases("", 1048576);
  EXPECT_EQ(tablebases.maxMen, 3u);
  EXPECT_EQ(probeFen(KqkFen, 1).score, 32751);
  tablebases.initTablebases("", 65536);
  EXPECT_EQ(tablebases.cacheBytes, 65536u);
  // These relative names reach the copies only while the temporary folder is the working folder.
  for (const char* name : debianTableNames)
    ASSERT_EQ(unlink((std::string(name) + ".gtb.cp4").c_str()), 0);
  tablebases.initTablebases("", 1048576);
  EXPECT_EQ(tablebases.maxMen, 0u);
  EXPECT_FALSE(probeFen(KqkFen, 1).answered);
  // The last scan finds nothing, so it ends with the not-found note and has no allocation note,
  // although it asked for 1048576 bytes.
  EXPECT_EQ(log.textSinceStart(), checkingNote("") + usingThree + allocatedNote(1048576) +
                                      checkingNote("") + usingThree + allocatedNote(65536) +
                                      checkingNote("") + notFound);
}

TEST(TablebaseStartup, FolderLists) {
  // kqk alone in one folder, krk alone in another, all five in a third.
  TempDir queens, rooks, all;
  ASSERT_TRUE(
      writeWholeFile(queens.file("kqk.gtb.cp4"), readWholeFile(debianTables() + "/kqk.gtb.cp4")));
  ASSERT_TRUE(
      writeWholeFile(rooks.file("krk.gtb.cp4"), readWholeFile(debianTables() + "/krk.gtb.cp4")));
  copyDebianTables(all.path());
  const std::string missing = all.path() + "/no such folder";
  struct Case {
    std::string list;
    // The pawn table lies only in the third folder, so an answer for it proves that the working
    // folder was scanned. Queen or rook alone could come from a named folder.
    bool queen, rook, pawn;
  };
  // Both separators are covered, and an empty piece counts wherever it stands. The list
  // queens;;missing has three pieces: the first gives kqk, the empty one adds all five tables from
  // the working folder, and the last adds nothing.
  const Case cases[] = {
      {queens.path() + "," + rooks.path(), true, true, false},
      {queens.path() + ";" + rooks.path(), true, true, false},
      {missing + ";" + queens.path(), true, false, false},
      {missing, false, false, false},
      {queens.path() + ";;" + missing, true, true, true},  // the empty piece: working folder
      {"," + rooks.path(), true, true, true},
      {rooks.path() + ";", true, true, true},
  };
  WorkingFolder here(all.path());
  for (const Case& c : cases) {
    registerFolders(c.list);
    // The condition groups as (queen or rook) ? 3 : 0; a list that finds no table must leave 0,
    // not the 3 of the case before.
    EXPECT_EQ(tablebases.maxMen, c.queen || c.rook ? 3u : 0u) << c.list;
    EXPECT_EQ(probeFen(KqkFen, 1).answered, c.queen) << c.list;
    EXPECT_EQ(probeFen(KrkFen, 1).answered, c.rook) << c.list;
    EXPECT_EQ(probeFen("4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", 1).answered, c.pawn) << c.list;
  }
}

TEST(TablebaseStartup, FoldersAreFoundIgnoringCase) {
  TempDir top;
  ASSERT_EQ(mkdir(top.file("Endgame").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(top.file("Endgame/GTB4").c_str(), 0755), 0);
  copyDebianTables(top.file("Endgame/GTB4"));
  WorkingFolder here(top.path());
  // Besides the letter case, these lists try backslashes with a trailing one, and a folder that
  // does not exist ahead of the good one.
  for (const char* list : {"endgame/gtb4", "endgame\\gtb4\\", "nothing;ENDGAME/gtb4"}) {
    registerFolders(list);
    EXPECT_EQ(tablebases.maxMen, 3u) << list;
    EXPECT_EQ(probeFen(KqkFen, 1).score, 32751) << list;
  }
  // A name that is only the beginning of GTB4 must not match it.
  registerFolders("endgame/gtb");
  EXPECT_EQ(tablebases.maxMen, 0u);
}

// A folder below top whose path is exactly length characters long, made level by level of
// names of the letter.
std::string folderOfLength(const TempDir& top, size_t length, char letter) {
  std::string path = top.path();
  while (path.size() < length) {
    const size_t left = length - path.size();  // a separator and a name
    size_t piece = std::min<size_t>(200, left - 1);
    if (left - 1 - piece == 1) --piece;  // never leave room for a separator alone
    path += "/" + std::string(piece, letter);
    if (mkdir(path.c_str(), 0755) != 0) {
      path.clear();  // the caller's size test fails
      break;
    }
  }
  return path;
}

std::string leftOutNote(const std::string& folder) {
  return "## Tablebase folder left out, longer than 1009 characters: " + folder + "\n";
}

// The library builds each file's path in a buffer of its own: a folder longer than it can take
// is left out of the list with a note, and the other folders of the list still serve.
TEST(TablebaseStartup, FolderTooLongForTheLibraryIsLeftOut) {
  const std::string missing = "/" + std::string(4200, 'a');
  {
    CapturedLog log(ProtocolKind::Extra);
    registerFolders(missing + ";" + debianTables());
    EXPECT_EQ(log.textSinceStart(), checkingNote(missing + ";" + debianTables()) +
                                        leftOutNote(missing) + usingThree + allocatedNote(1048576));
    EXPECT_EQ(tablebases.maxMen, 3u);
    EXPECT_EQ(probeFen(KqkFen, 1).score, 32751);
  }
  // Real folders with the tables in them: up to the limit they serve, beyond it they are left
  // out. The limit counts the folder as found on the disk.
  TempDir top;
  const std::string longest = folderOfLength(top, 1009, 'd'), over = folderOfLength(top, 1010, 'e');
  ASSERT_EQ(longest.size(), 1009u);
  ASSERT_EQ(over.size(), 1010u);
  copyDebianTables(longest);
  copyDebianTables(over);
  {
    CapturedLog log(ProtocolKind::Extra);
    registerFolders(longest);
    EXPECT_EQ(log.textSinceStart(), checkingNote(longest) + usingThree + allocatedNote(1048576));
    EXPECT_EQ(probeFen(KrkFen, 1).score, 32743);
  }
  for (const std::string& list : {over, over + "/", over + "," + over}) {
    CapturedLog log(ProtocolKind::Extra);
    registerFolders(list);
    std::string notes;
    for (size_t at = 0; at != std::string::npos; at = list.find(',', at + 1))
      notes += leftOutNote(over + (list.back() == '/' ? "/" : ""));
    EXPECT_EQ(log.textSinceStart(), checkingNote(list) + notes + notFound) << list.size();
    EXPECT_EQ(tablebases.maxMen, 0u);
    EXPECT_FALSE(probeFen(KrkFen, 1).answered);
  }
  // Under UCI the note is an info string to the interface, which the log copies.
  {
    CapturedLog log(ProtocolKind::UCI);
    CaptureStdout();
    registerFolders(over + ";" + debianTables());
    const std::string said =
        "info string Tablebase folder left out, longer than 1009 "
        "characters: " +
        over.substr(0, 40) + "...\n";
    EXPECT_EQ(GetCapturedStdout(), said);
    EXPECT_EQ(log.textSinceStart(), checkingNote(over + ";" + debianTables()) + said + usingThree);
    EXPECT_EQ(probeFen(KqkFen, 1).score, 32751);
  }
}

// The library opens every table name in every folder: a FIFO, or a link to one, under a table's
// name counts as a missing table and is never opened, and the folder's other tables still serve.
TEST(TablebaseStartup, TableNamesThatAreNoRegularFilesCountAsMissing) {
  TempDir later;
  copyDebianTables(later.path());
  const struct {
    const char* name;
    const char* odd;  // the file made a FIFO, or a link to a FIFO
    bool link;
  } cases[] = {
      {"a FIFO", "kqk.gtb.cp4", false},
      {"a link to a FIFO", "kqk.gtb.cp4", true},
      {"a FIFO of a four-men name", "kqkr.gtb.cp4", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder;
    copyDebianTables(folder.path());
    remove(folder.file(c.odd).c_str());
    if (c.link) {
      ASSERT_EQ(mkfifo(later.file("fifo").c_str(), 0644), 0);
      ASSERT_EQ(symlink(later.file("fifo").c_str(), folder.file(c.odd).c_str()), 0);
    } else {
      ASSERT_EQ(mkfifo(folder.file(c.odd).c_str(), 0644), 0);
    }
    const bool queen = std::string(c.odd) != "kqk.gtb.cp4";
    Watchdog limit(20);
    registerFolders(folder.path());
    EXPECT_EQ(tablebases.maxMen, 3u);
    EXPECT_EQ(probeFen(KqkFen, 1).answered, queen);
    EXPECT_EQ(probeFen(KrkFen, 1).score, 32743);
    // A later folder's file of the same name serves.
    registerFolders(folder.path() + ";" + later.path());
    EXPECT_EQ(probeFen(KqkFen, 1).score, 32751);
    EXPECT_EQ(probeFen(KrkFen, 1).score, 32743);
    remove(later.file("fifo").c_str());
  }
}

// Writes the Debian tables into folder with kqk's header kept and every block after it
// overwritten.
void writeOverwrittenBlocks(const std::string& folder) {
  copyDebianTables(folder);
  std::string bytes = readWholeFile(debianTables() + "/kqk.gtb.cp4");
  // Bytes 32 and 33 hold the offset of the first overwritten byte, low byte first: 0x2C and 0x01
  // would give 0x012C, or 300. The uint8_t casts keep a byte of 0x80 or more from being
  // sign-extended where char is signed.
  const uint32_t start = uint32_t(uint8_t(bytes[32])) | uint32_t(uint8_t(bytes[33])) << 8;
  // The fixed seed writes the same damage on every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (size_t i = start; i < bytes.size(); ++i) bytes[i] = char(random());
  ASSERT_TRUE(writeWholeFile(folder + "/kqk.gtb.cp4", bytes));
}

TEST(TablebaseStartup, NewRegistrationDropsEverythingBefore) {
  registerDebianTables();
  ASSERT_EQ(probeFen(KqkFen, 1).score, 32751);  // now in the library's cache
  TempDir empty;
  registerFolders(empty.path());
  EXPECT_EQ(tablebases.maxMen, 0u);
  EXPECT_FALSE(probeFen(KqkFen, 1).answered);

  registerDebianTables();
  ASSERT_EQ(probeFen(KqkFen, 1).score, 32751);
  TempDir damaged;
  writeOverwrittenBlocks(damaged.path());
  registerFolders(damaged.path());
  EXPECT_EQ(tablebases.maxMen, 3u);
  // The position was answered from the good table just before, so a block left in the cache would
  // still answer here. No answer shows that the earlier blocks are gone as well as the earlier
  // folder.
  EXPECT_FALSE(probeFen(KqkFen, 1).answered);
  EXPECT_EQ(probeFen(KrkFen, 1).score, 32743);
}

TEST(TablebaseStartup, ZeroBytesReleasesTheCache) {
  CapturedLog log(ProtocolKind::Extra);
  registerFolders(debianTables(), 0);
  EXPECT_EQ(log.textSinceStart(), checkingNote(debianTables()) + usingThree + allocatedNote(0));
  EXPECT_EQ(tablebases.cache, nullptr);
  EXPECT_EQ(tablebases.cacheBytes, 0u);
  // The counter is global and keeps its value from earlier probes, so the test compares it with
  // this snapshot rather than with zero.
  const uint64_t hits = tablebases.hits;
  EXPECT_FALSE(probeFen(KqkFen, 1).answered);
  EXPECT_FALSE(probeFen(KrkFen, 1).answered);
  EXPECT_EQ(tablebases.hits, hits);
  // A cache again: the tables answer (a probe without cache never reached the library).
  tablebases.allocateCache(1048576);
  EXPECT_EQ(probeFen(KqkFen, 1).score, 32751);
  EXPECT_EQ(probeFen(KrkFen, 1).score, 32743);
}

TEST(TablebaseStartup, CacheBelowThirtyTwoBytesEndsTheProgram) {
  for (uint32_t bytes : {1u, 16u, 31u}) {
    const ChildRun run = runInChild([bytes] { registerFolders(debianTables(), bytes); });
    EXPECT_EQ(run.exitCode, 1) << bytes;
    EXPECT_EQ(run.log,
              checkingNote(debianTables()) + usingThree + "## I couldn't allocate EGTB cache\n")
        << bytes;
    EXPECT_EQ(run.standardError,
              "I couldn't allocate EGTB cache (" + std::to_string(bytes) + " bytes)\n");
    EXPECT_EQ(run.standardOutput, "");
  }
  // Thirty-two bytes are taken (the library raises them to its own least size).
  CapturedLog log(ProtocolKind::Extra);
  registerFolders(debianTables(), 32);
  EXPECT_EQ(log.textSinceStart(), checkingNote(debianTables()) + usingThree + allocatedNote(32));
  EXPECT_EQ(probeFen(KqkFen, 1).score, 32751);
}

TEST(TablebaseStartup, CacheRefusedByTheMemoryLimitEndsTheProgram) {
  expectAllocationFailureExit(
      [] {
        engine->log->isOpen = false;
        registerFolders(debianTables(), 1048576);
        engine->log->isOpen = true;
      },
      [] { tablebases.allocateCache(3u << 30); }, "## I couldn't allocate EGTB cache\n",
      "I couldn't allocate EGTB cache (3072 MB)\n");
}

// The damaged kqk variants: each leaves the other four Debian files whole.
TEST(TablebaseStartup, DamagedTableGivesNoAnswerAndNoCrash) {
  const std::string whole = readWholeFile(debianTables() + "/kqk.gtb.cp4");
  ASSERT_FALSE(whole.empty()) << debianTables();
  struct Damage {
    const char* name;
    // Receives the path of the kqk copy. An ASSERT that fails inside returns from this function
    // only, not from the test.
    std::function<void(const std::string& path)> apply;
  };
  const Damage damages[] = {
      {"missing", [](const std::string& path) { ASSERT_EQ(unlink(path.c_str()), 0); }},
      {"empty", [](const std::string& path) { ASSERT_TRUE(writeWholeFile(path, "")); }},
      {"a folder",
       [](const std::string& path) {
         ASSERT_EQ(unlink(path.c_str()), 0);
         ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
       }},
      {"a dangling link",
       [](const std::string& path) {
         ASSERT_EQ(unlink(path.c_str()), 0);
         // The target is never created, so the name is present in the folder but opening it fails.
         ASSERT_EQ(symlink((path + ".gone").c_str(), path.c_str()), 0);
       }},
      {"cut short",
       [&whole](const std::string& path) {
         ASSERT_TRUE(writeWholeFile(path, whole.substr(0, whole.size() / 2)));
       }},
      {"random bytes",
       [&whole](const std::string& path) {
         std::string bytes(whole.size(), '\0');
         std::mt19937 random(11);
         for (char& b : bytes) b = char(random());
         ASSERT_TRUE(writeWholeFile(path, bytes));
       }},
      {"byte 34 changed",
       [&whole](const std::string& path) {
         std::string bytes = whole;
         // XOR with a nonzero value changes the byte whatever it held, for example 0x00 to 0x5A,
         // and the rest of the file stays as it was.
         bytes[34] = char(bytes[34] ^ 0x5A);
         ASSERT_TRUE(writeWholeFile(path, bytes));
       }},
      {"blocks overwritten", [](const std::string&) {}},
  };
  for (const Damage& damage : damages) {
    TempDir folder;
    // This damage is done while the folder is filled, and its apply is empty. The text must match
    // the name in the table above, or kqk would stay whole and the checks below would fail.
    if (std::string(damage.name) == "blocks overwritten")
      writeOverwrittenBlocks(folder.path());
    else
      copyDebianTables(folder.path());
    damage.apply(folder.file("kqk.gtb.cp4"));
    registerFolders(folder.path());
    // Still 3, because the four undamaged tables are three-men tables too.
    EXPECT_EQ(tablebases.maxMen, 3u) << damage.name;
    EXPECT_FALSE(probeFen(KqkFen, 1).answered) << damage.name;
    // The same position with the colours swapped and Black to move, so the damaged table must stay
    // silent for either side.
    EXPECT_FALSE(probeFen("3qk3/8/8/8/8/8/8/4K3 b - - 0 1", 1).answered) << damage.name;
    EXPECT_EQ(probeFen(KrkFen, 1).score, 32743) << damage.name;
  }
}

}  // namespace
