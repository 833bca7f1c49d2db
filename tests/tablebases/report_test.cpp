// The "tbrep" report over the real Debian tables, and the program started beside them.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/tablebases/tablebase_test_util.h"

namespace {

// The position is set before the capture starts, so anything setFromFen prints stays out of the
// returned lines.
std::vector<std::string> reportLines(const char* fen) {
  initBoardOnce();
  position.setFromFen(fen);
  ::testing::internal::CaptureStdout();
  tablebases.reportTablebaseMoves(position);
  std::istringstream text(::testing::internal::GetCapturedStdout());
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

// Compares whole lines, so a wanted score cannot match the beginning of a longer one.
bool contains(const std::vector<std::string>& lines, const std::string& wanted) {
  for (const std::string& line : lines)
    if (line == wanted) return true;
  return false;
}

TEST(TablebaseReport, EveryLegalMoveWithItsScore) {
  registerDebianTables();
  const std::vector<std::string> lines = reportLines("k7/8/1K6/2Q5/8/8/8/8 w - - 0 1");
  // The queen has 23 moves and the king 5.
  EXPECT_EQ(lines.size(), 28u);
  // Scores are for the side to move after the move, one ply deeper: c5c8 mates, so Black stands at
  // 1 - 32767 = -32766. The zeros are stalemates or other draws.
  for (const char* wanted : {"c5c8 -> -32766", "c5f8 -> -32766", "c5c7 -> 0", "c5e5 -> 0",
                             "b6c7 -> 0", "c5a5 -> -32762", "b6b5 -> -32760"})
    EXPECT_TRUE(contains(lines, wanted)) << wanted;
  for (const std::string& line : lines) {
    // These king moves would end next to the black king on a8.
    EXPECT_NE(line.rfind("b6a7", 0), 0u) << line;
    EXPECT_NE(line.rfind("b6b7", 0), 0u) << line;
  }
  // In the generator's order: captures, then quiet moves, the illegal ones left out.
  position.setFromFen("k7/8/1K6/2Q5/8/8/8/8 w - - 0 1");
  Move moves[256];
  // Both generators fill the same array, and moveCount is read after the second call so that it
  // covers both.
  position.generateCaptures(moves);
  position.generateQuietMoves(moves);
  const int32_t count = int32_t(position.moveCount);
  std::vector<std::string> order;
  for (int32_t i = 0; i < count; ++i) {
    position.makeMove(moves, i);
    // Legality is known only once the move is made, and the move is taken back either way before
    // the next one.
    if (!position.isMoverInCheck()) order.push_back(moveToCoordinate(moves[i]));
    position.unmakeMove();
  }
  // This stops the test on a mismatch, since the loop below indexes both lists together.
  ASSERT_EQ(order.size(), lines.size());
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(lines[i].substr(0, lines[i].find(' ')), order[i]);
}

TEST(TablebaseReport, InCheckListsTheEvasionsAndMarksMovesWithoutAnswer) {
  registerDebianTables();
  const std::vector<std::string> lines = reportLines("4k3/3Q4/8/8/8/8/8/4K3 b - - 0 1");
  // The queen on d7 covers d8, e7 and f7, leaving only the capture and f8. The capture leaves bare
  // kings, which the probe refuses.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(contains(lines, "e8f8 -> 32755"));
  EXPECT_TRUE(contains(lines, std::string("e8d7 -> ") + TablebaseNoAnswerText));
  EXPECT_EQ(std::string(TablebaseNoAnswerText), "no answer");
}

TEST(TablebaseReport, ProgramStartedBesideTheTablesStaysSilent) {
  TempDir folder;
  copyDebianTables(folder.path());
  // Declared after folder, so it is destroyed before the folder is removed.
  ChildProcess brenvo;
  ASSERT_TRUE(brenvo.start(BRENVO_BINARY, folder.path()));
  EXPECT_EQ(brenvo.readFor(300), "");
  ASSERT_TRUE(brenvo.send("quit\n"));
  EXPECT_EQ(brenvo.waitExit(10000), 0);
  EXPECT_EQ(brenvo.readToEnd(1000), "");
}

}  // namespace
