// Colour symmetry: a position and its colour mirror (ranks reversed, colours, side to move and
// castling rights swapped), both set up through FEN, score the same for the side to move.
// Positions come from random playouts from the start position.
//
// Two terms are asymmetric by their own rule and are covered on their own below:
//  - the queen-development term reads White's queen with the lowest square number and Black's
//    queen with the highest; with two queens of one side on their most advanced rank the two
//    rules pick different files;
//  - the bishop-colour rule (a side without exactly two bishops) looks at the dark squares first
//    whenever any bishop of the side stands on a dark square; with bishops on both colours the
//    mirrored side (whose dark bishop is the mirror of a light one) counts the other pawns.
// The playout positions where one of them would differ are counted and left out of the
// comparison.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/bits.h"
#include "tests/support/eval_helpers.h"
#include "tests/support/playout.h"

using namespace evaltest;

namespace {

#ifdef BRENVO_SANITIZED
constexpr int PlayoutGames = 24;  // still a few thousand positions, in about two seconds
#else
constexpr int PlayoutGames = 40;
#endif
constexpr int PlayoutPlies = 150;

// The FENs of every position of the playouts (the start position included once per game); a
// game ends at mate, stalemate or the fifty-move mark.
std::vector<std::string> playoutFens() {
  std::vector<std::string> fens;
  std::unique_ptr<Position> game(new Position());
  RandomPlayout playout(20261227);
  for (int g = 0; g < PlayoutGames; ++g) {
    game->newGame();
    fens.push_back(fenOf(*game));
    for (int ply = 0; ply < PlayoutPlies && game->halfmoveClock < 100; ++ply) {
      if (playout.play(*game, 1) == 0) break;
      fens.push_back(fenOf(*game));
    }
  }
  return fens;
}

int squareOf(int row, int file) { return row * 8 + file; }

// True when the queen-development picks of the position and of its mirror read different values
// for one side (see the file comment).
bool queenPicksDiffer(const Position& p) {
  for (uint32_t code : {uint32_t(WhiteQueen), uint32_t(BlackQueen)}) {
    const Bitboard queens = p.pieceBitboards[code];
    if (popCount(queens) < 2) continue;
    // The most advanced rank of the side's queens, and the first and last queen on it.
    int frontRow = code == WhiteQueen ? 8 : -1;
    for (int s = 0; s < 64; ++s)
      if (queens >> s & 1)
        frontRow = code == WhiteQueen ? std::min(frontRow, s >> 3) : std::max(frontRow, s >> 3);
    int first = 8, last = -1;
    for (int f = 0; f < 8; ++f)
      if (queens >> squareOf(frontRow, f) & 1) {
        first = std::min(first, f);
        last = std::max(last, f);
      }
    const int a = squareOf(frontRow, first), b = squareOf(frontRow, last);
    const int viewA = code == WhiteQueen ? a : a ^ 56, viewB = code == WhiteQueen ? b : b ^ 56;
    if (queenDevelopmentTable[viewA] != queenDevelopmentTable[viewB]) return true;
  }
  return false;
}

// True when a side without exactly two bishops has bishops on both colours and a different
// number of own pawns on the two colours.
bool bishopColourRuleDiffers(const Position& p) {
  const struct {
    uint32_t bishop, pawn;
  } sides[] = {{WhiteBishop, WhitePawn}, {BlackBishop, BlackPawn}};
  for (const auto& side : sides) {
    const Bitboard bishops = p.pieceBitboards[side.bishop];
    const Bitboard pawns = p.pieceBitboards[side.pawn];
    if (popCount(bishops) == 2) continue;
    if (!(bishops & darkSquares) || !(bishops & lightSquares)) continue;
    if (popCount(pawns & darkSquares) != popCount(pawns & lightSquares))
      return true;
  }
  return false;
}

// Evaluates the current position as if it had never been evaluated (its cache entry dropped).
int32_t evaluateUncached(int32_t alpha, int32_t beta) {
  evalCache.entryFor(position.hashKey) = EvalCacheEntry{};
  return evaluate(position, alpha, beta);
}

class EvalSymmetry : public ::testing::Test {
 protected:
  void SetUp() override { resetState(); }
  void TearDown() override { resetState(); }
};

TEST_F(EvalSymmetry, MirrorFenIsAnInvolution) {
  const std::string fen = "r3k2r/pp1n1ppp/8/2pP4/8/8/PPP2PPP/R3K2R w KQq c6 0 1";
  EXPECT_EQ(mirrorFen(fen), "r3k2r/ppp2ppp/8/8/2Pp4/8/PP1N1PPP/R3K2R b Qkq c3 0 1");
  EXPECT_EQ(mirrorFen(mirrorFen(fen)), fen);
}

TEST_F(EvalSymmetry, PlayoutPositionsScoreTheSameAsTheirMirrors) {
  const std::vector<std::string> fens = playoutFens();
  int compared = 0, skipped = 0, lazyExits = 0, fullOnes = 0;
  RandomPlayout rng(7);
  const int32_t margins[] = {0, 10, 40, 150};
  for (size_t n = 0; n < fens.size(); ++n) {
    const std::string& fen = fens[n];
    const std::string mirror = mirrorFen(fen);
    positionFromFen(fen);
    if (queenPicksDiffer(position) || bishopColourRuleDiffers(position)) {
      ++skipped;
      continue;
    }
    // Lazy exit off.
    settings.lazyEval = false;
    lazyMargin = 0;
    const int32_t original = evaluateUncached(-32767, 32767);
    const int32_t originalMargin = lazyMargin;
    positionFromFen(mirror);
    lazyMargin = 0;
    const int32_t mirrored = evaluateUncached(-32767, 32767);
    ASSERT_EQ(original, mirrored) << fen << "\n" << mirror;
    ASSERT_EQ(lazyMargin, originalMargin) << fen;

    // Lazy exit on, with a margin and a window near the score, the same for both.
    settings.lazyEval = true;
    const int32_t margin = margins[n % 4];
    const int32_t alpha = original - 120 + static_cast<int32_t>(rng.below(200));
    const int32_t beta = alpha + static_cast<int32_t>(rng.below(40));
    const uint32_t lazyBefore = searchStats.lazyEvals;
    positionFromFen(fen);
    lazyMargin = margin;
    const int32_t lazyOriginal = evaluateUncached(alpha, beta);
    const int32_t lazyOriginalMargin = lazyMargin;
    const bool wasLazy = searchStats.lazyEvals != lazyBefore;
    positionFromFen(mirror);
    lazyMargin = margin;
    const int32_t lazyMirrored = evaluateUncached(alpha, beta);
    ASSERT_EQ(lazyOriginal, lazyMirrored) << fen << "\n" << mirror << "\n" << alpha << " " << beta;
    ASSERT_EQ(lazyMargin, lazyOriginalMargin) << fen;
    ASSERT_EQ(searchStats.lazyEvals - lazyBefore, wasLazy ? 2u : 0u) << fen;
    if (wasLazy) ++lazyExits; else ++fullOnes;
    ++compared;
  }
  std::printf("compared %d positions (%d lazy exits, %d full), skipped %d asymmetric ones\n",
              compared, lazyExits, fullOnes, skipped);
  EXPECT_GE(compared, 3000);
  EXPECT_GT(lazyExits, compared / 10);
  EXPECT_GT(fullOnes, compared / 10);
  EXPECT_LT(skipped, compared / 10);
}

// A few hand-made positions that exercise the terms a short random game seldom reaches.
TEST_F(EvalSymmetry, HandMadePositionsScoreTheSameAsTheirMirrors) {
  const char* fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "4k3/B1p2p1B/1p4p1/8/8/8/8/4K3 w - - 0 1",             // trapped bishops
      "4k3/1p6/8/8/8/1P6/b1P5/4K3 b - - 0 1",                // Black's a2 bishop, b3 held by c2
      "r3k2r/pppq1ppp/2n1bn2/3pp3/3PP3/2N1BN2/PPPQ1PPP/R3K2R w KQkq - 0 1",
      "r1bqk2r/ppp1bppp/2n2n2/3p4/3P4/2N2N2/PPP1BPPP/R1BQK2R b KQkq - 0 1",
      "6k1/5ppp/8/8/8/8/R4PPP/6K1 w - - 0 1",
      "2kr3r/ppp5/8/8/8/8/5PPP/R4RK1 w - - 0 1",              // storms both ways
      "r1kq3r/8/8/8/8/8/8/R2Q2KR w - - 0 1",                  // pawnless middlegame
      "4k3/1R6/8/8/8/8/6r1/4K3 b - - 0 1",                    // rooks on the seventh
      "4k3/8/3B4/4P3/8/8/8/4K3 w - - 0 1",                    // outposts
      "4k3/3p4/8/3n4/4P3/8/8/4K3 b - - 0 1",
  };
  for (const char* fen : fens) {
    for (bool lazy : {false, true}) {
      settings.lazyEval = lazy;
      positionFromFen(fen);
      lazyMargin = 5;
      const int32_t original = evaluateUncached(-20, 20);
      positionFromFen(mirrorFen(fen));
      lazyMargin = 5;
      EXPECT_EQ(evaluateUncached(-20, 20), original) << fen << (lazy ? " lazy" : "");
    }
  }
}

TEST_F(EvalSymmetry, QueenDevelopmentReadsWhitesFirstAndBlacksLastQueen) {
  // White queens a1 and d1 with the king-side right held: White's term reads a1 (-200). In the
  // mirror Black's queens stand on a8 and d8; Black's term reads its highest square, d8 (0).
  const char* fen = "4k3/8/8/8/8/8/8/Q2QK2R w K - 0 1";
  positionFromFen(fen);
  ASSERT_TRUE(queenPicksDiffer(position));
  EXPECT_EQ(whiteDevelopment(position), -200);
  const int32_t original = evaluateFresh();
  positionFromFen(mirrorFen(fen));
  EXPECT_EQ(blackDevelopment(position), 0);
  EXPECT_EQ(evaluateFresh() - original, 200);
  // On different ranks both rules pick the most advanced queen, and the mirror agrees.
  const char* ranks = "4k3/8/8/8/8/Q7/8/3QK2R w K - 0 1";
  positionFromFen(ranks);
  ASSERT_FALSE(queenPicksDiffer(position));
  const int32_t a = evaluateFresh();
  positionFromFen(mirrorFen(ranks));
  EXPECT_EQ(evaluateFresh(), a);
}

TEST_F(EvalSymmetry, BishopColourRuleLooksAtDarkSquaresFirst) {
  // Three white bishops, on c1 and e3 (dark) and f1 (light), and one white pawn on b3 (light):
  // White's rule sees a dark bishop and counts the dark pawns, none. The mirror has Black's
  // bishops on c8 and e6 (light) and f8 (dark) and its pawn on b6 (dark): Black's rule sees the
  // dark f8 bishop and counts b6, 4 more for White in the mirror, so 4 less for Black to move.
  const char* fen = "4k3/8/8/8/8/1P2B3/8/2B1KB2 w - - 0 1";
  positionFromFen(fen);
  ASSERT_TRUE(bishopColourRuleDiffers(position));
  const int32_t original = evaluateFresh();
  positionFromFen(mirrorFen(fen));
  EXPECT_EQ(evaluateFresh(), original - 4);
  // With the bishops on one colour, or exactly two of them, the rule is symmetric.
  // (Four bishops on both colours are as asymmetric as three.)
  for (const char* even : {"4k3/8/8/8/8/1P2B3/8/2B1K3 w - - 0 1",      // the pair
                           "4k3/8/8/8/8/1P6/8/2B1K3 w - - 0 1",        // one dark bishop
                           "4k3/8/8/8/8/1P6/8/4KB2 w - - 0 1"}) {      // one light bishop
    positionFromFen(even);
    const int32_t score = evaluateFresh();
    positionFromFen(mirrorFen(even));
    EXPECT_EQ(evaluateFresh(), score) << even;
  }
}

}  // namespace
