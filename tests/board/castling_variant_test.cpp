// Castling when the variant changes under a standing game. A position set up for Fischer random
// chess and left standing while the variant setting says otherwise still castles with its king
// and rooks where they start, and stays whole through the make and the take-back; a change of
// the variant as the protocols make it (restrictCastlingToVariant) leaves the rights the new
// variant can play, in the position and in the positions before it, and the move counts of
// those rules (stockfish, in Chess960 mode, counts the same positions).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/consistency.h"
#include "board/position.h"
#include "engine/settings.h"
#include "tests/support/chess_text.h"
#include "tests/support/movegen_helpers.h"
#include "tests/support/stockfish.h"

namespace {

TEST(CastlingAfterAVariantChange, ARookOffItsCornerStaysWhole) {
  initBoardOnce();
  struct Case {
    const char* moves;      // from the start array below, read as Fischer random chess
    uint32_t wing;          // Enroque of the castling: 1 king side, 2 queen side
    const char* placement;  // after the castling
  };
  // The smallest case the UCI fuzz found: after Nb3 Nf6, O-O-O puts the king on c1 beside the
  // rook that stays on d1; the standard-chess make took the bishop off a1 instead.
  const char* start = "bqnrkrnb/pppppppp/8/8/8/8/PPPPPPPP/BQNRKRNB w FDfd - 0 1";
  const Case cases[] = {
      {"c1b3 g8f6", 2, "bqnrkr1b/pppppppp/5n2/8/8/1N6/PPPPPPPP/BQKR1RNB"},
      {"g1h3 c8b6", 1, "bq1rkrnb/pppppppp/1n6/8/8/7N/PPPPPPPP/BQNR1RKB"},
  };
  for (const Case& c : cases) {
    settings.gameVariant = Variant::FischerRandom;
    position.setFromFen(start);
    for (const std::string& m :
         {std::string(c.moves).substr(0, 4), std::string(c.moves).substr(5, 4)}) {
      const Move move = parseCoordinateMove(position, m.c_str());
      ASSERT_NE(move, 0u) << m;
      Move one[1] = {move};
      position.makeMove(one, 0);
    }
    settings.gameVariant = Variant::Normal;
    const std::string before = placementOf(position);
    const uint64_t key = position.hashKey;
    Move list[256];
    position.generateAllMoves(list);
    int found = -1;
    for (int i = 0; i < int(position.moveCount); ++i)
      if (Enroque(list[i]) == c.wing) found = i;
    ASSERT_GE(found, 0) << c.moves;
    position.makeMove(list, found);
    EXPECT_EQ(positionInconsistency(position), "") << c.moves;
    EXPECT_EQ(placementOf(position), c.placement) << c.moves;
    position.unmakeMove();
    EXPECT_EQ(positionInconsistency(position), "") << c.moves;
    EXPECT_EQ(placementOf(position), before) << c.moves;
    EXPECT_EQ(position.hashKey, key) << c.moves;
  }
  settings = Settings();
}

// The FEN with its castling field replaced.
std::string withRights(const std::string& fen, const std::string& rights) {
  const size_t side = fen.find(' ');
  const size_t field = fen.find(' ', side + 1);
  const size_t end = fen.find(' ', field + 1);
  return fen.substr(0, field + 1) + rights + fen.substr(end);
}

// Makes the moves, given in the engine's coordinate text, on the global position.
void play(const std::vector<std::string>& moves) {
  for (const std::string& text : moves) {
    const Move move = parseCoordinateMove(position, text.c_str());
    ASSERT_NE(move, 0u) << text;
    const Move one[1] = {move};
    position.makeMove(one, 0);
  }
}

// Fischer random set-ups, each followed by the chains of variant changes the protocols can
// make: the rights left after each change, and perft 3 of those rules against stockfish.
TEST(CastlingAfterAVariantChange, TheRightsFollowTheVariant) {
  initBoardOnce();
  struct Case {
    const char* fen;       // read as Fischer random chess, castling by the rooks' files
    const char* standard;  // the rights standard chess can play
  };
  const Case cases[] = {
      // King g1 between its rooks f1 and h1 (king on its king-side destination already).
      {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 0 1", "-"},
      // The standard squares: every right stays.
      {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w HAha - 0 1", "HAha"},
      // King e1 with its king-side rook on f1 (the rook on its destination): the queen side
      // stays.
      {"r3kr2/pppppppp/8/8/8/8/PPPPPPPP/R3KR2 w FAfa - 0 1", "Aa"},
      // King g1 with the rook h1 (king on its destination), queen-side rook a1.
      {"r5kr/pppppppp/8/8/8/8/PPPPPPPP/R5KR b HAha - 0 1", "-"},
      // King b1 with its rooks in the corners.
      {"rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w HAha - 0 1", "-"},
      // King d1 with the queen-side rook c1 beside it (on the king's destination).
      {"2rk3r/pppppppp/8/8/8/8/PPPPPPPP/2RK3R b HChc - 0 1", "-"},
      // King f1 with the king-side rook g1 beside it (on the king's destination).
      {"r4kr1/pppppppp/8/8/8/8/PPPPPPPP/R4KR1 w GAga - 0 1", "-"},
      // Black: king b8 between rooks a8 and c8; White on the standard squares.
      {"rkr5/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w HAca - 0 1", "HA"},
      // After a few moves, king e1 with rooks b1 and g1.
      {"1r2k1r1/pbppqppp/1pn2n2/4p3/4P3/1PN2N2/PBPPQPPP/1R2K1R1 w GBgb - 0 1", "-"},
  };
  const std::vector<std::vector<Variant>> chains = {
      {Variant::Normal},
      {Variant::NoCastle},
      {Variant::Normal, Variant::FischerRandom},
      {Variant::NoCastle, Variant::FischerRandom},
      {Variant::NoCastle, Variant::Normal},
      {Variant::FischerRandom},
  };
  Stockfish stockfish;
  ASSERT_TRUE(stockfish.start());
  ASSERT_TRUE(stockfish.setChess960(true));
  for (const Case& c : cases) {
    for (const std::vector<Variant>& chain : chains) {
      settings.gameVariant = Variant::FischerRandom;
      positionFromFen(c.fen);
      // The rights the test expects: the set-up's, less what each change drops.
      const std::string fen = c.fen;
      const size_t field = fen.find(' ', fen.find(' ') + 1) + 1;
      std::string rights = fen.substr(field, fen.find(' ', field) - field);
      for (Variant v : chain) {
        settings.gameVariant = v;
        position.restrictCastlingToVariant();
        std::string kept;
        for (char letter : rights)
          if (v == Variant::FischerRandom ||
              (v == Variant::Normal && std::string(c.standard).find(letter) != std::string::npos))
            kept += letter;
        rights = kept;
      }
      const std::string expected = withRights(c.fen, rights.empty() ? "-" : rights);
      const std::string label = std::string(c.fen) + " variant " +
                                std::to_string(static_cast<int>(settings.gameVariant)) + " after " +
                                std::to_string(chain.size()) + " change(s)";
      EXPECT_EQ(stockfishFen(position, true), expected) << label;
      EXPECT_EQ(position.hashKey, position.computeHashKey()) << label;
      EXPECT_EQ(position.undoRecord(position.ply).hashKey, position.hashKey) << label;
      EXPECT_EQ(positionInconsistency(position), "") << label;
      EXPECT_EQ(movegen_test::perftOf(position, 3),
                uint64_t(stockfish.perft(fenCommand(expected), 3)))
          << label;
    }
  }
  settings = Settings();
}

// The rights dropped by a change stay dropped when moves made before it are taken back, and the
// earlier positions' keys follow, so that a position of the game repeats with its earlier self.
TEST(CastlingAfterAVariantChange, TakeBacksBringNoRightBack) {
  initBoardOnce();
  settings.gameVariant = Variant::Normal;
  position.newGame();
  play({"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6"});
  settings.gameVariant = Variant::NoCastle;
  position.restrictCastlingToVariant();
  Move list[256];
  position.generateAllMoves(list);
  for (uint32_t i = 0; i < position.moveCount; ++i) EXPECT_EQ(Enroque(list[i]), 0u);
  EXPECT_EQ(position.legalMoveCount(), 32);  // stockfish, without castling rights
  for (int i = 0; i < 6; ++i) {
    position.unmakeMove();
    EXPECT_EQ(position.castling, 0u);
    EXPECT_EQ(position.hashKey, position.computeHashKey());
  }

  // The start position met twice before the change and a third time after it.
  settings.gameVariant = Variant::Normal;
  position.newGame();
  play({"g1f3", "g8f6", "f3g1", "f6g8"});
  settings.gameVariant = Variant::NoCastle;
  position.restrictCastlingToVariant();
  play({"g1f3", "g8f6", "f3g1", "f6g8"});
  int32_t inSearch = 0, inGame = 0;
  position.countRepetitions(0, inSearch, inGame);
  EXPECT_EQ(inGame, 3);
  settings = Settings();
}

// A Fischer random castling of the game is taken back with its king and rook where they
// started, after the change to standard chess has dropped the rights.
TEST(CastlingAfterAVariantChange, AnEarlierCastlingIsTakenBackWhole) {
  initBoardOnce();
  struct Case {
    const char* fen;
    std::vector<std::string> moves;  // Fischer random chess writes castling O-O / O-O-O
    uint32_t marks;                  // the has-castled marks they leave
  };
  const Case cases[] = {
      {"r5kr/pppppppp/8/8/8/8/PPPPPPPP/R5KR w HAha - 0 1",
       {"O-O", "O-O-O"},
       CastledWhiteKing | CastledBlackQueen},
      {"rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w HAha - 0 1",
       {"O-O-O", "O-O"},
       CastledWhiteQueen | CastledBlackKing},
      {"r4kr1/pppppppp/8/8/8/8/PPPPPPPP/R4KR1 w GAga - 0 1",
       {"O-O", "O-O"},
       CastledWhiteKing | CastledBlackKing},
      {"2rk3r/pppppppp/8/8/8/8/PPPPPPPP/2RK3R w HChc - 0 1",
       {"O-O-O", "O-O-O"},
       CastledWhiteQueen | CastledBlackQueen},
  };
  for (const Case& c : cases) {
    settings.gameVariant = Variant::FischerRandom;
    positionFromFen(c.fen);
    const std::string start = placementOf(position);
    const uint64_t key = position.hashKey;
    play(c.moves);
    if (::testing::Test::HasFatalFailure()) return;
    settings.gameVariant = Variant::Normal;
    position.restrictCastlingToVariant();
    EXPECT_EQ(position.castling & CastleAllRights, 0u) << c.fen;
    EXPECT_EQ(position.castling & CastledMarks, c.marks) << c.fen;
    for (size_t i = 0; i < c.moves.size(); ++i) {
      position.unmakeMove();
      EXPECT_EQ(positionInconsistency(position), "") << c.fen;
    }
    EXPECT_EQ(placementOf(position), start) << c.fen;
    EXPECT_EQ(position.castling, 0u) << c.fen;
    EXPECT_EQ(position.hashKey, key ^ position.castlingKeys[15] ^ position.castlingKeys[0])
        << c.fen;
  }
  settings = Settings();
}

}  // namespace
