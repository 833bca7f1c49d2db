// Choosing the book move: scores from results and annotations, the random share, ties, large
// counts, moves that are never candidates, and the log lines.
#include <set>

#include "tests/book/book_test_util.h"

namespace {

// Each test writes a small book into its own temporary folder and asks for a move under a fixed
// seed, so every choice can be repeated.
class BookChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    initBoardOnce();
    settings.gameVariant = Variant::Normal;
  }
  void TearDown() override {
    // The fixed seed and the engine's position outlive the test, so both are reset here, before
    // the members below are destroyed.
    releaseBookSeed();
    position.newGame();
  }
  std::string path() const { return dir.file("libro.bin"); }
  // ASSERT_TRUE can only be used in a function that returns void, which is why this helper hands
  // nothing back.
  void write(const BookWriter& writer) { ASSERT_TRUE(writer.write(path())); }
  // Seeding and opening the book anew on each call makes the result depend only on the file, the
  // position and the seed, not on earlier calls.
  Move choose(Position& pos, uint32_t seed) {
    fixBookSeed(seed);
    OpeningBook book(path());
    Move move = 0;
    return book.chooseBookMove(move, pos);
  }

  // Members are destroyed in reverse order, so the folder goes first and the guard then restores
  // the settings and searcher fields.
  BookStateGuard guard;
  TempDir dir;
};

TEST(BookRandomNumbers, StayInRangeAndFollowTheSeed) {
  BookRandom a, b, c;
  a.seed(1000);
  b.seed(1000);
  c.seed(1001);
  bool differs = false;
  uint32_t high = 0;
  for (int i = 0; i < 100000; ++i) {
    // All three generators advance once per round, so equal positions in their sequences are
    // compared: a must match b throughout, while c has to differ at least once.
    const uint32_t x = a.next();
    ASSERT_LE(x, 32767u);
    high = std::max(high, x);
    EXPECT_EQ(x, b.next());
    if (x != c.next()) differs = true;
  }
  EXPECT_TRUE(differs);
  // An upper bound alone would also pass for a generator stuck on small numbers; the highest of
  // 100000 draws must come near 32767.
  EXPECT_GT(high, 32000u);
}

TEST_F(BookChoice, OnlyTheStrongCandidatesShareTheChoice) {
  // Scores 100, 60 and 5 for the first three moves in the book's order: 15 x 5 is not above
  // 100, so the third drops to 0; the first two gain 0..120 each, and the second wins when
  // its share beats the first's by more than 40: about 22% of the time.
  Position& pos = newGameAfter("");
  // A record is stored under the key of the position after the move, so the list of legal moves is
  // needed to build the keys and to recognise the answer.
  const std::vector<Move> order = legalBookOrder(pos);
  ASSERT_EQ(order.size(), 20u);
  BookWriter writer;
  writer.add(childKey(pos, order[0]), 100, 0, 0)
      .add(childKey(pos, order[1]), 60, 0, 0)
      .add(childKey(pos, order[2]), 5, 0, 0);
  write(writer);
  int chosen[3] = {0, 0, 0};
  for (uint32_t seed = 0; seed < 1000; ++seed) {
    const Move move = choose(pos, seed);
    // -1 remains when the move is none of the three, so the check below catches a foreign move as
    // well as the dropped third one.
    int which = -1;
    for (int i = 0; i < 3; ++i)
      if (move == order[i]) which = i;
    ASSERT_TRUE(which == 0 || which == 1) << "seed " << seed << ": " << moveToCoordinate(move);
    ++chosen[which];
  }
  EXPECT_GT(chosen[1], 100);  // a random share of the wrong scale would make this near 500
  // About 220 of 1000 are expected, and the bounds leave wide room on both sides. The seeds are
  // fixed, so the count doesn't vary from run to run.
  EXPECT_LT(chosen[1], 350);
  EXPECT_GT(chosen[0], chosen[1]);
}

TEST_F(BookChoice, NoPositiveScoreTakesTheFirstBookMoveInListOrder) {
  Position& pos = newGameAfter("");
  const std::vector<Move> order = legalBookOrder(pos);
  BookWriter writer;
  // The scores are -10, 0 and 0. The first move wins although its score is the lowest, because
  // without a positive score only the list order counts.
  writer.add(childKey(pos, order[3]), 0, 10, 0)
      .add(childKey(pos, order[7]), 0, 0, 0)
      .add(childKey(pos, order[12]), 5, 5, 0);
  write(writer);
  // Several seeds show that chance plays no part in this case.
  for (uint32_t seed : {0u, 1u, 2u, 99u, 123456u}) EXPECT_EQ(choose(pos, seed), order[3]);
}

TEST_F(BookChoice, TiesGoToCapturesAndPromotionsFirst) {
  struct Case {
    const char* fen;
    const char* quiet;
    const char* first;
  } cases[] = {
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4e5", "e4d5"},
      {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "e1d2", "b7b8q"},
      {"4k3/8/8/8/8/8/1p6/4K3 b - - 0 1", "e8d7", "b2b1q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    Position& pos = positionFromFen(c.fen);
    BookWriter writer;
    // Both moves score 3 - 3 = 0, so the list order decides, and captures and promotions stand
    // ahead of quiet moves. The quiet move's record is added first so that the order of adding
    // can't explain the result.
    writer.addChild(pos, c.quiet, 3, 3, 0).addChild(pos, c.first, 3, 3, 0);
    write(writer);
    EXPECT_EQ(moveToCoordinate(choose(pos, 5)), c.first);
  }
}

TEST_F(BookChoice, HugeCountsNeitherWrapNorLoseToSmallMoves) {
  Position& pos = newGameAfter("");
  const std::vector<Move> order = legalBookOrder(pos);
  BookWriter writer;
  writer.add(childKey(pos, order[0]), 10, 0, 0)
      .add(childKey(pos, order[5]), 4000000000u, 0, 0, 1)
      .add(childKey(pos, order[9]), 0, 4000000000u, 4294967295u);
  write(writer);
  CapturedLog log;
  for (uint32_t seed = 0; seed < 200; ++seed) ASSERT_EQ(choose(pos, seed), order[5]) << seed;
  const std::string text = log.textSinceStart();
  const std::string c5 = moveToCoordinate(order[5]), c9 = moveToCoordinate(order[9]);
  // The total of all wins, losses and draws is 10 + 4000000000 + 4000000000 + 4294967295, so it
  // needs 64 bits too.
  EXPECT_NE(text.find("## This position has been played 12294967305 times\n"), std::string::npos)
      << text.substr(0, 400);
  EXPECT_NE(text.find("## (" + c5 + "!!) + 4000000000 -     0 =     0 score 16000000000\n"),
            std::string::npos);
  EXPECT_NE(text.find("## (" + c9 + " ) +     0 - 4000000000 = 4294967295 score -1852516353\n"),
            std::string::npos);
}

TEST_F(BookChoice, ResultsAndAnnotationsMakeTheScore) {
  struct Case {
    const char* moves;  // the game so far
    const char* move;   // the book move
    uint32_t whiteWins, blackWins, draws, annotation;
    const char* shown;
    long score;
  } cases[] = {
      {"", "e2e4", 400, 0, 0, 32, "??", 100},
      {"", "e2e4", 400, 0, 0, 1, "!!", 1600},
      {"", "e2e4", 400, 0, 0, 2, "!", 1200},
      {"", "e2e4", 400, 0, 0, 4, "!?", 800},
      {"", "e2e4", 400, 0, 0, 8, "?!", 200},
      {"", "e2e4", 400, 0, 0, 16, "?", 133},
      {"", "e2e4", 400, 0, 0, 3, " ", 400},  // two flags: none
      {"", "e2e4", 400, 0, 0, 0, " ", 400},
      {"", "e2e4", 400, 0, 0, 64, " ", 400},
      {"", "e2e4", 0, 400, 0, 16, "?", -133},  // truncation toward zero
      {"", "e2e4", 0, 400, 0, 1, "!!", -1600},
      {"", "e2e4", 0, 0, 7, 0, " ", 3},        // odd draws are halved and truncated
      {"e2e4", "e7e5", 0, 10, 7, 0, " ", 13},  // a Black move counts Black's wins
      {"e2e4", "e7e5", 10, 0, 7, 2, "!", -21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.moves) + " " + c.move + " " + c.shown);
    Position& pos = newGameAfter(c.moves);
    BookWriter writer;
    writer.addChild(pos, c.move, c.whiteWins, c.blackWins, c.draws, c.annotation);
    write(writer);
    CapturedLog log;
    // The only book move is played even when its score is negative.
    EXPECT_EQ(moveToCoordinate(choose(pos, 1)), c.move);
    char line[200];
    // The columns keep White's wins, Black's wins and draws in that order for either side; only
    // the score turns with the mover.
    snprintf(line, sizeof line, "## (%s%s) + %5u - %5u = %5u score %5ld\n", c.move, c.shown,
             c.whiteWins, c.blackWins, c.draws, c.score);
    EXPECT_NE(log.textSinceStart().find(line), std::string::npos) << log.textSinceStart();
  }
}

TEST_F(BookChoice, TheLogShowsTheConsultationLineByLine) {
  Position& pos = newGameAfter("");
  BookWriter writer;
  // The total is 18 games for e2e4 plus 31 for d2d4, 49 in all. The e7e5 record lies two plies
  // deep and isn't counted.
  writer.addLine("e2e4", 10, 5, 3).addLine("d2d4", 20, 10, 1, 2).addLine("e2e4 e7e5", 1, 1, 1);
  write(writer);
  const std::vector<Move> order = legalBookOrder(pos);
  std::string candidates;
  // The expected lines are collected in list order, because the log follows that order and not the
  // order in which records were added.
  for (Move m : order) {
    if (moveToCoordinate(m) == "e2e4")
      candidates += "## (e2e4 ) +    10 -     5 =     3 score     6\n";
    if (moveToCoordinate(m) == "d2d4")
      candidates += "## (d2d4!) +    20 -    10 =     1 score    30\n";
  }
  {
    CapturedLog log;
    const Move move = choose(pos, 3);
    EXPECT_TRUE(moveToCoordinate(move) == "e2e4" || moveToCoordinate(move) == "d2d4");
    EXPECT_EQ(log.textSinceStart(),
              "## This position has been played 49 times\n"
              "## and there are 2 possible moves in the book\n" +
                  candidates);
  }
  {
    Position& later = newGameAfter("g1f3");
    CapturedLog log;
    EXPECT_EQ(choose(later, 3), 0u);
    EXPECT_EQ(log.textSinceStart(), "## This position don't have moves in the book\n");
  }
  {
    CapturedLog log;
    fixBookSeed(3);
    OpeningBook book(dir.file("missing.bin"));
    // A value other than 0 shows that the failed consultation clears the caller's move.
    Move move = 5;
    EXPECT_EQ(book.chooseBookMove(move, newGameAfter("")), 0u);
    EXPECT_EQ(move, 0u);
    EXPECT_EQ(log.textSinceStart(), "## I can't open file " + dir.file("missing.bin") + "!\n");
  }
}

TEST_F(BookChoice, IllegalMovesAreNeverCandidatesThoughTheirChildrenAreInTheBook) {
  struct Case {
    const char* fen;
    const char* illegal;  // generated, but it leaves or keeps the king attacked
    const char* legal;
    // In these cases castling is illegal because the king is in check, so the flag also tells what
    // isInCheck must return.
    bool castling;
  } cases[] = {
      // Castling while the rook gives check: the king would land on an unattacked square.
      {"4k3/4r3/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", "e1d1", true},
      {"4k3/4r3/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", "e1f1", true},
      {"r3k2r/8/8/8/8/8/4R3/4K3 b kq - 0 1", "e8g8", "e8d8", true},
      // A pinned knight.
      {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e2c3", "e1d1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " " + c.illegal);
    Position& pos = positionFromFen(c.fen);
    ASSERT_EQ(pos.isInCheck(), c.castling);
    BookWriter writer;
    // The illegal move gets large counts: if it were counted, the sum below would be 2000001 and
    // not 1.
    writer.add(childKeyOfAnyMove(pos, c.illegal), 1000000, 0, 1000000, 1);
    writer.add(childKeyOfAnyMove(pos, c.illegal) ^ 1, 1, 1, 1);  // a neighbour key
    writer.addChild(pos, c.legal, 1, 0, 0);
    write(writer);
    OpeningBook book(path());
    uint32_t bookMoves = 0;
    uint64_t w = 0, b = 0, d = 0;
    EXPECT_EQ(book.sumChildRecords(pos, bookMoves, w, b, d), 1u);
    EXPECT_EQ(bookMoves, 1u);
    // The legal move must come back whatever the seed. For Black its score is -1, and it is still
    // played as the only candidate.
    for (uint32_t seed : {0u, 1u, 2u}) EXPECT_EQ(moveToCoordinate(choose(pos, seed)), c.legal);
  }
}

TEST_F(BookChoice, AllTwentyChildrenOfTheStartAreCountedAndSummed) {
  Position& pos = newGameAfter("");
  const std::vector<Move> order = legalBookOrder(pos);
  BookWriter writer;
  uint64_t w = 0, b = 0, d = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    // The three counts follow different patterns, so swapped columns or a skipped child change the
    // sums: 210, 380 and 20190.
    writer.add(childKey(pos, order[i]), uint32_t(i + 1), uint32_t(2 * i), uint32_t(1000 + i));
    w += i + 1;
    b += 2 * i;
    d += 1000 + i;
  }
  writer.addLine("e2e4 e7e5", 99, 99, 99);  // a grandchild counts for nothing
  write(writer);
  OpeningBook book(path());
  uint32_t bookMoves = 0;
  // Starting at 1 shows whether the sums are set afresh or merely added to what the caller passed.
  uint64_t sw = 1, sb = 1, sd = 1;
  EXPECT_EQ(book.sumChildRecords(pos, bookMoves, sw, sb, sd), w + b + d);
  EXPECT_EQ(bookMoves, 20u);
  EXPECT_EQ(sw, w);
  EXPECT_EQ(sb, b);
  EXPECT_EQ(sd, d);
  // The position is left as it was.
  EXPECT_EQ(pos.hashKey, keyAfterMoves(""));
  EXPECT_EQ(pos.ply, 0);
  // A book that cannot be opened writes every out.
  OpeningBook none(dir.file("none.bin"));
  // The wins and draws still hold the sums from above, so zeros afterwards can't be left over from
  // the start.
  bookMoves = 7;
  EXPECT_EQ(none.sumChildRecords(pos, bookMoves, sw, sb, sd), 0u);
  EXPECT_EQ(bookMoves, 0u);
  EXPECT_EQ(sw + sb + sd, 0u);
}

}  // namespace
