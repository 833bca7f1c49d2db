// FEN set-up (every check and its error line), the FEN writer, the board diagram and the
// bitboard dump.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/position.h"
#include "board/tables.h"
#include "engine/settings.h"
#include "eval/piecevalues.h"
#include "tests/support/chess_text.h"
#include "tests/support/movegen_helpers.h"
#include "tests/support/playout.h"
#include "tests/support/position_setup.h"
#include "tests/support/stockfish.h"
#include "tests/support/test_data.h"

namespace {

constexpr uint64_t StartKey = 0xD5FB27437EB87C7Full;
const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// The perft table's position with a castling right its king cannot use.
const char* const ImpossibleCastlingId = "asymmetrical-and-king-on-h";

const uint32_t startBoard[64] = {
    8, 4, 12, 10, 6, 12, 4, 8,  //
    2, 2, 2,  2,  2, 2,  2, 2,  //
    0, 0, 0,  0,  0, 0,  0, 0,  //
    0, 0, 0,  0,  0, 0,  0, 0,  //
    0, 0, 0,  0,  0, 0,  0, 0,  //
    0, 0, 0,  0,  0, 0,  0, 0,  //
    1, 1, 1,  1,  1, 1,  1, 1,  //
    7, 3, 11, 9,  5, 11, 3, 7,
};

class FenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { initBoardOnce(); }
  void SetUp() override { settings.gameVariant = Variant::Normal; }
  void TearDown() override { settings.gameVariant = Variant::Normal; }

  static void expectStartPosition() {
    for (int s = 0; s < 64; ++s) EXPECT_EQ(position.board[s], startBoard[s]) << "square " << s;
    EXPECT_EQ(position.sideToMove, 1u);
    EXPECT_EQ(position.ply, 0);
    EXPECT_EQ(position.castling, CastleAllRights);
    EXPECT_EQ(position.epSquare, 64u);
    EXPECT_EQ(position.halfmoveClock, 0);
    EXPECT_EQ(position.hashKey, StartKey);
    EXPECT_EQ(position.kingSquare[0], 60);
    EXPECT_EQ(position.kingSquare[1], 4);
    EXPECT_EQ(position.rookStartSquare[0], 56);
    EXPECT_EQ(position.rookStartSquare[1], 63);
    EXPECT_EQ(position.rookStartSquare[2], 0);
    EXPECT_EQ(position.rookStartSquare[3], 7);
    EXPECT_EQ(position.bookGate, 70);
    EXPECT_EQ(position.undoRecord(0).hashKey, StartKey);
  }
};

TEST_F(FenTest, StartFenGivesTheStartPositionWithTheBookClosed) {
  EXPECT_EQ(fenErrorsOf(StartFen), "");
  expectStartPosition();
  EXPECT_EQ(position.pawnKey, 0x9F7E980E141055E4ull);
  EXPECT_EQ(position.phase[0], 31);
  EXPECT_EQ(position.phase[1], 31);
}

TEST_F(FenTest, AfterOneE4) {
  EXPECT_EQ(fenErrorsOf("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"), "");
  EXPECT_EQ(position.sideToMove, 0u);
  EXPECT_EQ(position.epSquare, 44u);
  EXPECT_EQ(position.ply, 1);
  EXPECT_EQ(position.castling, CastleAllRights);
  EXPECT_EQ(position.bookGate, 70);
  EXPECT_EQ(position.board[36], static_cast<uint32_t>(WhitePawn));
  EXPECT_EQ(position.board[52], 0u);
  EXPECT_EQ(position.hashKey, position.computeHashKey());
  EXPECT_EQ(position.undoRecord(1).hashKey, position.hashKey);
  EXPECT_EQ(position.undoRecord(0).hashKey, 0u);  // no earlier position to repeat
}

TEST_F(FenTest, MoveNumbersSetThePly) {
  struct Case {
    const char* tail;
    int32_t ply;
    int32_t halfmove;
  };
  const Case cases[] = {
      {" w - - 0 30", 58, 0},
      {" b - - 0 30", 59, 0},
      {" w - - 0 0", 0, 0},
      {" b - - 0 0", 1, 0},
      {" w - - 0 1024", 0, 0},
      {" b - - 0 1024", 1, 0},
      {" w - - 0 1023", 2044, 0},
      {" b - - 0 1023", 2045, 0},
      {" w - - 0 -5", 0, 0},
      {" w - - 100 40", 78, 100},
      {" b - - 101 40", 79, 0},
      {" w - - 12 30", 58, 12},
      {" w - - -1 30", 58, 0},
      {" w - - x 30", 58, 0},
      {" b - - 99 2", 3, 99},
      {" w - -", 0, 0},
      {" b - -", 1, 0},
      {" w - - 7", 0, 7},
      {" w - - bm e4; id \"x\";", 0, 0},
      {" b - - 5 3\n 9 9", 5, 5},
      {" w - - 99999999999999999999 3", 4, 0},
  };
  for (const Case& c : cases) {
    const std::string fen = std::string("4k3/8/8/8/8/8/8/4K3") + c.tail;
    EXPECT_EQ(fenErrorsOf(fen.c_str()), "") << fen;
    EXPECT_EQ(position.ply, c.ply) << fen;
    EXPECT_EQ(position.halfmoveClock, c.halfmove) << fen;
    EXPECT_EQ(position.undoRecord(position.ply).hashKey, position.hashKey) << fen;
  }
}

TEST_F(FenTest, SideFieldFallsBackToWhiteAndIsReadAsCastling) {
  // A side field other than w or b: White moves, and the field is read as the castling field.
  EXPECT_EQ(fenErrorsOf("r3k3/8/8/8/8/8/8/4K3 Kq"),
            "FEN error: WCK flag is set, but there isn't white kingside rook\n");
  EXPECT_EQ(fenErrorsOf("r3k3/8/8/8/8/8/8/4K3 q -"), "");
  EXPECT_EQ(position.sideToMove, 1u);
  EXPECT_EQ(position.castling, CastleBlackQueen);
  EXPECT_EQ(position.ply, 0);
}

TEST_F(FenTest, EveryErrorLineOfTheChecks) {
  struct Case {
    const char* fen;
    const char* lines;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/8 w - - 0 1", "FEN error: There isn't white king\n"},
      {"8/8/8/8/8/8/8/4K3 w - - 0 1", "FEN error: There isn't black king\n"},
      {"P3k3/8/8/8/8/8/8/P3K2P w - - 0 1",
       "FEN error: There is a white pawn at rank 8\n"
       "FEN error: There is a white pawn at rank 1\n"
       "FEN error: There is a white pawn at rank 1\n"},
      {"p3k3/8/8/8/8/8/8/p3K3 b - - 0 1",
       "FEN error: There is a black pawn at rank 8\n"
       "FEN error: There is a black pawn at rank 1\n"},
      {"4k3/8/8/8/8/N7/PPPPPPPP/RNBQKBNR w - - 0 1",
       "FEN error: total pieces and pawns per side must be < 16\n"},
      {"rnbqkbnr/pppppppp/n7/8/8/8/8/4K3 w - - 0 1",
       "FEN error: total pieces and pawns per side must be < 16\n"},
      {"4k3/8/8/8/8/8/8/4K3 w K - 0 1",
       "FEN error: WCK flag is set, but there isn't white kingside rook\n"},
      {"4k3/8/8/8/8/8/8/4K3 w k - 0 1",
       "FEN error: BCK flag is set, but there isn't black kingside rook\n"},
      {"4k3/8/8/8/8/8/8/4K3 w Q - 0 1",
       "FEN error: WCQ flag is set, but there isn't white queenside rook\n"},
      {"4k3/8/8/8/8/8/8/4K3 w q - 0 1",
       "FEN error: BCQ flag is set, but there isn't black queenside rook\n"},
      // All checks run, in their order.
      {"8/8/8/8/8/8/8/8 w qQkK - 0 1",
       "FEN error: There isn't white king\n"
       "FEN error: There isn't black king\n"
       "FEN error: WCK flag is set, but there isn't white kingside rook\n"
       "FEN error: BCK flag is set, but there isn't black kingside rook\n"
       "FEN error: WCQ flag is set, but there isn't white queenside rook\n"
       "FEN error: BCQ flag is set, but there isn't black queenside rook\n"},
      {"", "FEN error: There isn't white king\nFEN error: There isn't black king\n"},
      // A rook on the wrong side of its king does not count for that wing.
      {"4k3/8/8/8/8/8/8/4KR2 w Q - 0 1",
       "FEN error: WCQ flag is set, but there isn't white queenside rook\n"},
      {"4k3/8/8/8/8/8/8/R3K3 w K - 0 1",
       "FEN error: WCK flag is set, but there isn't white kingside rook\n"},
      // A king off its back rank has no castling rooks.
      {"4k3/8/8/8/8/8/4K3/R6R w KQ - 0 1",
       "FEN error: WCK flag is set, but there isn't white kingside rook\n"
       "FEN error: WCQ flag is set, but there isn't white queenside rook\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fenErrorsOf(c.fen), c.lines) << c.fen;
    expectStartPosition();
  }
}

TEST_F(FenTest, NoCastleAcceptsFlagsWithoutRooks) {
  settings.gameVariant = Variant::NoCastle;
  EXPECT_EQ(fenErrorsOf("4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1"), "");
  EXPECT_EQ(position.castling, 0u);
  EXPECT_EQ(position.kingSquare[0], 60);
  EXPECT_EQ(position.board[0], 0u);
  EXPECT_EQ(fenErrorsOf(StartFen), "");
  EXPECT_EQ(position.castling, 0u);
}

TEST_F(FenTest, PlacementPastH1IsRefused) {
  const char* fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRP w KQkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR9 w KQkq - 0 1",
      "4k3/8/8/8/8/8/8/4K3QQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQ w - - 0 "
      "1",
      "4k3/8/8/8/8/8/8/4K3/99999999999999999999999999999999999999999999999999999999999999 w - - 0 "
      "1",
  };
  for (const char* fen : fens) {
    EXPECT_EQ(fenErrorsOf(fen), "FEN error: The placement runs past h1\n") << fen;
    expectStartPosition();
  }
  // Exactly 64 squares are fine, also with a run of empty squares written in two digits.
  EXPECT_EQ(fenErrorsOf("4k3/8/8/8/8/8/71/4K3 w - - 0 1"), "");
  EXPECT_EQ(position.kingSquare[0], 60);
  EXPECT_EQ(position.kingSquare[1], 4);
  EXPECT_EQ(position.castling, 0u);
}

// A placement that is not eight ranks of eight squares, written with piece letters, digits 1 to
// 8 and '/', is refused with one line of its own: read as it stands, its men would stand
// shifted from their squares (the white king of the first two on d1).
TEST_F(FenTest, MalformedPlacementsAreRefused) {
  struct Case {
    const char* fen;
    const char* lines;
  };
  const char* const wrongShape = "FEN error: The placement isn't eight ranks of eight squares\n";
  const Case cases[] = {
      {"4k3/8/8/8/8/8/4X3/4K3 w - - 0 1",
       "FEN error: There is a wrong character in the placement: X\n"},
      {"4k3/8/8/8/8/8/7/4K3 w - - 0 1", wrongShape},        // a short rank
      {"4k3/8/8/8/8/8/3NNNNNN/3K3 w - - 0 1", wrongShape},  // long, then short
      {"4k3/8/8/8/8/8/8/4K2 w - - 0 1", wrongShape},        // the last rank short
      {"4k3/8/8/8/8/8/4K3 w - - 0 1", wrongShape},          // seven ranks
      {"4k3/8/8/8/8/8/8/4K3/ w - - 0 1", wrongShape},       // nine, the last empty
      {"4k3/8/8/8/8/8/8//4K3 w - - 0 1", wrongShape},       // an empty rank
      {"4k35/3/8/8/8/8/8/4K3 w - - 0 1", wrongShape},       // long, then short
      // Nine ranks of eight run past h1: the king beyond it is not read.
      {"4k3/8/8/8/8/8/8/8/4K3 w - - 0 1",
       "FEN error: The placement runs past h1\nFEN error: There isn't white king\n"},
      {"4k3/8/8/8/8/8/8/4K30 w - - 0 1",
       "FEN error: There is a wrong character in the placement: 0\n"},
      {"4k390/7/8/8/8/8/4K3 w - - 0 1",
       "FEN error: There is a wrong character in the placement: 9\n"},
      {"4k3/8/8/8/8/8/8/04K3 w - - 0 1",
       "FEN error: There is a wrong character in the placement: 0\n"},
      {"4k3/8/8/8/8/8/8/4K3x w - - 0 1",
       "FEN error: There is a wrong character in the placement: x\n"},
      {"4k3/8/8/8/8/8/8/4K3\t w - - 0 1",
       "FEN error: There is a wrong character in the placement: code 9\n"},
      // Only the first wrong character is named, and the other checks still run.
      {"4k3/8/8/8/8/8/8/4K3-+ w K - 0 1",
       "FEN error: There is a wrong character in the placement: -\n"
       "FEN error: WCK flag is set, but there isn't white kingside rook\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fenErrorsOf(c.fen), c.lines) << c.fen;
    expectStartPosition();
  }
  // Well-formed placements are read as before, whatever digits write their empty runs.
  const struct {
    const char* fen;
    const char* written;
  } accepted[] = {
      {StartFen, StartFen},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
      {"4k3/44/11111111/26/8/8/8/4K3 w - - 0 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1"},
      {"7k/8/8/8/8/8/8/K7\nrest", "7k/8/8/8/8/8/8/K7 w - - 0 1"},
  };
  for (const auto& a : accepted) {
    EXPECT_EQ(fenErrorsOf(a.fen), "") << a.fen;
    EXPECT_EQ(position.positionToFen(), a.written);
  }
  // The set-up tells its caller whether it took the FEN, and can hand the messages back instead
  // of printing them.
  std::string errors;
  EXPECT_EQ(capturedStdout([&] {
              EXPECT_FALSE(position.setFromFen("4k3/8/8/8/8/8/7/4K3 w K - 0 1", &errors));
            }),
            "");
  EXPECT_EQ(errors,
            "The placement isn't eight ranks of eight squares\n"
            "WCK flag is set, but there isn't white kingside rook\n");
  expectStartPosition();
  errors.clear();
  EXPECT_TRUE(position.setFromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1", &errors));
  EXPECT_EQ(errors, "");
  EXPECT_EQ(position.kingSquare[0], 60);
}

TEST_F(FenTest, KingsTheGeneratorsCannotServeAreRefused) {
  struct Case {
    const char* fen;
    const char* lines;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/K3K3 w - - 0 1", "FEN error: There is more than one white king\n"},
      {"k3k3/8/8/8/8/8/8/4K3 b - - 0 1", "FEN error: There is more than one black king\n"},
      {"4k3/8/8/8/8/8/8/kK6 w - - 0 1", "FEN error: There is more than one black king\n"},
      // The side that has just moved left its king attacked: rook, adjacent king, pawn,
      // knight, bishop and queen.
      {"4k3/8/8/8/8/8/8/3KR3 w - - 0 1", "FEN error: The side not to move is in check\n"},
      {"8/8/8/3kK3/8/8/8/8 b - - 0 1", "FEN error: The side not to move is in check\n"},
      {"4k3/3P4/8/8/8/8/8/4K3 w - - 0 1", "FEN error: The side not to move is in check\n"},
      {"8/8/8/8/4k3/3P4/8/4K3 w - - 0 1", "FEN error: The side not to move is in check\n"},
      {"4k3/8/8/8/8/8/3p4/4K3 b - - 0 1", "FEN error: The side not to move is in check\n"},
      {"4k3/8/3N4/8/8/8/8/4K3 w - - 0 1", "FEN error: The side not to move is in check\n"},
      {"4k3/8/8/1B6/8/8/8/4K3 w - - 0 1", "FEN error: The side not to move is in check\n"},
      {"4k3/8/8/8/8/8/8/q3K3 b - - 0 1", "FEN error: The side not to move is in check\n"},
      {"4k3/8/8/8/8/8/6n1/4K3 b - - 0 1", "FEN error: The side not to move is in check\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fenErrorsOf(c.fen), c.lines) << c.fen;
    expectStartPosition();
  }
  // The same men without the check are fine: the side to move may be in check, blockers stop
  // sliders, pawns attack only forward, knights do not wrap around the board.
  const char* accepted[] = {
      "4k3/8/8/8/8/8/8/3KR3 b - - 0 1",
      "4k3/3p4/8/1B6/8/8/8/4K3 w - - 0 1",
      "8/8/8/8/3k4/3P4/8/K7 w - - 0 1",
      "8/8/8/8/8/3P4/4k3/K7 w - - 0 1",
      "4k3/8/8/8/8/8/8/q2NK3 b - - 0 1",
      "4k3/8/8/8/7n/8/1K6/8 b - - 0 1",
      "4k3/8/8/8/8/8/5p2/4K3 w - - 0 1",
      "7k/8/8/8/8/8/8/N3K3 w - - 0 1",
      "8/6kR/8/8/8/bq6/1rqqqqqq/K1nqnbrq b - - 0 1",
  };
  for (const char* fen : accepted) {
    EXPECT_EQ(fenErrorsOf(fen), "") << fen;
    EXPECT_EQ(position.positionToFen(), fen);
  }
}

TEST_F(FenTest, EnPassantSquareOnlyAfterADoubleStep) {
  struct Case {
    const char* fen;
    uint32_t ep;
  };
  const Case cases[] = {
      {"rnbqkbnr/ppp1pppp/8/3p4/8/8/PPPPPPPP/RNBQKBNR w KQkq d6 0 2", 19},
      {"rnbqkbnr/ppp1pppp/8/3p4/8/8/PPPPPPPP/RNBQKBNR w KQkq d3 0 2", 64},    // wrong rank
      {"rnbqkbnr/ppp1pppp/8/3p4/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 2", 64},    // no pawn beyond
      {"r1bqkbnr/ppp1pppp/3n4/3p4/8/8/PPPPPPPP/RNBQKBNR w KQkq d6 0 2", 64},  // occupied square
      {"rnbqkbnr/ppp1pppp/8/3P4/8/8/PPP1PPPP/RNBQKBNR w KQkq d6 0 2", 64},    // own pawn beyond
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 44},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3 0 1", 64},  // side does not fit
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e6 0 1", 64},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq i3 0 1", 64},  // no square
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e9 0 1", 64},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq E3 0 1", 64},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e 0 1", 64},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq", 64},  // missing field
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", 64},
      {"8/8/8/1k6/3Pp3/8/8/4KQ2 b - d3 0 1", 43},
      {"1b1k4/8/8/1rPpK3/8/8/8/8 w - d6 0 1", 19},
      // The square the pawn came from is taken: no double step just happened (stockfish drops
      // these too; the engine used to offer the capture).
      {"rn1qkbnr/pppbpppp/8/3p4/8/8/PPPPPPPP/RNBQKBNR w KQkq d6 0 2", 64},
      {"r3k1n1/pb1npq2/7r/1p1p1B2/PPp2P1Q/3PK2P/1bP5/RNB3NR b - b3 0 1", 64},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fenErrorsOf(c.fen), "") << c.fen;
    EXPECT_EQ(position.epSquare, c.ep) << c.fen;
    EXPECT_EQ(position.hashKey, position.computeHashKey()) << c.fen;
  }
  // A field like "e3" followed by more characters still gives the clocks of the next fields.
  EXPECT_EQ(fenErrorsOf("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3x 7 9"), "");
  EXPECT_EQ(position.epSquare, 44u);
  EXPECT_EQ(position.halfmoveClock, 7);
  EXPECT_EQ(position.ply, 17);
}

TEST_F(FenTest, StandardCastlingRightsNeedTheCornerRook) {
  // Rooks on a1 and c1: the queen-side right belongs to the corner rook.
  EXPECT_EQ(fenErrorsOf("r3k2r/8/8/8/8/8/8/R1R1K2R w KQkq - 0 1"), "");
  EXPECT_EQ(position.castling, CastleAllRights);
  EXPECT_EQ(position.rookStartSquare[0], 56);
  EXPECT_EQ(position.rookStartSquare[1], 63);
  EXPECT_EQ(castlingEmpty[1], setMask[57] | setMask[58] | setMask[59]);
  // No rook on the corner: the right fails even with another rook on its side.
  EXPECT_EQ(fenErrorsOf("4k3/8/8/8/8/8/8/1R2K1R1 w KQ - 0 1"),
            "FEN error: WCK flag is set, but there isn't white kingside rook\n"
            "FEN error: WCQ flag is set, but there isn't white queenside rook\n");
  expectStartPosition();
  EXPECT_EQ(fenErrorsOf("1r2k1r1/8/8/8/8/8/8/4K3 b kq - 0 1"),
            "FEN error: BCK flag is set, but there isn't black kingside rook\n"
            "FEN error: BCQ flag is set, but there isn't black queenside rook\n");
  // A rook of the other colour on the corner does not count.
  EXPECT_EQ(fenErrorsOf("4k3/8/8/8/8/8/8/r3K3 w Q - 0 1"),
            "FEN error: WCQ flag is set, but there isn't white queenside rook\n");
  // In standard chess a right needs the king on e1 (e8) too: a king already on its castling
  // square, or anywhere else, holds none (brenvo-bench divide listed f1g1 twice for the third).
  EXPECT_EQ(fenErrorsOf("4k3/8/8/8/8/8/8/6KR w K - 0 1"),
            "FEN error: WCK flag is set, but the white king isn't on e1\n");
  EXPECT_EQ(fenErrorsOf("r1k5/8/8/8/8/8/8/4K3 w q - 0 1"),
            "FEN error: BCQ flag is set, but the black king isn't on e8\n");
  EXPECT_EQ(fenErrorsOf("4k3/8/8/8/8/8/8/5K1R w K - 0 1"),
            "FEN error: WCK flag is set, but the white king isn't on e1\n");
  expectStartPosition();
  EXPECT_EQ(fenErrorsOf("r2r3k/p7/3p4/8/8/P6P/8/R3K2R b KQq - 0 1"),
            "FEN error: BCQ flag is set, but the black king isn't on e8\n");
  // The same placement without the black right is taken with both white rights.
  EXPECT_EQ(fenErrorsOf("r2r3k/p7/3p4/8/8/P6P/8/R3K2R b KQ - 0 1"), "");
  EXPECT_EQ(position.castling, CastleWhiteKing | CastleWhiteQueen);
  // The king off its square fails the right even with the rook on its corner, each right with
  // its own line; Fischer random chess keeps its own rule.
  EXPECT_EQ(fenErrorsOf("r3k2r/8/8/8/8/8/8/R2K3R w KQkq - 0 1"),
            "FEN error: WCK flag is set, but the white king isn't on e1\n"
            "FEN error: WCQ flag is set, but the white king isn't on e1\n");
  settings.gameVariant = Variant::FischerRandom;
  EXPECT_EQ(fenErrorsOf("4k3/8/8/8/8/8/8/5K1R w K - 0 1"), "");
  EXPECT_EQ(position.castling, CastleWhiteKing);
}

TEST_F(FenTest, FischerRandomRookStartSquares) {
  settings.gameVariant = Variant::FischerRandom;
  EXPECT_EQ(fenErrorsOf("4k3/8/8/8/8/8/8/RK5R w KQ - 0 1"), "");
  EXPECT_EQ(position.castling, CastleWhiteRights);
  EXPECT_EQ(position.kingStartSquare[0], 57);
  EXPECT_EQ(position.rookStartSquare[0], 56);
  EXPECT_EQ(position.rookStartSquare[1], 63);
  // The castling tables follow the squares found: O-O-O needs c1 and d1 empty, c1 safe.
  EXPECT_EQ(castlingEmpty[1], setMask[58] | setMask[59]);
  EXPECT_EQ(castlingSafe[1], setMask[58]);
  EXPECT_EQ(castlingSafe[0], setMask[58] | setMask[59] | setMask[60] | setMask[61] | setMask[62]);

  EXPECT_EQ(fenErrorsOf("4k3/8/8/8/8/8/8/RK4RR w KQ - 0 1"), "");
  EXPECT_EQ(position.rookStartSquare[1], 63);
  // With two rooks on one side of the king, K and Q name the outermost one.
  EXPECT_EQ(fenErrorsOf("4k3/8/8/8/8/8/8/R1RK4 w Q - 0 1"), "");
  EXPECT_EQ(position.rookStartSquare[0], 56);
  EXPECT_EQ(position.castling, CastleWhiteQueen);
  // A rook off the corner carries a right only here.
  EXPECT_EQ(fenErrorsOf("1r2k1r1/8/8/8/8/8/8/1R2K1R1 w KQkq - 0 1"), "");
  EXPECT_EQ(position.castling, CastleAllRights);
  EXPECT_EQ(position.rookStartSquare[0], 57);
  EXPECT_EQ(position.rookStartSquare[1], 62);
  EXPECT_EQ(position.rookStartSquare[2], 1);
  EXPECT_EQ(position.rookStartSquare[3], 6);
  // A king on its castling square is fine in Fischer random chess.
  EXPECT_EQ(fenErrorsOf("4k3/8/8/8/8/8/8/6KR w K - 0 1"), "");
  EXPECT_EQ(position.castling, CastleWhiteKing);
  // The tricky positions with rooks off the corners.
  EXPECT_EQ(fenErrorsOf("r1k1r2q/p1ppp1pp/8/8/8/8/P1PPP1PP/R1K1R2Q w KQkq - 0 1"), "");
  EXPECT_EQ(position.castling, CastleAllRights);
  EXPECT_EQ(position.rookStartSquare[0], 56);
  EXPECT_EQ(position.rookStartSquare[1], 60);
  // A failed Fischer random set-up restores the standard start squares.
  EXPECT_EQ(fenErrorsOf("4k3/8/8/8/8/8/8/1K6 w K - 0 1"),
            "FEN error: WCK flag is set, but there isn't white kingside rook\n");
  expectStartPosition();
  EXPECT_EQ(castlingEmpty[1], setMask[57] | setMask[58] | setMask[59]);
}

// Castling rights given as rook files (A-H White, a-h Black), as interfaces write Fischer random
// positions: the wing on the letter's side of the king, that file's rook as the start rook.
TEST_F(FenTest, CastlingRightsByRookFile) {
  struct Case {
    Variant variant;
    const char* fen;
    uint32_t castling;
    int32_t rooks[4];  // rookStartSquare: white queen side, white king side, black q, black k
  };
  const Case cases[] = {
      // The start position of polyglot's Fischer random games: rooks on d and f.
      {Variant::FischerRandom,
       "bqnrkrnb/pppppppp/8/8/8/8/PPPPPPPP/BQNRKRNB w FDfd - 0 1",
       240,
       {59, 61, 3, 5}},
      // Two rooks on one wing: the letter names the inner one, K Q k q the outer one.
      {Variant::FischerRandom, "4k3/8/8/8/8/8/8/1K3RR1 w F - 0 1", 16, {-1, 61, -1, -1}},
      {Variant::FischerRandom, "4k3/8/8/8/8/8/8/1K3RR1 w K - 0 1", 16, {-1, 62, -1, -1}},
      {Variant::FischerRandom, "4k3/8/8/8/8/8/8/R1R1K3 w Q - 0 1", 32, {56, -1, -1, -1}},
      {Variant::FischerRandom, "4k3/8/8/8/8/8/8/R1R1K3 w C - 0 1", 32, {58, -1, -1, -1}},
      {Variant::FischerRandom, "4k3/8/8/8/8/8/8/R1R1K3 w A - 0 1", 32, {56, -1, -1, -1}},
      {Variant::FischerRandom, "r1r1k3/8/8/8/8/8/8/4K3 b q - 0 1", 128, {-1, -1, 0, -1}},
      {Variant::FischerRandom, "r1r1k3/8/8/8/8/8/8/4K3 b c - 0 1", 128, {-1, -1, 2, -1}},
      {Variant::FischerRandom, "1rrk4/8/8/8/8/8/8/RR1K4 w Qq - 0 1", 160, {56, -1, 1, -1}},
      {Variant::FischerRandom, "rk4r1/8/8/8/8/8/8/4K3 w ga - 0 1", 192, {-1, -1, 0, 6}},
      // A letter on a file without an own back-rank rook adds nothing.
      {Variant::FischerRandom, "r3k2r/8/8/8/8/8/8/R3K2R w BGbg - 0 1", 0, {56, 63, 0, 7}},
      {Variant::FischerRandom, "4k3/8/8/8/8/8/8/R3K2r w Hh - 0 1", 0, {56, -1, -1, -1}},
      // Mixed with the classic letters.
      {Variant::FischerRandom, "r3k1r1/8/8/8/8/8/8/R3K1R1 w KQga - 0 1", 240, {56, 62, 0, 6}},
      // Standard chess: the corner rook alone can be named, so HAha reads as KQkq.
      {Variant::Normal, "r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", 240, {56, 63, 0, 7}},
      {Variant::Normal, "4k3/8/8/8/8/8/8/R2RK2R w DH - 0 1", 16, {56, 63, -1, -1}},
      // Without castling the rights are dropped whatever the letters.
      {Variant::NoCastle, "r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", 0, {56, 63, 0, 7}},
  };
  for (const Case& c : cases) {
    settings.gameVariant = c.variant;
    EXPECT_EQ(fenErrorsOf(c.fen), "") << c.fen;
    EXPECT_EQ(position.castling, c.castling) << c.fen;
    for (int w = 0; w < 4; ++w)
      EXPECT_EQ(position.rookStartSquare[w], c.rooks[w]) << c.fen << " wing " << w;
  }
}

// Fischer random positions with two rooks on one side of a king. K Q k q name the outermost
// rook of that side (X-FEN, as interfaces write it and stockfish reads it), so the inner rook,
// which stands in its way, has to leave before that side can castle; a file letter names its
// own rook. Perft 1 to 3 against stockfish in its Chess960 mode.
TEST_F(FenTest, FischerRandomCastlingLettersAgreeWithStockfish) {
  ASSERT_TRUE(Stockfish::installed()) << "no " << Stockfish::Path << ": apt-get install stockfish";
  const char* const fens[] = {
      // White, queen side: X-FEN, the inner rook's letter, the outer rook's letter.
      "4k3/8/8/8/8/8/8/R1R1K3 w Q - 0 1",
      "4k3/8/8/8/8/8/8/R1R1K3 w C - 0 1",
      "4k3/8/8/8/8/8/8/R1R1K3 w A - 0 1",
      "2k5/pp6/8/8/8/8/5PPP/RR2K3 w Q - 0 1",
      "2k5/pp6/8/8/8/8/5PPP/RR2K3 w B - 0 1",
      // White, king side.
      "4k3/8/8/8/8/8/8/1K3R1R w K - 0 1",
      "4k3/8/8/8/8/8/8/1K3R1R w F - 0 1",
      "4k3/8/8/8/8/8/8/1K3R1R w H - 0 1",
      // Black, both sides.
      "r1r1k3/8/8/8/8/8/8/4K3 b q - 0 1",
      "r1r1k3/8/8/8/8/8/8/4K3 b c - 0 1",
      "rr2k3/5ppp/8/8/8/8/PP6/2K5 b q - 0 1",
      "rr2k3/5ppp/8/8/8/8/PP6/2K5 b b - 0 1",
      "1k3r1r/8/8/8/8/8/8/4K3 b k - 0 1",
      "1k3r1r/8/8/8/8/8/8/4K3 b f - 0 1",
      // Two rooks on each side of both kings, each colour to move, letters mixed.
      "rr1k2rr/2pppp2/8/8/8/8/2PPPP2/RR1K2RR w KQkq - 0 1",
      "rr1k2rr/2pppp2/8/8/8/8/2PPPP2/RR1K2RR b KQkq - 0 1",
      "rr1k2rr/2pppp2/8/8/8/8/2PPPP2/RR1K2RR w BGbg - 0 1",
      "rr1k2rr/2pppp2/8/8/8/8/2PPPP2/RR1K2RR b AHah - 0 1",
      "rr1k2rr/2pppp2/8/8/8/8/2PPPP2/RR1K2RR b KBkb - 0 1",
      "r1rkr1r1/1p4p1/8/8/8/8/1P4P1/R1RKR1R1 w KQkq - 0 1",
      "r1rkr1r1/1p4p1/8/8/8/8/1P4P1/R1RKR1R1 b CEce - 0 1",
  };
  Stockfish stockfish;
  ASSERT_TRUE(stockfish.start()) << "stockfish did not start";
  ASSERT_TRUE(stockfish.setChess960(true)) << "stockfish did not answer";
  settings.gameVariant = Variant::FischerRandom;
  for (const char* fen : fens) {
    for (int depth = 1; depth <= 3; ++depth) {
      const int64_t theirs = stockfish.perft(fenCommand(fen), depth);
      ASSERT_GE(theirs, 0) << "no answer from stockfish for " << fen;
      positionFromFen(fen);
      EXPECT_EQ(movegen_test::perftOf(position, depth), static_cast<uint64_t>(theirs))
          << fen << " depth " << depth;
    }
  }
  // The a1 rook holds the right and c1 stands in its way: no castling among the moves.
  positionFromFen("4k3/8/8/8/8/8/8/R1R1K3 w Q - 0 1");
  EXPECT_EQ(movegen_test::perftOf(position, 1), 22u);
}

// The named rooks reach the castling moves: with the f1 rook named, O-O goes with it.
TEST_F(FenTest, RookFileRightsMakeTheirCastlingMove) {
  settings.gameVariant = Variant::FischerRandom;
  ASSERT_EQ(fenErrorsOf("bqnrkrnb/pppppppp/8/8/8/8/PPPPPPPP/BQNRKRNB w FDfd - 0 1"), "");
  // Clear the men between king and rooks and castle both ways.
  ASSERT_EQ(fenErrorsOf("1qnrkr1b/pppppppp/8/8/8/8/PPPPPPPP/B2RKR2 w FDfd - 0 1"), "");
  Move list[256];
  position.generateAllMoves(list);
  int castles = 0;
  for (uint32_t i = 0; i < position.moveCount; ++i)
    if (Enroque(list[i]) != 0) ++castles;
  EXPECT_EQ(castles, 2);
}

TEST_F(FenTest, PositionToFen) {
  EXPECT_EQ(fenErrorsOf(StartFen), "");
  EXPECT_EQ(position.positionToFen(), StartFen);
  const char* fens[] = {
      "4k3/8/8/8/8/8/8/4K3 w - - 0 1",
      "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 3 30",
      "rnbqk1nr/bb3p1p/1q2r3/2pPp3/3P4/7P/1PP1NpPP/R1BQKBNR w KQkq c6 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 99 1023",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 b - - 100 1023",
  };
  for (const char* fen : fens) {
    EXPECT_EQ(fenErrorsOf(fen), "") << fen;
    EXPECT_EQ(position.positionToFen(), fen);
  }
  EXPECT_EQ(fenErrorsOf("4k3/8/8/8/8/8/8/4K3 w - -"), "");
  EXPECT_EQ(position.positionToFen(), "4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(fenErrorsOf("4k3/8/8/8/8/8/8/4K3 b"), "");
  EXPECT_EQ(position.positionToFen(), "4k3/8/8/8/8/8/8/4K3 b - - 0 1");
}

TEST_F(FenTest, StartDiagramByteForByte) {
  position.newGame();
  const std::string text = capturedStdout([&] { position.printBoard(); });
  const std::string expected =
      "\n"
      "     #   b   c   d   #   f   g   #   \n"
      "   +---+---+---+---+---+---+---+---+\n"
      " 8 |=R=|=N=|=B=|=Q=|=K=|=B=|=N=|=R=| 8\n"
      "   +---+---+---+---+---+---+---+---+\n"
      " 7 |=P=|=P=|=P=|=P=|=P=|=P=|=P=|=P=| 7\n"
      "   +---+---+---+---+---+---+---+---+\n"
      " 6 |   | . |   | . |   | . |   | . | 6\n"
      "   +---+---+---+---+---+---+---+---+\n"
      " 5 | . |   | . |   | . |   | . |   | 5\n"
      "   +---+---+---+---+---+---+---+---+\n"
      " 4 |   | . |   | . |   | . |   | . | 4\n"
      "   +---+---+---+---+---+---+---+---+\n"
      " 3 | . |   | . |   | . |   | . |   | 3\n"
      "   +---+---+---+---+---+---+---+---+\n"
      " 2 | P | P | P | P | P | P | P | P | 2   #\n"
      "   +---+---+---+---+---+---+---+---+\n"
      " 1 | R | N | B | Q | K | B | N | R | 1\n"
      "   +---+---+---+---+---+---+---+---+\n"
      "     #   b   c   d   #   f   g   #   \n"
      "\n";
  EXPECT_EQ(text, expected);
}

TEST_F(FenTest, DiagramMarksFollowRightsAndSide) {
  // Black to move; White keeps only O-O, Black only O-O-O; Fischer random start squares.
  settings.gameVariant = Variant::FischerRandom;
  EXPECT_EQ(fenErrorsOf("1r1k2r1/8/8/8/8/8/8/1R1K2R1 b Kq - 0 1"), "");
  const std::string text = capturedStdout([&] { position.printBoard(); });
  const std::string expected =
      "\n"
      "     a   #   c   #   e   f   g   h   \n"
      "   +---+---+---+---+---+---+---+---+\n"
      " 8 |   |=R=|   |=K=|   | . |=R=| . | 8\n"
      "   +---+---+---+---+---+---+---+---+\n"
      " 7 | . |   | . |   | . |   | . |   | 7   #\n"
      "   +---+---+---+---+---+---+---+---+\n"
      " 6 |   | . |   | . |   | . |   | . | 6\n"
      "   +---+---+---+---+---+---+---+---+\n"
      " 5 | . |   | . |   | . |   | . |   | 5\n"
      "   +---+---+---+---+---+---+---+---+\n"
      " 4 |   | . |   | . |   | . |   | . | 4\n"
      "   +---+---+---+---+---+---+---+---+\n"
      " 3 | . |   | . |   | . |   | . |   | 3\n"
      "   +---+---+---+---+---+---+---+---+\n"
      " 2 |   | . |   | . |   | . |   | . | 2\n"
      "   +---+---+---+---+---+---+---+---+\n"
      " 1 | . | R | . | K | . |   | R |   | 1\n"
      "   +---+---+---+---+---+---+---+---+\n"
      "     a   b   c   #   e   f   #   h   \n"
      "\n";
  EXPECT_EQ(text, expected);
}

TEST_F(FenTest, DumpBitboard) {
  EXPECT_EQ(capturedStdout([&] { dumpBitboard((1ull << 0) | (1ull << 9) | (1ull << 63)); }),
            "X.......\n"
            ".X......\n"
            "........\n"
            "........\n"
            "........\n"
            "........\n"
            "........\n"
            ".......X\n"
            "\n");
}

TEST_F(FenTest, FenLineEndsAtALineFeed) {
  EXPECT_EQ(fenErrorsOf("4k3/8/8/8/8/8/8/4K2R w K - 3 7\nrubbish"), "");
  EXPECT_EQ(position.castling, CastleWhiteKing);
  EXPECT_EQ(position.halfmoveClock, 3);
  EXPECT_EQ(position.ply, 12);
  EXPECT_EQ(fenErrorsOf("  4k3/8/8/8/8/8/8/4K3   b   -   -   3   7"), "");
  EXPECT_EQ(position.sideToMove, 0u);
  EXPECT_EQ(position.ply, 13);
  EXPECT_EQ(position.halfmoveClock, 3);
}

TEST_F(FenTest, CountsAndMaterialFromTheBoard) {
  EXPECT_EQ(fenErrorsOf("4k3/pp6/8/8/8/8/PPP5/RN2K3 w - - 0 1"), "");
  EXPECT_EQ(position.pawnCount[0], 3);
  EXPECT_EQ(position.pawnCount[1], 2);
  EXPECT_EQ(position.pieceCount[0], 3);  // king, rook, knight
  EXPECT_EQ(position.pieceCount[1], 1);
  EXPECT_EQ(position.material[1], 3 * 100 + 500 + 300);
  EXPECT_EQ(position.material[0], 200);
  EXPECT_EQ(position.occupiedWhite,
            setMask[48] | setMask[49] | setMask[50] | setMask[56] | setMask[57] | setMask[60]);
}

// The FENs of a perft table under tests/data/ (a missing file fails the test).
std::vector<std::string> perftPositions(const char* name) {
  std::vector<std::string> fens;
  for (const PerftRecord& record : readPerftData(std::string("perft/") + name))
    fens.push_back(record.fen);
  return fens;
}

std::string firstFields(const std::string& fen, int count) {
  std::istringstream fields(fen);
  std::string field, result;
  for (int i = 0; i < count && fields >> field; ++i) result += (i ? " " : "") + field;
  return result;
}

TEST_F(FenTest, EveryTrickyPerftPositionIsAccepted) {
  const std::vector<PerftRecord> records = readPerftData("perft/tricky.perft");
  ASSERT_EQ(records.size(), 19u);
  int fischerRandomOnly = 0;
  for (const PerftRecord& record : records) {
    const std::string& fen = record.fen;
    settings.gameVariant = Variant::Normal;
    std::string errors = fenErrorsOf(fen.c_str());
    if (record.id == ImpossibleCastlingId) {
      // A black queen-side right with the king on h8: refused in standard chess.
      EXPECT_EQ(errors, "FEN error: BCQ flag is set, but the black king isn't on e8\n") << fen;
      continue;
    }
    if (!errors.empty()) {
      // Only castling rooks off their corners need Fischer random chess.
      EXPECT_NE(errors.find("there isn't"), std::string::npos) << fen;
      ++fischerRandomOnly;
      settings.gameVariant = Variant::FischerRandom;
      errors = fenErrorsOf(fen.c_str());
    }
    EXPECT_EQ(errors, "") << fen;
    EXPECT_EQ(firstFields(position.positionToFen(), 4), fen);
  }
  EXPECT_EQ(fischerRandomOnly, 5);
}

TEST_F(FenTest, EveryFischerRandomStartIsAccepted) {
  const std::vector<std::string> fens = perftPositions("chess960.perft");
  ASSERT_EQ(fens.size(), 960u);
  settings.gameVariant = Variant::FischerRandom;
  for (const std::string& raw : fens) {
    const std::string fen = rookFilesToKq(raw);
    EXPECT_EQ(fenErrorsOf(fen.c_str()), "") << fen;
    EXPECT_EQ(firstFields(position.positionToFen(), 4), fen);
  }
}

// Random legal play from the tricky positions: every position reached is accepted as it is,
// and with the side to move switched it is refused exactly when the side to move was in check.
TEST_F(FenTest, SideNotToMoveInCheckAgreesWithTheAttackTest) {
  std::vector<std::string> starts;
  for (const PerftRecord& record : readPerftData("perft/tricky.perft"))
    if (record.id != ImpossibleCastlingId) starts.push_back(record.fen);
  ASSERT_EQ(starts.size(), 18u);
  starts.insert(starts.begin(), StartFen);
  RandomPlayout playout(20261227);
#ifdef BRENVO_SANITIZED
  const int plies = 12;
#else
  const int plies = 40;
#endif
  auto game = std::make_unique<Position>();
  int checks = 0, positions = 0;
  for (const std::string& start : starts) {
    settings.gameVariant = Variant::Normal;
    if (!fenErrorsOf(start.c_str()).empty()) settings.gameVariant = Variant::FischerRandom;
    EXPECT_EQ(fenErrorsOf(start.c_str()), "") << start;
    std::memcpy(static_cast<void*>(game.get()), &position, sizeof(Position));
    // The whole game first: a set-up rebuilds the castling tables the game's moves read.
    struct Reached {
      std::string fen;
      bool inCheck;
    };
    std::vector<Reached> reached;
    for (int ply = 0; ply < plies && playout.play(*game, 1) == 1; ++ply)
      reached.push_back(Reached{game->positionToFen(), game->isInCheck()});
    for (const Reached& r : reached) {
      EXPECT_EQ(fenErrorsOf(r.fen.c_str()), "") << r.fen;
      EXPECT_EQ(position.positionToFen(), r.fen);
      EXPECT_EQ(position.hashKey, position.computeHashKey());
      const bool whiteToMove = firstFields(r.fen, 2).back() == 'w';
      std::string flipped = firstFields(r.fen, 1) + (whiteToMove ? " b " : " w ") +
                            firstFields(r.fen.substr(r.fen.find(' ', r.fen.find(' ') + 1) + 1), 1) +
                            " - 0 1";
      EXPECT_EQ(fenErrorsOf(flipped.c_str()),
                r.inCheck ? "FEN error: The side not to move is in check\n" : "")
          << flipped;
      checks += r.inCheck;
      ++positions;
    }
  }
  EXPECT_GT(checks, 5);
  EXPECT_GT(positions, 100);
}

}  // namespace
