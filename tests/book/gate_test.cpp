// The book as the search consults it: the gate, the effects of a book move, the repetition
// guard, files that are no books (a FIFO among them), the file's lifetime and names given in
// another case.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include "book/bookgate.h"
#include "tests/book/book_test_util.h"
#include "tests/support/watchdog.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

int openDescriptors() {
  int count = 0;
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return -1;
  while (struct dirent* entry = readdir(dir))
    if (entry->d_name[0] != '.') ++count;
  closedir(dir);
  return count;
}

class BookGate : public ::testing::Test {
 protected:
  void SetUp() override {
    initBoardOnce();
    settings.gameVariant = Variant::Normal;
    settings.ownBook = true;
    settings.bookFile = dir.file("libro.bin");
    searcher.mode = SearchMode::Think;
    fixBookSeed(11);
    BookWriter writer;
    writer.addLine("e2e4", 10, 0, 0)
        .addLine("e2e4 e7e5", 0, 10, 0)
        .addLine("e2e4 e7e5 g1f3", 5, 0, 0);
    ASSERT_TRUE(writer.write(dir.file("libro.bin")));
  }
  void TearDown() override {
    releaseBookSeed();
    position.newGame();
  }
  // Marks the searcher's fields so that a change shows.
  void markSearcher() {
    searcher.bookMove = 0;
    searcher.score = 55;
    searcher.ponderMove = 1234;
  }
  void expectSearcherUntouched() {
    EXPECT_EQ(searcher.bookMove, 0);
    EXPECT_EQ(searcher.score, 55);
    EXPECT_EQ(searcher.ponderMove, 1234u);
  }

  BookStateGuard guard;
  TempDir dir;
};

TEST_F(BookGate, ClosedGateConsultsNothing) {
  struct Case {
    const char* name;
    void (*set)();
  } cases[] = {
      {"book off", [] { settings.ownBook = false; }},
      {"pondering", [] { searcher.mode = SearchMode::Ponder; }},
      {"analysing", [] { searcher.mode = SearchMode::Analyse; }},
      {"set up from FEN",
       [] { position.setFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"); }},
      {"gate at 60", [] { position.bookGate = 60; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.ownBook = true;
    searcher.mode = SearchMode::Think;
    newGameAfter("");
    c.set();
    markSearcher();
    CapturedLog log(ProtocolKind::WB);
    CaptureStdout();
    EXPECT_EQ(playBookMove(position), 0u);
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(log.textSinceStart(), "");
    expectSearcherUntouched();
  }
  // The same position with the gate open plays from the book.
  settings.ownBook = true;
  searcher.mode = SearchMode::Think;
  newGameAfter("");
  position.bookGate = 59;
  EXPECT_EQ(moveToCoordinate(playBookMove(position)), "e2e4");
}

TEST_F(BookGate, ABookMoveSetsTheSearcherAndSpeaksOnlyUnderWinBoard) {
  struct Case {
    ProtocolKind kind;
    SearchMode mode;
    const char* moves;
    const char* printed;
  } cases[] = {
      {ProtocolKind::WB, SearchMode::Think, "", "0 1 0 0 e4 (Book move)\n"},
      {ProtocolKind::WB, SearchMode::Think, "e2e4 e7e5", "0 1 0 0 Nf3 (Book move)\n"},
      {ProtocolKind::UCI, SearchMode::Think, "", ""},
      {ProtocolKind::Extra, SearchMode::Think, "", ""},
      {ProtocolKind::WB, SearchMode::Idle, "e2e4", "0 1 0 0 e5 (Book move)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.moves) + " protocol " + std::to_string(int(c.kind)));
    searcher.mode = c.mode;
    Position& pos = newGameAfter(c.moves);
    const uint64_t key = pos.hashKey;
    markSearcher();
    CapturedLog log(c.kind);
    CaptureStdout();
    const Move move = playBookMove(pos);
    EXPECT_EQ(GetCapturedStdout(), c.printed);
    ASSERT_NE(move, 0u);
    EXPECT_EQ(childKey(pos, move),
              keyAfterMoves(std::string(c.moves) + " " + moveToCoordinate(move)));
    EXPECT_EQ(searcher.bookMove, 1);
    EXPECT_EQ(searcher.score, 0);
    EXPECT_EQ(searcher.ponderMove, 0u);
    EXPECT_EQ(pos.hashKey, key);  // the position is as it was
    EXPECT_LT(pos.bookGate, 60);
  }
  // Without an engine object nothing is printed either.
  Engine* saved = engine;
  engine = nullptr;
  newGameAfter("");
  CaptureStdout();
  EXPECT_NE(playBookMove(position), 0u);
  EXPECT_EQ(GetCapturedStdout(), "");
  engine = saved;
}

TEST_F(BookGate, ALineThatRepeatsAThirdTimeClosesTheBookForTheGame) {
  // Knights out and back twice: Black to move, and ...Ng8 would bring the start position a
  // third time. ...e5 is in the book, yet the book is given up for this game.
  const std::string shuffle = "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1";
  BookWriter writer;
  writer.addLine(shuffle + " e7e5", 0, 50, 0)
      .addLine(shuffle + " e7e5 d2d4", 50, 0, 0)
      .addLine("e2e4", 10, 0, 0)
      .addLine(shuffle + " f6g8", 0, 50, 0);  // the start position itself is a child here
  ASSERT_TRUE(writer.write(dir.file("libro.bin")));
  // The same book move two plies earlier in the shuffle is played.
  Position& early = newGameAfter("g1f3 g8f6 f3g1");
  BookWriter control;
  control.addLine("g1f3 g8f6 f3g1 e7e5", 0, 50, 0);
  ASSERT_TRUE(control.write(dir.file("control.bin")));
  settings.bookFile = dir.file("control.bin");
  EXPECT_EQ(moveToCoordinate(playBookMove(early)), "e7e5");
  EXPECT_EQ(early.bookGate, 0);

  settings.bookFile = dir.file("libro.bin");
  Position& pos = newGameAfter(shuffle);
  markSearcher();
  {
    CapturedLog log;
    EXPECT_EQ(playBookMove(pos), 0u);
    EXPECT_EQ(pos.bookGate, 70);
    expectSearcherUntouched();
    // The statistics pass counted ...e5 only: the third occurrence is passed over.
    EXPECT_NE(log.textSinceStart().find("and there are 1 possible moves in the book"),
              std::string::npos);
  }
  // Later book positions of the same game are not consulted.
  playCoordinateMoves(pos, "e7e5");
  {
    CapturedLog log;
    EXPECT_EQ(playBookMove(pos), 0u);
    EXPECT_EQ(log.textSinceStart(), "");
  }
  // A new game opens the gate again.
  Position& fresh = newGameAfter("");
  EXPECT_EQ(fresh.bookGate, 0);
  EXPECT_EQ(moveToCoordinate(playBookMove(fresh)), "e2e4");
}

TEST_F(BookGate, FilesThatAreNoBooksGiveNoMove) {
  WorkingFolder here(dir.path());
  settings.bookFile = "libro.bin";
  std::mt19937 random(7);
  std::string noise(5000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  struct Case {
    const char* name;
    std::string contents;  // written as libro.bin unless missing, a folder or a FIFO
    bool folder, missing, fifo;
    bool logsCannotOpen;
  } cases[] = {
      {"missing", "", false, true, false, true},
      {"folder", "", true, false, false, true},
      {"FIFO", "", false, false, true, true},  // never waited on
      {"empty", "", false, false, false, false},
      {"23 bytes", std::string(23, '\x01'), false, false, false, false},
      {"random bytes", noise, false, false, false, false},
      {"all ones", std::string(24 * 100, '\xFF'), false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    remove(dir.file("libro.bin").c_str());
    rmdir(dir.file("libro.bin").c_str());
    if (c.folder) {
      ASSERT_EQ(mkdir(dir.file("libro.bin").c_str(), 0755), 0);
    }
    if (c.fifo) {
      ASSERT_EQ(mkfifo(dir.file("libro.bin").c_str(), 0644), 0);
    }
    if (!c.folder && !c.missing && !c.fifo) {
      ASSERT_TRUE(writeWholeFile(dir.file("libro.bin"), c.contents));
    }
    Position& pos = newGameAfter("");
    markSearcher();
    CapturedLog log;
    Watchdog limit(10);
    EXPECT_EQ(playBookMove(pos), 0u);
    expectSearcherUntouched();
    EXPECT_EQ(pos.bookGate, 0);
    const std::string text = log.textSinceStart();
    if (c.logsCannotOpen) {
      EXPECT_EQ(text, "## I can't open file libro.bin!\n");
    } else {
      EXPECT_EQ(text, "## This position don't have moves in the book\n");
    }
  }
  rmdir(dir.file("libro.bin").c_str());
}

TEST_F(BookGate, FailingReadsAndAFileCutShortGiveABookMoveOrNone) {
  Position& pos = newGameAfter("");
  BookWriter writer;
  for (const char* move : {"e2e4", "d2d4", "c2c4", "g1f3", "b2b3"}) writer.addLine(move, 10, 0, 0);
  for (uint64_t k = 1; k < 40; ++k) writer.add(k * 0x0400000000000000ull + 12345, 1, 1, 1);
  ASSERT_TRUE(writer.write(dir.file("libro.bin")));
  // A run without failures, to count the reads.
  int total = 0;
  {
    auto* counting = new ProbeStream;
    OpeningBook book(dir.file("libro.bin"), std::unique_ptr<BookStream>(counting));
    Move move = 0;
    ASSERT_NE(book.chooseBookMove(move, pos), 0u);
    total = counting->reads;
  }
  ASSERT_GT(total, 40);
  for (int failAt = 1; failAt <= total; ++failAt) {
    SCOPED_TRACE(failAt);
    auto* probe = new ProbeStream(failAt);
    OpeningBook book(dir.file("libro.bin"), std::unique_ptr<BookStream>(probe));
    Move move = 0;
    const std::string chosen = moveToCoordinate(book.chooseBookMove(move, pos));
    EXPECT_TRUE(move == 0 || chosen == "e2e4" || chosen == "d2d4" || chosen == "c2c4" ||
                chosen == "g1f3" || chosen == "b2b3")
        << chosen;
    EXPECT_EQ(pos.hashKey, keyAfterMoves(""));
  }
  // The file cut to nothing between the statistics pass and the choice: the first pass found
  // five book moves, the second finds no candidate, and no move comes back.
  auto* cutter = new ProbeStream;
  const std::string path = dir.file("libro.bin");
  cutter->beforeRead = [total, path](int read) {
    if (read == total / 2 + 1) {
      ASSERT_EQ(truncate(path.c_str(), 0), 0);
    }
  };
  CapturedLog log;
  OpeningBook book(path, std::unique_ptr<BookStream>(cutter));
  Move move = 77;
  EXPECT_EQ(book.chooseBookMove(move, pos), 0u);
  EXPECT_EQ(move, 0u);
  EXPECT_NE(log.textSinceStart().find("and there are 5 possible moves in the book\n"),
            std::string::npos);
  EXPECT_EQ(log.textSinceStart().find("score"), std::string::npos);
  EXPECT_EQ(cutter->reads, total / 2 + 1);
}

TEST_F(BookGate, TheFileIsOpenOnlyWhileTheBookIsConsulted) {
  Position& pos = newGameAfter("");
  const int before = openDescriptors();
  ASSERT_GT(before, 0);
  EXPECT_EQ(moveToCoordinate(playBookMove(pos)), "e2e4");
  EXPECT_EQ(openDescriptors(), before);
  // A book replaced between two consultations is read anew.
  BookWriter other;
  other.addLine("d2d4", 10, 0, 0);
  ASSERT_TRUE(other.write(dir.file("new.bin")));
  ASSERT_EQ(rename(dir.file("new.bin").c_str(), dir.file("libro.bin").c_str()), 0);
  EXPECT_EQ(moveToCoordinate(playBookMove(pos)), "d2d4");
  // A changed book name takes effect at the next consultation.
  BookWriter third;
  third.addLine("c2c4", 10, 0, 0);
  ASSERT_TRUE(third.write(dir.file("english.bin")));
  settings.bookFile = dir.file("english.bin");
  EXPECT_EQ(moveToCoordinate(playBookMove(pos)), "c2c4");
  EXPECT_EQ(openDescriptors(), before);
  // A missing book leaves nothing open either.
  settings.bookFile = dir.file("gone.bin");
  EXPECT_EQ(playBookMove(pos), 0u);
  EXPECT_EQ(openDescriptors(), before);
}

TEST_F(BookGate, ABookNamedInAnotherCaseIsFound) {
  WorkingFolder here(dir.path());
  ASSERT_EQ(rename(dir.file("libro.bin").c_str(), dir.file("Libro.BIN").c_str()), 0);
  ASSERT_EQ(mkdir(dir.file("Books").c_str(), 0755), 0);
  BookWriter other;
  other.addLine("d2d4", 10, 0, 0);
  ASSERT_TRUE(other.write(dir.file("Books/MyBook.BIN")));
  struct Case {
    const char* setting;
    const char* move;
  } cases[] = {
      {"libro.bin", "e2e4"},
      {"LIBRO.BIN", "e2e4"},
      {"books/mybook.bin", "d2d4"},
      {"books\\mybook.bin", "d2d4"},
  };
  for (const Case& c : cases) {
    settings.bookFile = c.setting;
    EXPECT_EQ(moveToCoordinate(playBookMove(newGameAfter(""))), c.move) << c.setting;
  }
  // Through the settings file, which lower-cases the name.
  ASSERT_TRUE(writeWholeFile(dir.file("brenvo.ini"), "OPNBookFile: LIBRO.BIN\n"));
  settings.bookFile = "other.bin";
  loadSettings();
  EXPECT_EQ(settings.bookFile, "libro.bin");
  EXPECT_EQ(moveToCoordinate(playBookMove(newGameAfter(""))), "e2e4");
}

}  // namespace
