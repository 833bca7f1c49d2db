// A position set up for Fischer random chess keeps its castling when the variant is changed
// under it (a UCI_Chess960 option turned off before the next set-up): the rook that starts off
// its corner, here one that castles without moving, is moved as in Fischer random chess, and
// the position stays whole through the make and the take-back.
#include <gtest/gtest.h>

#include <string>

#include "board/consistency.h"
#include "board/position.h"
#include "engine/settings.h"
#include "tests/support/chess_text.h"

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

}  // namespace
