// The parts of the transposition table that read the position: storedMove and the stored
// continuation appended to a variation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/position.h"
#include "board/tables.h"
#include "engine/settings.h"
#include "eval/piecevalues.h"
#include "search/searcher.h"
#include "search/transposition.h"
#include "tests/support/chess_text.h"

namespace {

const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Every test starts with a cleared table of its own and the global position at the start of a
// game. Tests that make moves on that position have to take them back before they use append or
// storeLine from the root again.
class TablePvTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { initBoardOnce(); }
  void SetUp() override {
    settings.gameVariant = Variant::Normal;
    settings.hashMB = 1;
    table.allocate();
    table.age = 1;
    position.setFromFen(StartFen);
  }

  // Parses against the position as it stands now, so a move later in a line can be asked for only
  // once the moves before it are made. An illegal move is reported and comes back as 0.
  Move legal(const char* coordinate) {
    const Move m = parseCoordinateMove(position, coordinate);
    EXPECT_NE(m, 0u) << coordinate;
    return m;
  }

  // Stores each move of the line for the position it is played in (depth-preferred slots),
  // then takes the line back.
  void storeLine(const std::vector<const char*>& line) {
    int made = 0;
    for (const char* coordinate : line) {
      Move m = legal(coordinate);
      // Stored before the move is made: the entry belongs to the position in which the move is
      // chosen, and makeMove changes hashKey.
      table.store(position.hashKey, 1, 0, Exact, m, false, 64);
      position.makeMove(&m, 0);
      ++made;
    }
    for (int i = 0; i < made; ++i) position.unmakeMove();
  }

  // What a walk along the table must restore. The keys are kept beside the FEN because the board
  // could come back right with a wrong key, and later look-ups would then miss.
  struct Snapshot {
    std::string fen;
    uint64_t hashKey;
    uint64_t pawnKey;
    int32_t ply;
  };
  Snapshot snapshot() const {
    return {position.positionToFen(), position.hashKey, position.pawnKey, position.ply};
  }
  void expectUnchanged(const Snapshot& before) const {
    EXPECT_EQ(position.positionToFen(), before.fen);
    EXPECT_EQ(position.hashKey, before.hashKey);
    EXPECT_EQ(position.pawnKey, before.pawnKey);
    EXPECT_EQ(position.ply, before.ply);
  }

  // Runs appendPvFromTable on text that already holds a prefix, checks that the prefix and the
  // position survive, and returns just the added part.
  std::string append(int32_t limit, bool brackets, int coordinate) {
    std::string text = "x ";
    const Snapshot before = snapshot();
    table.appendPvFromTable(position, limit, text, brackets, coordinate);
    expectUnchanged(before);
    EXPECT_EQ(text.substr(0, 2), "x ");  // appended to, not replaced
    return text.substr(2);
  }

  TranspositionTable table;
};

TEST_F(TablePvTest, StoredMoveFromEitherSlotAtAnyAge) {
  const uint64_t key = position.hashKey;
  const Move e4 = legal("e2e4");
  const Move nf3 = legal("g1f3");
  EXPECT_EQ(table.storedMove(position), 0u);  // nothing stored

  table.store(key, 1, 0, Exact, e4, false, 64);
  EXPECT_EQ(table.storedMove(position), e4);
  table.nextAge();
  table.nextAge();
  EXPECT_EQ(table.storedMove(position), e4);  // an older depth-preferred slot still counts

  // Only the always-replace slot holds the key.
  table.clear();
  // Flipping bit 60 gives another key in the same bucket. Its deeper entry holds the
  // depth-preferred slot, so the shallower store that follows has to go to the always-replace
  // slot; the assertion confirms that before the look-up is tested.
  table.store(key ^ (1ull << 60), 1, 0, Exact, e4, false, 64);  // same bucket, other key
  table.store(key, 1, 0, Exact, nf3, false, 16);
  ASSERT_EQ(table.bucketFor(key).alwaysKey, key);
  EXPECT_EQ(table.storedMove(position), nf3);
  table.nextAge();
  EXPECT_EQ(table.storedMove(position), nf3);
}

// Once the depth-preferred slot holds the key, its move decides: an unfitting one gives 0 even
// though a good move waits in the other slot.
TEST_F(TablePvTest, StoredMoveRefusesEmptyOrUnfittingDepthSlot) {
  const uint64_t key = position.hashKey;
  const Move nf3 = legal("g1f3");
  struct Case {
    const char* what;
    Move depthMove;
  };
  // Squares count from a8 = 0 along the ranks down to h1 = 63, so 52 is e2, 36 is e4 and 62 is g1.
  // Each word breaks one condition of the start position, such as the moving piece not being the
  // one on the origin square.
  const Case cases[] = {
      {"no move", 0},
      {"a knight word on a pawn's square", makeMoveWord(52, 36, WhiteKnight)},
      {"a word capturing the king", makeMoveWord(59, 4, WhiteQueen, BlackKing)},
      {"a capture of an empty square", makeMoveWord(62, 45, WhiteKnight, BlackPawn)},
      {"a rook word on the knight's square", makeMoveWord(62, 46, WhiteRook)},
  };
  for (const Case& c : cases) {
    table.clear();
    table.store(key, 1, 0, Exact, c.depthMove, false, 64);
    table.store(key, 1, 0, Exact, nf3, false, 16);  // a good move in the other slot
    // Makes sure the good move really is in the other slot; otherwise a result of 0 would prove
    // nothing.
    ASSERT_EQ(table.bucketFor(key).alwaysMove, nf3);
    EXPECT_EQ(table.storedMove(position), 0u) << c.what;
  }
  // With the always-replace slot alone an unfitting move is refused too.
  table.clear();
  table.store(key ^ (1ull << 60), 1, 0, Exact, nf3, false, 64);
  table.store(key, 1, 0, Exact, makeMoveWord(52, 36, WhiteKnight), false, 16);
  EXPECT_EQ(table.storedMove(position), 0u);
}

TEST_F(TablePvTest, AppendCoordinateAndSanWithLimits) {
  storeLine({"e2e4", "e7e5", "g1f3", "b8c6", "f1b5"});
  struct Case {
    int32_t limit;
    bool brackets;
    int coordinate;
    const char* text;
  };
  // The limit is one more than the number of moves written: 4 gives three moves, while 1 and 0
  // give none. With 40 the line ends by itself, as nothing is stored after the fifth move. In SAN
  // the move number stands before White's moves only, and without brackets no spaces are added.
  const Case cases[] = {
      {1, false, 1, ""},
      {0, false, 1, ""},
      {2, false, 1, "e2e4 "},
      {4, false, 1, "e2e4 e7e5 g1f3 "},
      {40, false, 1, "e2e4 e7e5 g1f3 b8c6 f1b5 "},
      {1, true, 0, ""},
      {3, true, 0, "1. <e4>  <e5> "},
      {40, true, 0, "1. <e4>  <e5> 2. <Nf3>  <Nc6> 3. <Bb5> "},
      {40, false, 0, "1.e4e52.Nf3Nc63.Bb5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(append(c.limit, c.brackets, c.coordinate), c.text)
        << c.limit << " " << c.brackets << " " << c.coordinate;
  }
}

TEST_F(TablePvTest, AppendStopsAtMissingOrUnfittingMove) {
  storeLine({"e2e4", "e7e5", "g1f3", "b8c6", "f1b5"});
  // Take out the stored move after 1. e4 e5 2. Nf3: the line ends there.
  Move line[3] = {legal("e2e4"), 0, 0};
  // The second argument is the index of the move in the array. Each entry is filled in only after
  // the one before is made, because legal() reads the current position.
  position.makeMove(line, 0);
  line[1] = legal("e7e5");
  position.makeMove(line, 1);
  line[2] = legal("g1f3");
  position.makeMove(line, 2);
  const uint64_t cut = position.hashKey;
  position.unmakeMove();
  position.unmakeMove();
  position.unmakeMove();

  // An entry that exists but holds no move ends the line just as a missing entry does.
  table.store(cut, 1, 0, Exact, 0, false, 64);
  EXPECT_EQ(append(40, false, 1), "e2e4 e7e5 g1f3 ");
  // Square 1 is b8, where a knight stands at this point, so a bishop word cannot fit.
  table.store(cut, 1, 0, Exact, makeMoveWord(1, 18, BlackBishop), false, 64);  // does not fit
  EXPECT_EQ(append(40, false, 1), "e2e4 e7e5 g1f3 ");
}

// storedMove accepts a pseudo-legal move, so the pin is not noticed there. The walk itself has to
// find the king in check, leave the move out of the text and still restore the position, which
// append() verifies.
TEST_F(TablePvTest, AppendStopsAtAMoveThatLeavesTheMoverInCheck) {
  // The knight on e2 is pinned by the rook on e8.
  position.setFromFen("k3r3/8/8/8/8/8/4N2P/4K3 w - - 0 1");
  // Two quiet moves bring White to move again with the knight still pinned, so the line has a
  // valid part before the bad move.
  storeLine({"h2h3", "a8b8"});
  Move line[2] = {legal("h2h3"), 0};
  position.makeMove(line, 0);
  line[1] = legal("a8b8");
  position.makeMove(line, 1);
  const Move pinned = makeMoveWord(52, 42, WhiteKnight);  // Ne2-c3, pseudo-legal only
  EXPECT_TRUE(position.isPseudoLegal(pinned));
  table.store(position.hashKey, 1, 0, Exact, pinned, false, 64);
  EXPECT_EQ(table.storedMove(position), pinned);
  position.unmakeMove();
  position.unmakeMove();

  // Both notations must stop at the same place, with no trace of the knight move or of a move
  // number 2.
  EXPECT_EQ(append(40, false, 1), "h2h3 a8b8 ");
  EXPECT_EQ(append(40, true, 0), "1. <h3>  <Kb8> ");
}

}  // namespace
