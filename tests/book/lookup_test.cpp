// The book file: record format, keys, the bounded binary search and files that are not books.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <random>

#include "tests/book/book_test_util.h"

namespace {

// Looks a literal key up through a counting stream.
struct Lookup {
  bool found;
  BookRecord record;
  int reads;
};

Lookup lookUp(const std::string& path, uint64_t key) {
  initBoardOnce();
  auto* probe = new ProbeStream;
  OpeningBook book(path, std::unique_ptr<BookStream>(probe));
  Lookup out{false, BookRecord(), 0};
  if (!book.open()) return out;
  const uint64_t saved = position.hashKey;
  position.hashKey = key;
  out.found = book.findRecord(position, out.record);
  position.hashKey = saved;
  out.reads = probe->reads;
  return out;
}

int readBound(int64_t records) {
  return records == 0 ? 0 : static_cast<int>(std::floor(std::log2(double(records)))) + 1;
}

TEST(BookFormat, RecordsAreLittleEndianFieldByField) {
  const unsigned char bytes[24] = {0x84, 0x96, 0xBA, 0x8C, 0x49, 0x68, 0x76, 0xCE,
                                   0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0xFF, 0xFF,
                                   0x10, 0x00, 0x00, 0x80, 0x20, 0x00, 0x00, 0x00};
  const BookRecord r = decodeBookRecord(bytes);
  EXPECT_EQ(r.key, 0xCE7668498CBA9684ull);
  EXPECT_EQ(r.whiteWins, 0x04030201u);
  EXPECT_EQ(r.blackWins, 0xFFFFFFFFu);
  EXPECT_EQ(r.draws, 0x80000010u);
  EXPECT_EQ(r.annotation, 32u);
  // The fixture writes the same bytes.
  const std::string written =
      encodeBookRecord({0xCE7668498CBA9684ull, 0x04030201u, 0xFFFFFFFFu, 0x80000010u, 32});
  EXPECT_EQ(written, std::string(reinterpret_cast<const char*>(bytes), 24));
}

TEST(BookFormat, HandWrittenRecordAfterKingPawnOpeningIsTheOnlyBookMove) {
  // The key of the position after 1. e4, written byte by byte, not through the fixture.
  const unsigned char bytes[24] = {0x84, 0x96, 0xBA, 0x8C, 0x49, 0x68, 0x76, 0xCE, 10, 0, 0, 0,
                                   5,    0,    0,    0,    3,    0,    0,    0,    0,  0, 0, 0};
  TempDir dir;
  ASSERT_TRUE(
      writeWholeFile(dir.file("libro.bin"), std::string(reinterpret_cast<const char*>(bytes), 24)));
  EXPECT_EQ(keyAfterMoves("e2e4"), 0xCE7668498CBA9684ull);
  Position& pos = newGameAfter("");
  OpeningBook book(dir.file("libro.bin"));
  uint32_t bookMoves = 99;
  uint64_t w = 0, b = 0, d = 0;
  EXPECT_EQ(book.sumChildRecords(pos, bookMoves, w, b, d), 18u);
  EXPECT_EQ(bookMoves, 1u);
  EXPECT_EQ(w, 10u);
  EXPECT_EQ(b, 5u);
  EXPECT_EQ(d, 3u);
  for (uint32_t seed : {0u, 1u, 12345u}) {
    fixBookSeed(seed);
    Move move = 7;
    EXPECT_EQ(moveToCoordinate(book.chooseBookMove(move, pos)), "e2e4");
    EXPECT_EQ(moveToCoordinate(move), "e2e4");
  }
  releaseBookSeed();
}

TEST(BookLookup, KnownKeysAreFoundWithinTheReadBound) {
  TempDir dir;
  // Keys differing only in the low half, only in the high half, and keys with the top bit set
  // (after every other key in unsigned order).
  const uint64_t keys[] = {
      0x0000000000000001ull, 0x0000000100000005ull, 0x0000000100000007ull, 0x00000001FFFFFFFFull,
      0x0000000200000000ull, 0x0000000200000005ull, 0x7FFFFFFFFFFFFFFFull, 0x8000000000000000ull,
      0x80000000FFFFFFFFull, 0xFFFFFFFF00000000ull, 0xFFFFFFFFFFFFFFFEull, 0xFFFFFFFFFFFFFFFFull,
  };
  BookWriter writer;
  // Added in a scrambled order: the fixture sorts by unsigned key.
  for (int i : {7, 3, 11, 0, 5, 9, 1, 10, 2, 8, 4, 6})
    writer.add(keys[i], 100 + i, 200 + i, 300 + i, i);
  ASSERT_TRUE(writer.write(dir.file("b.bin")));
  const std::string data = readWholeFile(dir.file("b.bin"));
  ASSERT_EQ(data.size(), 12u * 24u);
  // Top-bit keys last: the final record's key bytes are all 0xFF.
  EXPECT_EQ(data.substr(11 * 24, 8), std::string(8, '\xFF'));
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    const Lookup got = lookUp(dir.file("b.bin"), keys[i]);
    ASSERT_TRUE(got.found);
    EXPECT_EQ(got.record.key, keys[i]);
    EXPECT_EQ(got.record.whiteWins, 100u + i);
    EXPECT_EQ(got.record.blackWins, 200u + i);
    EXPECT_EQ(got.record.draws, 300u + i);
    EXPECT_EQ(got.record.annotation, uint32_t(i));
    EXPECT_LE(got.reads, readBound(12));
  }
  // Keys between records, before the first and (none after the last: it is the largest key).
  const uint64_t absent[] = {0,
                             0x0000000100000006ull,
                             0x0000000100000000ull,
                             0x0000000300000005ull,
                             0x8000000000000001ull,
                             0x7FFFFFFFFFFFFFFEull,
                             0xFFFFFFFF00000001ull};
  for (uint64_t key : absent) {
    const Lookup got = lookUp(dir.file("b.bin"), key);
    EXPECT_FALSE(got.found) << std::hex << key;
    EXPECT_LE(got.reads, readBound(12));
  }
}

TEST(BookLookup, ShortFilesHoldOnlyTheirWholeRecords) {
  TempDir dir;
  const uint64_t a = 0x10, b = 0x20, c = 0x30;
  BookWriter writer;
  writer.add(a, 1, 2, 3).add(b, 4, 5, 6).add(c, 7, 8, 9);
  const std::string three = writer.bytes();
  struct Case {
    const char* name;
    size_t length;
    bool findA, findB, findC;
  } cases[] = {
      {"one record", 24, true, false, false},
      {"23 bytes", 23, false, false, false},
      {"empty", 0, false, false, false},
      {"50 bytes", 50, true, true, false},  // the third record's key bytes are present
      {"71 bytes", 71, true, true, false},
      {"72 bytes", 72, true, true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_TRUE(writeWholeFile(dir.file("b.bin"), three.substr(0, k.length)));
    const Lookup la = lookUp(dir.file("b.bin"), a);
    const Lookup lb = lookUp(dir.file("b.bin"), b);
    const Lookup lc = lookUp(dir.file("b.bin"), c);
    EXPECT_EQ(la.found, k.findA);
    EXPECT_EQ(lb.found, k.findB);
    EXPECT_EQ(lc.found, k.findC);
    const int64_t records = static_cast<int64_t>(k.length / 24);
    for (const Lookup& l : {la, lb, lc}) EXPECT_LE(l.reads, readBound(records));
    if (k.findB) {
      EXPECT_EQ(lb.record.draws, 6u);
    }
  }
}

TEST(BookLookup, AFailedReadEndsTheLookupWithoutComparingItsBuffer) {
  TempDir dir;
  BookWriter writer;
  for (uint64_t k = 1; k <= 15; ++k) writer.add(k << 40, uint32_t(k), 0, 0);
  writer.add(0xFFFFFFFFFFFFFFFFull, 77, 0, 0);  // what the failed read leaves in the buffer
  ASSERT_TRUE(writer.write(dir.file("b.bin")));
  initBoardOnce();
  // Without failures the all-ones key takes 5 reads; each failing read ends the lookup at once.
  for (int failAt = 1; failAt <= 5; ++failAt) {
    SCOPED_TRACE(failAt);
    auto* probe = new ProbeStream(failAt);
    OpeningBook book(dir.file("b.bin"), std::unique_ptr<BookStream>(probe));
    ASSERT_TRUE(book.open());
    position.hashKey = 0xFFFFFFFFFFFFFFFFull;
    BookRecord record;
    EXPECT_FALSE(book.findRecord(position, record));
    EXPECT_EQ(probe->reads, failAt);
    EXPECT_EQ(record.whiteWins, 0u);  // untouched
  }
  // A file that claims more bytes than it holds: reads past its end fail, nothing is found
  // there, and what lies in the real part is still found when the search stays inside it.
  auto* probe = new ProbeStream;
  probe->extraSize = int64_t(24) * 1000;
  OpeningBook book(dir.file("b.bin"), std::unique_ptr<BookStream>(probe));
  ASSERT_TRUE(book.open());
  position.hashKey = 0xFFFFFFFFFFFFFFFFull;
  BookRecord record;
  EXPECT_FALSE(book.findRecord(position, record));
  EXPECT_EQ(probe->reads, 1);  // the first middle lies past the end
  position.newGame();
}

TEST(BookLookup, RandomFilesEndEveryLookupWithinTheBound) {
  TempDir dir;
  std::mt19937_64 random(20261227);
  for (int file = 0; file < 150; ++file) {
    const size_t length = static_cast<size_t>(random() % 3000);
    std::string bytes(length, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    ASSERT_TRUE(writeWholeFile(dir.file("r.bin"), bytes));
    const int64_t records = static_cast<int64_t>(length / 24);
    for (int probe = 0; probe < 12; ++probe) {
      // Keys of the file itself half of the time (an unsorted file may still miss them).
      uint64_t key = random();
      if (records > 0 && (probe & 1)) {
        const size_t at = static_cast<size_t>(random() % records) * 24;
        key = decodeBookRecord(reinterpret_cast<const unsigned char*>(bytes.data() + at)).key;
      }
      const Lookup got = lookUp(dir.file("r.bin"), key);
      ASSERT_LE(got.reads, readBound(records)) << "length " << length;
      if (got.found) {
        EXPECT_EQ(got.record.key, key);
      }
    }
  }
}

TEST(BookLookup, UnsortedRecordsGiveWhatTheBoundedSearchFinds) {
  TempDir dir;
  // 31 records in descending order: only the middle one lies where the search looks first.
  std::string bytes;
  for (uint64_t k = 31; k >= 1; --k) bytes += encodeBookRecord({k * 1000, uint32_t(k), 0, 0, 0});
  ASSERT_TRUE(writeWholeFile(dir.file("u.bin"), bytes));
  int found = 0;
  for (uint64_t k = 1; k <= 31; ++k) {
    const Lookup got = lookUp(dir.file("u.bin"), k * 1000);
    EXPECT_LE(got.reads, readBound(31));
    if (got.found) {
      ++found;
      EXPECT_EQ(got.record.whiteWins, uint32_t(k));
    }
  }
  EXPECT_TRUE(lookUp(dir.file("u.bin"), 16000).found);
  EXPECT_LT(found, 31);
}

TEST(BookLookup, RecordsPastFourGibibytesAreFound) {
  TempDir dir;
  const std::string path = dir.file("big.bin");
  const int64_t first = (int64_t(1) << 32) / 24 + 1;  // the first record starting past 4 GiB
  const uint64_t keys[] = {0x0123456789ABCDEFull, 0x1111111111111111ull, 0x8888888888888888ull,
                           0xF0F0F0F0F0F0F0F0ull, 0xFFFFFFFFFFFFFFF0ull};
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  {
    // A file system without holes would have to write gigabytes of zeros: ask first.
    struct stat probe;
    const bool holes = ftruncate(fd, int64_t(1) << 30) == 0 && fstat(fd, &probe) == 0 &&
                       probe.st_blocks * 512 < (int64_t(1) << 20);
    if (!holes) {
      close(fd);
      GTEST_SKIP() << "no sparse files here";
    }
  }
  bool written = true;
  for (int i = 0; i < 5; ++i) {
    const std::string record = encodeBookRecord({keys[i], uint32_t(i + 1), 0, 0, 0});
    written = written && pwrite(fd, record.data(), 24, (first + i) * 24) == 24;
  }
  struct stat info;
  fstat(fd, &info);
  close(fd);
  if (!written || info.st_blocks * 512 > (int64_t(64) << 20))
    GTEST_SKIP() << "no sparse files here";
  ASSERT_GT(info.st_size, int64_t(1) << 32);
  // The zero records before them sort first (key 0).
  for (int i = 0; i < 5; ++i) {
    const Lookup got = lookUp(path, keys[i]);
    ASSERT_TRUE(got.found) << i;
    EXPECT_EQ(got.record.whiteWins, uint32_t(i + 1));
    EXPECT_LE(got.reads, readBound(first + 5));
  }
  EXPECT_FALSE(lookUp(path, 0x9999999999999999ull).found);
  const Lookup zero = lookUp(path, 0);
  EXPECT_TRUE(zero.found);
}

}  // namespace
