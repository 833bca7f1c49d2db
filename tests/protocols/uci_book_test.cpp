// The opening book under UCI: OwnBook plays the book move at once without searching, BookFile
// names the book, and polyglot's first move comes from a book in its engine folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/protocols/uci_support.h"
#include "tests/support/book_writer.h"

namespace {

class UciBook : public ::testing::Test {
 protected:
  void SetUp() override {
    initBoardOnce();
    settings.gameVariant = Variant::Normal;
    // One child per position gives a fixed answer: 1.e4 in libro.bin, 1.d4 in other.bin.
    ASSERT_TRUE(BookWriter().addLine("e2e4", 10, 0, 0).write(dir.file("libro.bin")));
    ASSERT_TRUE(BookWriter().addLine("d2d4", 10, 0, 0).write(dir.file("other.bin")));
    ASSERT_TRUE(ui.start(dir.path()));
  }
  void TearDown() override {
    if (ui.child.running()) ui.quit();
  }
  TempDir dir;
  UciInterface ui;
};

TEST_F(UciBook, OwnBookPlaysTheBookMoveAtOnce) {
  std::vector<std::string> before;
  ui.send("position startpos\ngo wtime 100000 btime 100000\n");
  EXPECT_EQ(ui.bestmove(5000 * SlowFactor, &before), "bestmove e2e4 ");
  EXPECT_EQ(before, std::vector<std::string>{""});  // no time line, no info lines

  ui.send("setoption name BookFile value other.bin\nposition startpos\ngo wtime 100000 btime 100000\n");
  EXPECT_EQ(ui.bestmove(5000 * SlowFactor, &before), "bestmove d2d4 ");
  // The name is found ignoring case.
  ui.send("setoption name BookFile value OTHER.BIN\nposition startpos\ngo depth 3\n");
  EXPECT_EQ(ui.bestmove(5000 * SlowFactor, &before), "bestmove d2d4 ");

  ui.send("setoption name OwnBook value false\nposition startpos\ngo depth 3\n");
  const std::string searched = ui.bestmove(10000 * SlowFactor, &before);
  EXPECT_TRUE(legalReply("startpos", searched));
  ASSERT_GE(before.size(), 2u);
  EXPECT_EQ(before[0].compare(0, 13, "info depth 3 "), 0) << before[0];

  // A FEN set-up closes the book for the game; an analysis never asks it.
  ui.send("setoption name OwnBook value true\nsetoption name BookFile value libro.bin\n"
          "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\ngo depth 3\n");
  EXPECT_FALSE(ui.bestmove(10000 * SlowFactor, &before).empty());
  EXPECT_GE(before.size(), 2u);
  ui.send("position startpos\ngo infinite\n");
  EXPECT_TRUE(ui.quietFor(300));
  ui.send("stop\n");
  EXPECT_TRUE(legalReply("startpos", ui.bestmove(3000 * SlowFactor)));
}

TEST_F(UciBook, MissingBookFileSearches) {
  ui.send("setoption name BookFile value <empty>\nposition startpos\ngo depth 2\n");
  EXPECT_TRUE(legalReply("startpos", ui.bestmove(5000 * SlowFactor)));
  ui.send("setoption name BookFile value no such.bin\nposition startpos\ngo depth 2\n");
  EXPECT_TRUE(legalReply("startpos", ui.bestmove(5000 * SlowFactor)));
}

}  // namespace
