// The search against an outside referee: over positions from random legal playouts, think at
// depth 3 answers a move stockfish lists as legal (0 exactly when it lists none), a ponder move
// legal after it, a principal variation that plays legally to its end, and leaves the position
// bit for bit as it found it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/search/search_fixture.h"
#include "tests/support/playout.h"
#include "tests/support/stockfish.h"
#include "tests/support/text_words.h"

namespace {

using searchtest::SearchTest;

bool contains(const std::vector<std::string>& list, const std::string& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

// Whether the two positions agree on everything a search must give back: the board and its
// incremental state, the keys, ply and the undo records the ring keeps below ply.
::testing::AssertionResult sameGamePosition(const Position& a, const Position& b) {
  if (a.ply != b.ply) return ::testing::AssertionFailure() << "ply " << a.ply << " != " << b.ply;
#define SAME_FIELD(f)                                               \
  if (std::memcmp(&a.f, &b.f, sizeof(a.f)) != 0) {                  \
    return ::testing::AssertionFailure() << "field " #f " differs"; \
  }
  SAME_FIELD(sideToMove);
  SAME_FIELD(board);
  SAME_FIELD(epSquare);
  SAME_FIELD(castling);
  SAME_FIELD(halfmoveClock);
  SAME_FIELD(material);
  SAME_FIELD(pawnCount);
  SAME_FIELD(pieceCount);
  SAME_FIELD(phase);
  SAME_FIELD(kingSquare);
  SAME_FIELD(bookGate);
  SAME_FIELD(hashKey);
  SAME_FIELD(pawnKey);
  SAME_FIELD(pieceBitboards);
  SAME_FIELD(occupiedRotated90);
  SAME_FIELD(occupiedA1H8);
  SAME_FIELD(occupiedA8H1);
  SAME_FIELD(occupiedWhite);
  SAME_FIELD(occupiedBlack);
  SAME_FIELD(setupPly);
  SAME_FIELD(undoFloor);
#undef SAME_FIELD
  for (int32_t i = a.oldestKeptPly(); i < a.ply; ++i) {
    if (std::memcmp(&a.undoRecord(i), &b.undoRecord(i), sizeof(UndoRecord)) != 0) {
      return ::testing::AssertionFailure() << "undo record " << i << " differs";
    }
  }
  return ::testing::AssertionSuccess();
}

TEST_F(SearchTest, MovesPonderMovesAndVariationsAreLegalForStockfish) {
  Stockfish sf;
  ASSERT_TRUE(sf.start()) << "stockfish is needed as the referee";
  RandomPlayout playout(drawSeed("BRENVO_SEED", "search referee playout"));

  int positions = 0, inCheck = 0, withPromotion = 0, fewMen = 0, noMove = 0, middlegame = 0;
  auto snapshot = std::make_unique<Position>();
  // Whole games from the start, and a few endings with pawns near promotion and castling rights.
  const char* const starts[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "4k3/1P6/8/8/8/8/6p1/4K3 w - - 0 1",
      "8/2p5/3k4/8/8/2K5/1P4p1/8 b - - 0 1",
      "r3k3/1P6/8/8/8/8/4p3/4K2R w Kq - 0 1",
      "8/8/1k6/8/3N4/8/1K2P3/8 w - - 0 1",
  };
  for (const char* startFen : starts) {
    position.setFromFen(startFen);
    for (int sample = 0; sample < 30; ++sample) {
      const int played = playout.play(position, sample == 0 ? 6 : 1 + int(playout.below(12)));
      timeControl.clear();
      const std::string fen = stockfishFen(position, false);
      SCOPED_TRACE(fen);
      std::vector<std::string> legal;
      ASSERT_TRUE(sf.legalMoves(fenCommand(fen), legal));

      ++positions;
      if (position.isInCheck()) ++inCheck;
      for (const std::string& m : legal) {
        if (m.size() == 5) {
          ++withPromotion;
          break;
        }
      }
      if (searchtest::menCountOf(position) <= 6) ++fewMen;
      if (position.phase[0] + position.phase[1] >= 40) ++middlegame;

      *snapshot = position;
      const searchtest::ThinkOutcome out = runThink(3);
      EXPECT_TRUE(sameGamePosition(position, *snapshot));

      if (legal.empty()) {
        EXPECT_EQ(out.move, 0u);
        ++noMove;
        break;
      }
      ASSERT_NE(out.move, 0u);
      const std::string moveText = stockfishMoveText(position, out.move, false);
      EXPECT_TRUE(contains(legal, moveText)) << moveText;

      // The expected reply.
      if (out.ponderMove != 0) {
        std::vector<std::string> replies;
        const std::string after = fenCommand(fen) + " moves " + moveText;
        ASSERT_TRUE(sf.legalMoves(after, replies));
        position.makeMove(&out.move, 0);
        EXPECT_TRUE(contains(replies, stockfishMoveText(position, out.ponderMove, false)));
        position.unmakeMove();
      }

      // The principal variation, table continuation included, plays legally to its end. An only
      // move is answered without a search, so there is no variation then.
      if (legal.size() == 1) {
        EXPECT_EQ(searchStats.nodes, 0u);
        if (played == 0) break;
        continue;
      }
      std::string pvText;
      pvToText(position, pvText, 1);
      const std::vector<std::string> pv = wordsOf(pvText);
      EXPECT_FALSE(pv.empty());
      std::string line = fenCommand(fen) + " moves";
      int made = 0;
      for (const std::string& w : pv) {
        const Move m = parseCoordinateMove(position, w.c_str());
        const std::vector<Move> here = legalMovesOf(position);
        if (m == 0 || std::find(here.begin(), here.end(), m) == here.end()) {
          ADD_FAILURE() << "illegal variation move " << w << " in " << pvText;
          break;
        }
        line += " " + stockfishMoveText(position, m, false);
        position.makeMove(&m, 0);
        ++made;
      }
      const std::string engineFen = stockfishFen(position, false);
      for (int i = 0; i < made; ++i) position.unmakeMove();
      Stockfish::Diagram d;
      ASSERT_TRUE(sf.describe(line, d));
      // Stockfish stops at the first move it does not accept; the placements then differ.
      EXPECT_EQ(wordsOf(d.fen).at(0), wordsOf(engineFen).at(0)) << line;
      if (played == 0) break;
    }
  }
  std::printf(
      "%d positions: %d in check, %d with a promotion, %d with at most 6 men, %d "
      "middlegames, %d without a legal move\n",
      positions, inCheck, withPromotion, fewMen, middlegame, noMove);
  EXPECT_GT(positions, 200);
  EXPECT_GT(inCheck, 0);
  EXPECT_GT(withPromotion, 0);
  EXPECT_GT(fewMen, 0);
  EXPECT_GT(middlegame, 0);
}

}  // namespace
