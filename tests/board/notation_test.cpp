// Move notation: coordinate text, SAN with disambiguation and check marks, the syntax test,
// coordinate parsing, the legal-move printers and the small helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/position.h"
#include "board/tables.h"
#include "engine/settings.h"
#include "eval/piecevalues.h"
#include "tests/support/chess_text.h"
#include "tests/support/position_setup.h"

namespace {

class NotationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { initBoardOnce(); }
  void SetUp() override { settings.gameVariant = Variant::Normal; }
  void TearDown() override { settings.gameVariant = Variant::Normal; }

  // SAN of the legal move with this coordinate text; the position must stay as it was.
  static std::string san(const char* coordinate) {
    const Move move = parseCoordinateMove(position, coordinate);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void.
    // After a failed parse the helper goes on with word 0, which moveToSan turns into "xxxx", so
    // the caller's comparison fails as well.
    EXPECT_NE(move, 0u) << coordinate;
    const std::string before = position.positionToFen();
    const uint64_t key = position.hashKey;
    const std::string text = moveToSan(position, move);
    EXPECT_EQ(position.positionToFen(), before);
    EXPECT_EQ(position.hashKey, key);
    // The key is held against a full recomputation too, so a key that was already wrong before the
    // call is caught, not just one that moveToSan changed.
    EXPECT_EQ(position.hashKey, position.computeHashKey());
    return text;
  }
};

TEST_F(NotationTest, SquareNames) {
  // Two characters and the terminating null.
  char name[3];
  squareName(0, name);
  EXPECT_STREQ(name, "a8");
  squareName(63, name);
  EXPECT_STREQ(name, "h1");
  // 36 = 4 * 8 + 4: row 4 counted from the eighth rank is rank 4, and column 4 is the e-file.
  squareName(36, name);
  EXPECT_STREQ(name, "e4");
  squareName(15, name);
  EXPECT_STREQ(name, "h7");
}

TEST_F(NotationTest, CoordinateText) {
  EXPECT_EQ(moveToCoordinate(0), "a8a8");
  EXPECT_EQ(moveToCoordinate(makeMoveWord(52, 36, WhitePawn) | MovDoblePFlag), "e2e4");
  EXPECT_EQ(moveToCoordinate(makeMoveWord(6, 21, BlackKnight)), "g8f6");
  struct Case {
    uint32_t promotion;
    const char* text;
  };
  const Case cases[] = {{9, "e7e8q"},  {10, "e7e8q"}, {7, "e7e8r"}, {8, "e7e8r"}, {11, "e7e8b"},
                        {12, "e7e8b"}, {3, "e7e8n"},  {4, "e7e8n"}, {5, "e7e8q"}, {13, "e7e8q"}};
  for (const Case& c : cases)
    EXPECT_EQ(moveToCoordinate(makeMoveWord(12, 4, WhitePawn, 0, c.promotion)), c.text);
  // Castling is the king's move, except in Fischer random chess.
  const Move whiteShort = 60 | 0x4005F80u, whiteLong = 60 | 0x8005E80u;
  const Move blackShort = 4 | 0x4006180u, blackLong = 4 | 0x8006080u;
  EXPECT_EQ(moveToCoordinate(whiteShort), "e1g1");
  EXPECT_EQ(moveToCoordinate(whiteLong), "e1c1");
  EXPECT_EQ(moveToCoordinate(blackShort), "e8g8");
  EXPECT_EQ(moveToCoordinate(blackLong), "e8c8");
  settings.gameVariant = Variant::FischerRandom;
  EXPECT_EQ(moveToCoordinate(whiteShort), "O-O");
  EXPECT_EQ(moveToCoordinate(blackLong), "O-O-O");
  EXPECT_EQ(moveToCoordinate(57 | 0x4005F80u), "O-O");
  EXPECT_EQ(moveToCoordinate(makeMoveWord(52, 36, WhitePawn)), "e2e4");
}

TEST_F(NotationTest, MoveSyntax) {
  struct Case {
    const char* text;
    bool normal;
    bool fischerRandom;
  };
  const Case cases[] = {
      {"e2e4", true, true},    {"a7a8q", true, true},     {"e7e8Q", true, true},
      {"z9z9", true, true},    {"A1B2", true, true},      {"e2e4qq", false, false},
      {"e2e45", false, false}, {"e2e4 ", false, false},   {"e2e", false, false},
      {"", false, false},      {"1e2e", false, false},    {"O-O", false, true},
      {"O-O-O", false, true},  {"O-O ", false, false},    {"o-o", false, false},
      {"0-0", false, false},   {"O-O-O-O", false, false}, {"e2-e4", false, false},
  };
  for (const Case& c : cases) {
    settings.gameVariant = Variant::Normal;
    EXPECT_EQ(checkMoveSyntax(c.text), c.normal) << c.text;
    settings.gameVariant = Variant::NoCastle;
    EXPECT_EQ(checkMoveSyntax(c.text), c.normal) << c.text;
    settings.gameVariant = Variant::FischerRandom;
    EXPECT_EQ(checkMoveSyntax(c.text), c.fischerRandom) << c.text;
  }
  EXPECT_FALSE(checkMoveSyntax(nullptr));
}

TEST_F(NotationTest, ParseCoordinateMoves) {
  position.newGame();
  // The result is the generator's own word, so it carries the double-step flag that the text does
  // not mention. A word built from the two squares alone would not compare equal.
  EXPECT_EQ(parseCoordinateMove(position, "e2e4"), makeMoveWord(52, 36, WhitePawn) | MovDoblePFlag);
  EXPECT_EQ(parseCoordinateMove(position, "g1f3"), makeMoveWord(62, 45, WhiteKnight));
  EXPECT_EQ(parseCoordinateMove(position, "e2e5"), 0u);
  // Passes the syntax test but matches no generated move, so the answer is still 0.
  EXPECT_EQ(parseCoordinateMove(position, "z9z9"), 0u);
  EXPECT_EQ(parseCoordinateMove(position, "e2e4 "), 0u);
  // Matching is case-sensitive although checkMoveSyntax lets capitals through.
  EXPECT_EQ(parseCoordinateMove(position, "E2E4"), 0u);
  EXPECT_EQ(parseCoordinateMove(position, "e7e5"), 0u);  // not White's move
  // A literal key: this fails if one of the parses above left the position changed, and also if
  // the start position's key itself ever comes out differently.
  EXPECT_EQ(position.hashKey, 0xD5FB27437EB87C7Full);

  positionFromFen("1r2k3/4P3/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(parseCoordinateMove(position, "e7e8"), 0u);
  EXPECT_EQ(parseCoordinateMove(position, "e7e8Q"), 0u);
  EXPECT_EQ(parseCoordinateMove(position, "e7e8q"), 0u);  // e8 holds the black king
  positionFromFen("1r5k/4P3/8/8/8/8/8/4K3 w - - 0 1");
  // With e8 free the promotion is possible, yet the text must name the piece in lower case. There
  // is no default to a queen.
  EXPECT_EQ(parseCoordinateMove(position, "e7e8"), 0u);
  EXPECT_EQ(parseCoordinateMove(position, "e7e8Q"), 0u);
  EXPECT_EQ(parseCoordinateMove(position, "e7e8q"), makeMoveWord(12, 4, WhitePawn, 0, WhiteQueen));
  EXPECT_EQ(parseCoordinateMove(position, "e7e8n"), makeMoveWord(12, 4, WhitePawn, 0, WhiteKnight));
  EXPECT_EQ(parseCoordinateMove(position, "e7d8q"), 0u);
  // The rook on b8 is a real target but out of the pawn's reach, whereas d8 in the line before is
  // reachable and empty.
  EXPECT_EQ(parseCoordinateMove(position, "e7b8r"), 0u);

  // A pinned knight's move matches a generated move but is illegal.
  positionFromFen("4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1");
  EXPECT_EQ(parseCoordinateMove(position, "e2c3"), 0u);
  EXPECT_EQ(parseCoordinateMove(position, "e1d1"), makeMoveWord(60, 59, WhiteKing));

  // In check the evasions are matched: only moves that meet the check.
  positionFromFen("k3r3/8/8/8/8/8/3N1N2/4K3 w - - 0 1");
  // The rook on e8 checks along the e-file. Nd2-e4 blocks it, while Nd2-b3 leaves the king
  // attacked and so gives 0.
  EXPECT_EQ(parseCoordinateMove(position, "d2e4"), makeMoveWord(51, 36, WhiteKnight));
  EXPECT_EQ(parseCoordinateMove(position, "d2b3"), 0u);

  // En passant.
  positionFromFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
  EXPECT_EQ(parseCoordinateMove(position, "e5d6"),
            makeMoveWord(28, 19, WhitePawn, BlackPawn) | AlPasoFlag);
}

TEST_F(NotationTest, CastlingTextsByVariant) {
  positionFromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  const Move whiteShort = 60 | 0x4005F80u, whiteLong = 60 | 0x8005E80u;
  EXPECT_EQ(parseCoordinateMove(position, "e1g1"), whiteShort);
  EXPECT_EQ(parseCoordinateMove(position, "e1c1"), whiteLong);
  // In normal chess the castling text is no move, even though moveToSan writes the same letters
  // below.
  EXPECT_EQ(parseCoordinateMove(position, "O-O"), 0u);
  EXPECT_EQ(moveToSan(position, whiteShort), "O-O");
  EXPECT_EQ(moveToSan(position, whiteLong), "O-O-O");

  settings.gameVariant = Variant::FischerRandom;
  // The position is loaded again after the switch because the FEN reader treats castling rights
  // according to the variant.
  positionFromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  EXPECT_EQ(parseCoordinateMove(position, "O-O"), whiteShort);
  EXPECT_EQ(parseCoordinateMove(position, "O-O-O"), whiteLong);
  // The king's own move no longer names the castling, and g1 is two files from e1, so no ordinary
  // king move matches either.
  EXPECT_EQ(parseCoordinateMove(position, "e1g1"), 0u);
  EXPECT_EQ(moveToSan(position, whiteShort), "O-O");

  // Fischer random king on b1, rooks a1 and h1.
  positionFromFen("rk5r/8/8/8/8/8/8/RK5R b KQkq - 0 1");
  // Black is to move, so the king stands on b8, square 1. The rest of the word equals that of a
  // king castling from e8.
  EXPECT_EQ(parseCoordinateMove(position, "O-O"), 1u | 0x4006180u);
  EXPECT_EQ(parseCoordinateMove(position, "O-O-O"), 1u | 0x8006080u);
  EXPECT_EQ(moveToSan(position, 1u | 0x8006080u), "O-O-O");
  EXPECT_EQ(moveToCoordinate(1u | 0x8006080u), "O-O-O");
}

TEST_F(NotationTest, SanOfPawnMoves) {
  position.newGame();
  EXPECT_EQ(san("e2e4"), "e4");
  EXPECT_EQ(san("g1f3"), "Nf3");
  positionFromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  EXPECT_EQ(san("e7e5"), "e5");
  EXPECT_EQ(san("g8f6"), "Nf6");
  positionFromFen("rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2");
  // A pawn capture names its file even when no other pawn could take.
  EXPECT_EQ(san("e4d5"), "exd5");
  // En passant: the file, "x" and the empty target, no mark.
  positionFromFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
  EXPECT_EQ(san("e5d6"), "exd6");
  positionFromFen("4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1");
  EXPECT_EQ(san("e4d3"), "exd3");
  // Promotions, with and without capture; a capturing promotion that mates.
  positionFromFen("3r3k/4P1pp/8/8/8/8/8/4K3 w - - 0 1");
  // The pawns on g7 and h7 shut in the king on h8, so the queen mates along the rank. On e8 she
  // only checks, since the rook on d8 can take her.
  EXPECT_EQ(san("e7d8q"), "exd8=Q#");
  EXPECT_EQ(san("e7d8n"), "exd8=N");
  EXPECT_EQ(san("e7e8q"), "e8=Q+");
  EXPECT_EQ(san("e7e8r"), "e8=R+");
  EXPECT_EQ(san("e7e8b"), "e8=B");
  positionFromFen("4k3/8/8/7K/8/8/3p4/2N5 b - - 0 1");
  EXPECT_EQ(san("d2c1q"), "dxc1=Q");
  // From d1 the queen reaches h5 through e2, f3 and g4, hence the check mark. A rook on d1 or a
  // queen on c1 does not attack the king.
  EXPECT_EQ(san("d2d1q"), "d1=Q+");
  EXPECT_EQ(san("d2d1r"), "d1=R");
}

TEST_F(NotationTest, SanDisambiguation) {
  // Knights b1 and f3 both reach d2.
  positionFromFen("4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1");
  EXPECT_EQ(san("b1d2"), "Nbd2");
  EXPECT_EQ(san("f3d2"), "Nfd2");
  // Only the b1 knight reaches c3. A second knight alone adds no letter; it must reach the same
  // target.
  EXPECT_EQ(san("b1c3"), "Nc3");
  // Rooks a1 and a5 on one file: the rank.
  positionFromFen("4k3/8/8/R7/8/8/8/R3K3 w - - 0 1");
  EXPECT_EQ(san("a1a3"), "R1a3");
  EXPECT_EQ(san("a5a3"), "R5a3");
  EXPECT_EQ(san("a1b1"), "Rb1");
  // Queens a1, a3, c1 all reach c3: only the first rival in generation order (a3) counts.
  positionFromFen("4k3/8/8/8/8/Q7/8/Q1Q1K3 w - - 0 1");
  EXPECT_EQ(san("a1c3"), "Q1c3");
  // Queens a1, a3, e5: the first rival (e5) stands on another file.
  positionFromFen("3k4/8/8/4Q3/8/Q7/8/Q3K3 w - - 0 1");
  EXPECT_EQ(san("a1c3"), "Qac3");
  // Black: knights by reverse scan; the rival's file decides.
  positionFromFen("4k3/8/8/1n3n2/8/8/8/4K3 b - - 0 1");
  EXPECT_EQ(san("b5d4"), "Nbd4");
  EXPECT_EQ(san("f5d4"), "Nfd4");
  // Captures get the mark after the disambiguation.
  positionFromFen("4k3/8/8/8/3p4/8/8/1N2KN2 w - - 0 1");
  EXPECT_EQ(san("b1d2"), "Nbd2");
  positionFromFen("4k3/8/2N5/8/8/8/4N3/4K3 w - - 0 1");
  EXPECT_EQ(san("c6d4"), "Ncd4");
  EXPECT_EQ(san("e2d4"), "Ned4");
  positionFromFen("4k3/8/8/8/2N1p3/8/8/4KN2 w - - 0 1");
  EXPECT_EQ(san("c4e3"), "Nce3");
  positionFromFen("4k3/8/8/3p4/8/2N5/8/4K3 w - - 0 1");
  EXPECT_EQ(san("c3d5"), "Nxd5");
  positionFromFen("4k3/8/8/3p4/8/2N1N3/8/4K3 w - - 0 1");
  EXPECT_EQ(san("c3d5"), "Ncxd5");
  positionFromFen("4k3/8/8/3p4/8/3N4/8/3NK3 w - - 0 1");
  // Both knights stand on the d-file, but b4 is open only to the one on d3. On b2, which both
  // reach, the rank digit has to tell them apart.
  EXPECT_EQ(san("d3b4"), "Nb4");
  EXPECT_EQ(san("d1e3"), "Ne3");
  positionFromFen("4k3/8/8/8/8/3N4/8/3NK3 w - - 0 1");
  EXPECT_EQ(san("d3b2"), "N3b2");
  EXPECT_EQ(san("d1b2"), "N1b2");
}

TEST_F(NotationTest, SanPassesOverAPinnedRival) {
  // Knights a4 and e2 both reach c3, but the e2 knight is pinned: no disambiguation.
  positionFromFen("4k3/4r3/8/8/N7/8/4N3/4K3 w - - 0 1");
  EXPECT_EQ(san("a4c3"), "Nc3");
  // With the rook on a7 instead of e7 the pin is gone, and the same move now needs its file
  // letter.
  positionFromFen("4k3/r7/8/8/N7/8/4N3/4K3 w - - 0 1");
  EXPECT_EQ(san("a4c3"), "Nac3");
  // The pinned knight's own move is no move at all.
  positionFromFen("4k3/4r3/8/8/N7/8/4N3/4K3 w - - 0 1");
  const uint64_t key = position.hashKey;
  // Called directly, since the san helper would already fail at the parse. Key and ply are
  // compared afterwards because a refused move must leave no trace in the position.
  EXPECT_EQ(moveToSan(position, makeMoveWord(52, 42, WhiteKnight)), "xxxx");
  EXPECT_EQ(position.hashKey, key);
  EXPECT_EQ(position.ply, 0);
  EXPECT_EQ(moveToSan(position, 0), "xxxx");
}

TEST_F(NotationTest, SanCheckMarks) {
  positionFromFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  EXPECT_EQ(san("a1a8"), "Ra8+");
  EXPECT_EQ(san("a1a7"), "Ra7");
  positionFromFen("6k1/5ppp/8/8/8/8/8/R3K3 w - - 0 1");
  EXPECT_EQ(san("a1a8"), "Ra8#");
  // Stalemate gets no mark.
  positionFromFen("7k/8/8/6Q1/8/8/8/4K3 w - - 0 1");
  // The queen on g6 covers g7, g8 and h7 but does not attack h8: no reply without check is not
  // mate, so "#" would be wrong.
  EXPECT_EQ(san("g5g6"), "Qg6");
  // Castling that gives check.
  positionFromFen("5k2/8/8/8/8/8/8/4K2R w K - 0 1");
  // The check comes from the rook, which lands on f1 facing the king on f8, not from the king's
  // move.
  EXPECT_EQ(san("e1g1"), "O-O+");
  positionFromFen("r3k3/8/8/8/8/8/8/3K4 b q - 0 1");
  EXPECT_EQ(san("e8c8"), "O-O-O+");
  // A discovered check.
  positionFromFen("4k3/8/8/8/8/8/4N3/4R1K1 w - - 0 1");
  EXPECT_EQ(san("e2c3"), "Nc3+");
  // Black mates.
  positionFromFen("1r2k3/8/8/8/8/8/5PPP/6K1 b - - 0 1");
  EXPECT_EQ(san("b8b1"), "Rb1#");
}

TEST_F(NotationTest, SanInCheckUsesTheEvasions) {
  positionFromFen("k3r3/8/8/8/8/8/3N1N2/4K3 w - - 0 1");
  // Both knights can block on e4, so rivals have to be looked for among the evasions as well.
  EXPECT_EQ(san("d2e4"), "Nde4");
  EXPECT_EQ(san("f2e4"), "Nfe4");
  EXPECT_EQ(san("e1d1"), "Kd1");
}

TEST_F(NotationTest, HighMoveNumbersKeepTheirPly) {
  // Full-move 1023 with Black to move: ply 2045, beyond the first 1024 undo records.
  positionFromFen("6k1/5ppp/8/8/8/8/5PPP/R5K1 b - - 0 1023");
  // Ply counts half-moves from 0: 2 * (1023 - 1) + 1 = 2045, the 1 standing for Black to move.
  EXPECT_EQ(position.ply, 2045);
  EXPECT_EQ(san("g8f8"), "Kf8");
  EXPECT_EQ(san("h7h5"), "h5");
  EXPECT_EQ(position.ply, 2045);
  // makeMove takes a move list and an index, so a single move is passed as a list of one.
  const Move move[1] = {parseCoordinateMove(position, "g8h8")};
  position.makeMove(move, 0);
  EXPECT_EQ(position.positionToFen(), "7k/5ppp/8/8/8/8/5PPP/R5K1 w - - 1 1024");
  EXPECT_EQ(san("a1a8"), "Ra8#");
  position.unmakeMove();
  // Taking the move back must also bring back the half-move clock and the full-move number, which
  // the king move had set to 1 and 1024.
  EXPECT_EQ(position.positionToFen(), "6k1/5ppp/8/8/8/8/5PPP/R5K1 b - - 0 1023");
}

TEST_F(NotationTest, ParseSanMoves) {
  position.newGame();
  Move move = 0;
  ASSERT_TRUE(parseSanMove(position, "Nf3", move));
  EXPECT_EQ(move, makeMoveWord(62, 45, WhiteKnight));
  ASSERT_TRUE(parseSanMove(position, "e4", move));
  EXPECT_EQ(move, makeMoveWord(52, 36, WhitePawn) | MovDoblePFlag);
  EXPECT_FALSE(parseSanMove(position, "Nf4", move));
  // Coordinate text is refused here: "e4" is the only spelling of this move in SAN.
  EXPECT_FALSE(parseSanMove(position, "e2e4", move));
  EXPECT_FALSE(parseSanMove(position, nullptr, move));
  positionFromFen("6k1/5ppp/8/8/8/8/8/R3K3 w - - 0 1");
  EXPECT_FALSE(parseSanMove(position, "Ra8", move));  // the mark is part of the text
  ASSERT_TRUE(parseSanMove(position, "Ra8#", move));
  EXPECT_EQ(move, makeMoveWord(56, 0, WhiteRook));
  positionFromFen("4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1");
  ASSERT_TRUE(parseSanMove(position, "Nbd2", move));
  EXPECT_EQ(move, makeMoveWord(57, 51, WhiteKnight));
  // Looking for the match must leave the position as it was loaded.
  EXPECT_EQ(position.positionToFen(), "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1");
}

// Move texts in the spellings test suites use, read as the legal moves they name. "named" lists
// the coordinate texts of those moves, sorted; "own" tells the engine's own SAN.
TEST_F(NotationTest, ReadMoveTextsOfAnySpelling) {
  const char* const castling = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
  const char* const knights = "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1";  // both reach d2
  const char* const scholar = "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 0 4";
  const char* const smothered = "6rk/6pp/7N/8/8/8/8/6K1 w - - 0 1";
  const char* const promotion = "k7/2P2P2/8/8/8/8/8/4K3 w - - 0 1";
  const char* const queens = "4k3/8/8/8/8/Q7/8/Q1Q1K3 w - - 0 1";  // a1, a3, c1 reach c3
  const char* const issue = "3kB3/5K2/7p/3p4/3pn3/4NN2/8/1b4B1 w - - 0 1";
  const char* const pawns = "4k3/8/8/3pP3/4P3/8/8/4K3 w - d6 0 1";
  const char* const fischer = "1k6/8/8/8/8/8/8/RK5R w KQ - 0 1";  // king b1, rooks a1 and h1
  struct Case {
    Variant variant;
    const char* fen;
    const char* text;
    const char* named;
    bool own;
  };
  const Variant N = Variant::Normal, F = Variant::FischerRandom;
  const Case cases[] = {
      // The engine's own SAN, with and without its marks, and annotated.
      {N, scholar, "Qxf7#", "h5f7", true},
      {N, scholar, "Qxf7", "h5f7", true},
      {N, scholar, "Qxf7+!", "h5f7", true},
      {N, scholar, "Qxf7?!", "h5f7", true},
      {N, scholar, "Bxf7+", "c4f7", true},
      // SAN read leniently: long algebraic, over-disambiguated, no capture mark.
      {N, scholar, "Qh5xf7#", "h5f7", false},
      {N, scholar, "Qh5-f7", "h5f7", false},
      {N, scholar, "Qhf7", "h5f7", false},
      {N, scholar, "Q5f7!!", "h5f7", false},
      {N, scholar, "Qf7", "h5f7", false},
      {N, scholar, "Qh5f7", "h5f7", false},
      {N, scholar, "Bf7", "c4f7", false},
      {N, smothered, "Nf7#", "h6f7", true},
      {N, smothered, "Nhf7#", "h6f7", false},
      {N, smothered, "N6f7", "h6f7", false},
      {N, smothered, "Nh6-f7", "h6f7", false},
      {N, smothered, "Nh6xf7", "h6f7", false},
      {N, smothered, "Nxf7", "h6f7", false},
      {N, castling, "Rac1", "a1c1", false},
      {N, castling, "Ra1-c1", "a1c1", false},
      {N, castling, "R1c1", "a1c1", false},
      {N, castling, "Rc1", "a1c1", true},
      // Coordinate moves, of any piece.
      {N, issue, "e3f5", "e3f5", false},
      {N, issue, "Nf5", "e3f5", true},
      {N, scholar, "h5f7", "h5f7", false},
      {N, pawns, "e4d5", "e4d5", false},
      {N, pawns, "e2e4", "", false},
      // Pawns: the capture file, with or without the mark; a push keeps its file.
      {N, pawns, "exd5", "e4d5", true},
      {N, pawns, "ed5", "e4d5", false},
      {N, pawns, "e4xd5", "e4d5", false},
      {N, pawns, "exd6", "e5d6", true},
      {N, pawns, "e5d6", "e5d6", false},
      {N, pawns, "e6", "e5e6", true},
      {N, pawns, "d5", "", false},
      {N, pawns, "Pe6", "e5e6", false},
      {N, pawns, "Pd5", "", false},
      {N, pawns, "Pexd5", "e4d5", false},
      // Promotions: the letter with or without "=", in either case; none written names none.
      {N, promotion, "f8=Q+", "f7f8q", true},
      {N, promotion, "f8=Q", "f7f8q", true},
      {N, promotion, "f8Q", "f7f8q", false},
      {N, promotion, "f7f8q", "f7f8q", false},
      {N, promotion, "f7-f8Q", "f7f8q", false},
      {N, promotion, "c8N", "c7c8n", false},
      {N, promotion, "c8=N", "c7c8n", true},
      {N, promotion, "c7c8n", "c7c8n", false},
      {N, promotion, "f8", "", false},
      {N, promotion, "f8=", "", false},
      // Castling with letters or zeros, and as the king's move.
      {N, castling, "O-O", "e1g1", true},
      {N, castling, "0-0", "e1g1", true},
      {N, castling, "O-O-O", "e1c1", true},
      {N, castling, "0-0-0!", "e1c1", true},
      {N, castling, "e1g1", "e1g1", false},
      {N, castling, "Ke1-c1", "e1c1", false},
      {N, castling, "e1h1", "", false},
      {N, castling, "Kg1", "", false},
      // In Fischer random chess also the king onto its rook; the king's destination may be a
      // square the king also reaches by a plain move.
      {F, fischer, "O-O", "O-O", true},
      {F, fischer, "0-0-0", "O-O-O", true},
      {F, fischer, "b1h1", "O-O", false},
      {F, fischer, "b1a1", "O-O-O", false},
      {F, fischer, "b1g1", "O-O", false},
      {F, fischer, "b1c1", "O-O-O b1c1", false},
      {F, fischer, "Kc1", "b1c1", true},
      // More than one move, or none.
      {N, knights, "Nd2", "b1d2 f3d2", false},
      {N, knights, "Nbd2", "b1d2", true},
      {N, knights, "N1d2", "b1d2", false},
      {N, knights, "Nb1d2", "b1d2", false},
      {N, knights, "Nc5", "", false},
      {N, knights, "Qd4", "", false},
      {N, knights, "", "", false},
      {N, knights, "xxxx", "", false},
      {N, knights, "Nd2d2", "", false},
      {N, knights, "nf3d2", "", false},
      // The engine's own SAN names its move even where a strict reading finds two (a1 and c1
      // share rank 1); the full square names one.
      {N, queens, "Q1c3", "a1c3", true},
      {N, queens, "Qa1c3", "a1c3", false},
      {N, queens, "Qc3", "a1c3 a3c3 c1c3", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " / " + c.text);
    settings.gameVariant = c.variant;
    positionFromFen(c.fen);
    const std::string before = position.positionToFen();
    const MoveReading reading = readMoveText(position, c.text);
    std::vector<std::string> named;
    for (Move move : reading.moves) named.push_back(moveToCoordinate(move));
    std::sort(named.begin(), named.end());
    std::string joined;
    for (const std::string& text : named) joined += (joined.empty() ? "" : " ") + text;
    EXPECT_EQ(joined, c.named);
    EXPECT_EQ(reading.ownSan, c.own);
    EXPECT_EQ(position.positionToFen(), before);
  }
}

TEST_F(NotationTest, PrintLegalMoves) {
  position.newGame();
  // The exact string fixes the generation order as well: knights, then single pawn steps, then
  // double steps. A reordered generator fails here even if its set of moves is right.
  EXPECT_EQ(capturedStdout([&] { printLegalMoves(position); }),
            "b1a3 b1c3 g1f3 g1h3 a2a3 b2b3 c2c3 d2d3 e2e3 f2f3 g2g3 h2h3 "
            "a2a4 b2b4 c2c4 d2d4 e2e4 f2f4 g2g4 h2h4 \n");
  // Illegal moves are left out: the pinned knight has none.
  positionFromFen("4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1");
  EXPECT_EQ(capturedStdout([&] { printLegalMoves(position); }), "e1d2 e1f2 e1d1 e1f1 \n");
  // Mate: an empty list.
  positionFromFen("R5k1/5ppp/8/8/8/8/8/4K3 b - - 0 1");
  EXPECT_EQ(capturedStdout([&] { printLegalMoves(position); }), "\n");
}

TEST_F(NotationTest, PrintLegalEvasions) {
  positionFromFen("k3r3/8/8/8/8/8/8/4K3 w - - 0 1");
  const std::string text = capturedStdout([&] { printLegalEvasions(position); });
  EXPECT_EQ(text.back(), '\n');
  // Only presence is tested, so the order of the evasions may change freely.
  for (const char* move : {"e1d1", "e1f1", "e1d2", "e1f2"})
    EXPECT_NE(text.find(move), std::string::npos) << move;
  // e2 is still on the rook's file, so that step does not leave the check.
  EXPECT_EQ(text.find("e1e2"), std::string::npos);
  // Four moves of four characters and a space each, plus the line feed: 21. An extra move would
  // show up here.
  EXPECT_EQ(text.size(), 4 * 5 + 1u);
  // Not in check: nothing but the line feed.
  position.newGame();
  EXPECT_EQ(capturedStdout([&] { printLegalEvasions(position); }), "\n");
}

TEST_F(NotationTest, DumpsOfMovesAndFields) {
  const Move moves[2] = {makeMoveWord(52, 36, WhitePawn) | MovDoblePFlag,
                         makeMoveWord(12, 3, WhitePawn, BlackQueen, WhiteKnight)};
  const int32_t scores[2] = {-5, 1200};
  EXPECT_EQ(capturedStdout([&] { dumpMoveList(moves, scores, 2); }),
            "movs[0] = e2e4ordenado = -5\nmovs[1] = e7d8nordenado = 1200\n");
  EXPECT_EQ(capturedStdout(
                [&] { dumpMoveFields(makeMoveWord(28, 19, WhitePawn, BlackPawn) | AlPasoFlag); }),
            "Origen:    28\n"
            "Destino:   19\n"
            "Pieza:     1\n"
            "Captura:   2\n"
            "Promocion: 0\n"
            "Enroque:   0\n"
            "AlPaso:    1\n"
            "MovDobleP: 0\n");
}

TEST_F(NotationTest, MailboxMoves) {
  position.newGame();
  // A nonzero start value shows that each call overwrites the whole result instead of adding bits
  // to it.
  uint32_t out = 99;
  parseMailboxMove(position, out, "e2e4");
  // Mailbox squares count 26 for a1, plus 1 per file and 12 per rank: e2 is 26 + 4 + 12 = 42 and
  // e4 is 26 + 4 + 36 = 66. From is in the low byte, to in the next.
  EXPECT_EQ(out, 42u | (66u << 8));
  parseMailboxMove(position, out, "a1h8");
  // The man on the target square goes into the third part, here the rook on h8. No legality is
  // asked for: a1h8 is no rook move.
  EXPECT_EQ(out, 26u | (117u << 8) | (static_cast<uint32_t>(BlackRook) << 16));
  parseMailboxMove(position, out, "g1f3");
  EXPECT_EQ(out, 32u | (55u << 8));
  // Characters that name no square: the same arithmetic, no board content.
  parseMailboxMove(position, out, "z9z9");
  // z is file 25 and 9 is rank index 8: 26 + 25 + 96 = 147.
  EXPECT_EQ(out, 147u | (147u << 8));
  parseMailboxMove(position, out, "e2");
  EXPECT_EQ(out, 0u);
}

}  // namespace
