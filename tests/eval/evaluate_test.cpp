// The static evaluation on positions whose scores are worked out by hand, term by term.
#include <gtest/gtest.h>

#include "tests/support/eval_helpers.h"

using namespace evaltest;

namespace {

class Evaluate : public ::testing::Test {
 protected:
  void SetUp() override { resetState(); }
  void TearDown() override { resetState(); }
};

struct ScoreCase {
  const char* fen;
  int score;  // side to move's view
  const char* why;
};

void expectScores(const ScoreCase* begin, const ScoreCase* end) {
  for (const ScoreCase* c = begin; c != end; ++c)
    EXPECT_EQ(evalFen(c->fen), c->score) << c->fen << "\n  " << c->why;
}

TEST_F(Evaluate, StartPositionIsZeroForEitherSide) {
  EXPECT_EQ(evalFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), 0);
  EXPECT_EQ(evalFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"), 0);
  position.newGame();
  EXPECT_EQ(evaluateFresh(), 0);
}

// Few men, so every term can be followed. In all of them one side's phase is at most 14: the
// kings read the endgame table (0 on e1 and e8) and their shelter is the castling term alone
// (0: the FEN reader takes the kings' squares as their start squares).
TEST_F(Evaluate, WorkedPositions) {
  const ScoreCase cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, "bare kings"},
      {"4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", 125, "pawn 100 + structure 25"},
      {"4k3/8/8/8/4P3/8/8/4K3 b - - 0 1", -125, "the same for Black to move"},
      // Rooks.
      {"4k3/8/8/8/8/8/R7/R3K3 w - - 0 1", 1147,
       "1000 + imbalance 120 (dM 2) + a2: mobility 14 -> 9, open 3, second rook to come 10 "
       "+ a1: mobility 5 -> 2, open 3"},
      {"4k3/p7/8/8/8/8/8/R3K3 w - - 0 1", 555,
       "400 + 120 (dM 1) + a7 pawn +20 for White + rook a1: mobility 10 -> 7, half-open 8"},
      {"4k3/8/8/8/8/8/P7/R3K3 w - - 0 1", 702,
       "600 + 120 + a2 pawn -20 + rook a1: mobility 5 -> 2, own pawn on the file: nothing"},
      {"4k3/R7/8/8/8/8/8/4K3 w - - 0 1", 657,
       "500 + 120 + seventh rank (1 rook, king on rank 8) 25 + a7: mobility 14 -> 9, open 3"},
      // Imbalance inside the score.
      {"r3k3/8/8/8/8/8/8/1N2K3 w - - 0 1", -252,
       "the exchange: 300 - 500, imbalance -30, knight b1 table -12, rook a8 mobility 11 -> 7 "
       "and open file 3 for Black"},
      // Knight and bishop outposts (both sides' phase at most 3: no imbalance).
      {"4k3/8/8/4N3/8/8/8/4K3 w - - 0 1", 318, "300 + outpost e5 5 + 3 + table 10"},
      {"4k3/8/8/4N3/3P4/8/8/4K3 w - - 0 1", 451,
       "400 + d4 pawn 25 + outpost defended by d4 2 x 8 + table 10"},
      {"4k3/8/8/4N3/5P2/8/8/4K3 w - - 0 1", 439,
       "400 + f4 pawn 13 (11 - 5 - 3 - 4 - 8 + 22) + outpost defended by f4 16 + table 10"},
      {"4k3/5p2/8/4N3/8/8/8/4K3 w - - 0 1", 230,
       "200 + f7 pawn +20 for White + table 10; f7 stands on the span: no outpost"},
      {"4k3/8/8/1N6/8/8/8/4K3 w - - 0 1", 298, "300 + table -2; outpost value 0: not even the 3"},
      {"4k3/8/3B4/8/8/8/8/4K3 w - - 0 1", 344, "300 + outpost d6 6 + table 5 + 11 safe squares 33"},
      {"4k3/8/3B4/4P3/8/8/8/4K3 w - - 0 1", 465,
       "400 + e5 pawn 31 + pawn on the bishop's colour -4 + outpost defended 12 + table 5 + "
       "7 safe squares 21"},
      // Trapped bishops.
      {"4k3/B1p5/1p6/8/8/8/8/4K3 w - - 0 1", -109,
       "100 + pawns b6 -24 c7 -6 + trapped -180 + bishop a7: table -2, b8 safe 3 (b6 is covered)"},
      {"4k3/B1p2p1B/1p4p1/8/8/8/8/4K3 w - - 0 1", 137,
       "200 + imbalance 120 (dN 2) + pawns -60 + trapped -180 once (a7 and h7 both hold) + "
       "pair 55 (4 pawns) + a7 -2 +3 + h7 -2 +3"},
      {"4k3/8/8/8/8/1P6/b1P5/4K3 b - - 0 1", -109,
       "the first one's mirror: Black's a2 bishop against b3 held by c2, Black to move"},
      // Bishop pair and the bishop-colour rule.
      {"4k3/8/8/8/8/4B3/8/2B1K3 w - - 0 1", 822,
       "600 + 120 + pair 60 (no pawns, both bishops dark) + c1 -2 + 9 + e3 5 + 30"},
      {"4k3/8/8/8/8/4B3/8/2B1KB2 w - - 0 1", 1081,
       "900 + 120 + three bishops: no pair, colour rule (no pawns) 0 + c1 7 + e3 35 + f1 19"},
      {"4k3/8/8/8/8/8/1P6/2B1K3 w - - 0 1", 389,
       "400 + b2 pawn -20 + dark bishop with a dark pawn -4 + c1 -2 + 5 safe squares 15"},
      {"rn1qkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 464,
       "start without Black's c8 bishop: 300 + 120 + White's pair with 16 pawns 30 + Black's "
       "dark f8 bishop over 4 dark pawns +16 - the c8 bishop's own -2 it no longer gives"},
  };
  expectScores(std::begin(cases), std::end(cases));
}

// Terms the hand-worked cases leave open, each scored by a second evaluation written apart from
// this one (a plain board scan of every term); the two agree on these and on some 76,000
// positions from random games.
TEST_F(Evaluate, TermsCheckedAgainstASecondModel) {
  const ScoreCase cases[] = {
      {"4k3/RQ6/8/8/8/8/8/4K3 w - - 0 1", 1627, "rook and queen on the seventh: n counts both"},
      {"4k3/1Q6/8/8/8/8/8/R3K3 w - - 0 1", 1528, "a queen alone on the seventh: no bonus"},
      {"4k3/1Q6/8/8/8/8/R7/4K3 w - - 0 1", 1530, "the same with the rook on a2"},
      {"4k3/8/8/8/8/8/1P6/4KB2 w - - 0 1", 399, "one light bishop: pawns on light squares count"},
      {"1B2k3/2p5/1p6/8/8/8/8/4K3 w - - 0 1", 74, "bishop b8, pawn c7 not attacked: no cost"},
      {"1B1k4/2p5/8/8/8/8/8/4K3 w - - 0 1", 44, "bishop b8, pawn c7 attacked by the king: -180"},
      {"1B6/2p5/8/3k4/8/8/8/4K3 w - - 0 1", 194, "the same with the king on d5: no cost"},
      {"6B1/5p2/4k3/8/8/8/8/4K3 w - - 0 1", 19, "bishop g8, pawn f7 attacked by the king: -180"},
      {"6B1/5p2/8/4k3/8/8/8/4K3 w - - 0 1", 194, "the same with the king on e5: no cost"},
      {"6B1/5p2/6p1/8/8/8/8/k3K3 w - - 0 1", 79, "bishop g8, pawn f7 not attacked: no cost"},
      {"4kB2/5p2/6p1/8/8/8/8/4K3 w - - 0 1", 89, "a bishop on f8 is on no trap square"},
      {"4k3/8/8/8/8/8/2P5/1b2K3 b - - 0 1", 224, "Black: bishop b1, pawn c2 not attacked"},
      {"4k3/8/8/8/8/8/2P5/1b1K4 b - - 0 1", 44, "Black: bishop b1, pawn c2 attacked: -180"},
      {"4k3/8/8/8/8/8/8/QR2K3 w - - 0 1", 1520, "queen and rook: phase 14, the endgame"},
      {"rrr1k3/8/8/8/8/8/8/QR2K3 w - - 0 1", -72, "phases 14 and 15: still the endgame"},
      {"1rr1k3/8/8/8/8/8/8/QR2K3 w - - 0 1", 497, "phases 14 and 10"},
  };
  expectScores(std::begin(cases), std::end(cases));
}

TEST_F(Evaluate, SeventhRankCountsAboveSevenKeepThreeHundred) {
  // Ten white rooks on ranks 7 and 8 (a set-up, not a game): the count 10 reads the bonus 300.
  // Moving the black king off rank 8 to h5 only removes that bonus and its table value -5.
  const int onEighth = evalFen("RRRRRRnk/RRRR4/8/8/8/8/8/4K3 w - - 0 1");
  const int away = evalFen("RRRRRRn1/RRRR4/8/7k/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(onEighth - away, 300 + 5);
  // One rook on the seventh against the king on the eighth: 25, and the rook's mobility goes
  // from 11 squares on a1 (7) to 14 on a7 (9).
  EXPECT_EQ(evalFen("7k/R7/8/8/8/8/8/4K3 w - - 0 1") - evalFen("7k/8/8/8/8/8/8/R3K3 w - - 0 1"),
            25 + 9 - 7);
}

TEST_F(Evaluate, BishopPairTableCoversEveryPawnCount) {
  // No pawns: the second bishop on f1 gives 300, the imbalance 120 (one bishop alone keeps
  // White under the phase limit of the term), the pair 60, its table -2 and its seven safe
  // squares 21.
  EXPECT_EQ(evalFen("4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1") - evalFen("4k3/8/8/8/8/8/8/2B1K3 w - - 0 1"),
            300 + 120 + 60 - 2 + 21);
  // More than 16 pawns only in a set-up: 9 white and 9 black pawns, White with the pair.
  const int many = evalFen("4k3/pppppppp/p7/8/8/P7/PPPPPPPP/2B1KB2 w - - 0 1");
  const int fewer = evalFen("4k3/pppppppp/p7/8/8/P7/PPPPPPPP/2B1K3 w - - 0 1");
  // The f1 bishop gives 300, imbalance 120 (dN 1 against 0: with one bishop the colour rule
  // instead of the pair), and no safe square (e2, g2 hold own pawns): table -2.
  // One dark bishop (c1) counts the dark pawns a3, b2, d2, f2, h2: -20; the pair gives 30.
  EXPECT_EQ(many - fewer, 300 + 120 + 30 - 2 + 20);
}

struct ImbalanceCase {
  const char* fen;
  int value;
  const char* why;
};

TEST_F(Evaluate, MaterialImbalance) {
  const ImbalanceCase cases[] = {
      {"r3k2r/8/8/8/8/8/8/3QK3 w - - 0 1", 60, "queen against two rooks: dM 0, dN 0"},
      {"3qk3/8/8/8/8/8/8/R3K2R w - - 0 1", -60, "two rooks against the queen"},
      {"3qk3/8/8/8/8/8/8/3QK3 w - - 0 1", 0, "a queen each"},
      {"r3k3/8/8/8/8/8/8/1N2K3 w - - 0 1", -30, "the exchange: knight for rook, dM -1 dN 1"},
      {"1n2k3/8/8/8/8/8/8/R3K3 w - - 0 1", 30, "up the exchange: dM 1 dN -1"},
      {"r3k3/8/8/8/8/8/8/1NB1K3 w - - 0 1", 120, "two minors for a rook: dM -1 dN 2"},
      {"r3k3/8/8/8/8/8/8/1n2K3 w - - 0 1", 0, "dM -1, dN < 0 (phase 8 for Black)"},
      {"3qk3/8/8/8/8/8/8/1NB1KB2 w - - 0 1", 120, "three minors for the queen: dM -2 dN 3"},
      {"3qk3/8/8/8/8/8/8/1N2KB2 w - - 0 1", 0, "two minors for the queen: dM -2 dN 2"},
      {"4k3/8/8/8/8/8/8/R2QK3 w - - 0 1", 120, "dN 0, dM 3: a major up counts 120 however many"},
      {"4k3/8/8/8/8/8/8/RN1QK3 w - - 0 1", 0, "dN 1 with dM 3: nothing"},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 120, "a rook up: dN 0 dM 1"},
      {"4k3/8/8/8/8/8/8/1NB1K3 w - - 0 1", 120, "two minors up: dM 0 dN 2"},
      {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", 0, "both phases at most 3"},
      {"1n2k3/8/8/8/8/8/8/2B1K3 w - - 0 1", 0, "a minor each, phases 3"},
  };
  for (const ImbalanceCase& c : cases) {
    positionFromFen(c.fen);
    EXPECT_EQ(materialImbalance(position), c.value) << c.fen << " (" << c.why << ")";
  }
}

TEST_F(Evaluate, ImbalanceInTheWholeScore) {
  // Queen against two rooks with nothing else: 900 - 1000 + 60, plus the men's own terms:
  // d1 queen table 0; rooks a8 (mobility 11 -> 7, open 3) and h8 (mobility 10 -> 7, open 3),
  // both on files worth 0: Black's 20. Kings e1 and e8 read 0 (Black's phase 10, White's 9).
  EXPECT_EQ(evalFen("r3k2r/8/8/8/8/8/8/3QK3 w - - 0 1"), 900 - 1000 + 60 - 20);
}

struct DevelopmentCase {
  const char* fen;
  int white;  // whiteDevelopment, White's view
  int black;  // blackDevelopment, Black's view
  const char* why;
};

TEST_F(Evaluate, DevelopmentTerms) {
  const DevelopmentCase cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 0, "queens at home"},
      {"rnbqkbnr/pppppppp/8/8/8/3BP3/PPPP1PPP/RNBQK1NR b KQkq - 1 2", -5, 0, "d2 blocked by Bd3"},
      {"rnbqkbnr/pppppppp/8/8/8/4N3/PPPPPPPP/RNBQKB1R b KQkq - 1 1", -5, 0, "e2 blocked"},
      {"r1bqkbnr/ppp1pppp/2n5/3p4/3P4/2N5/PPP1PPPP/R1BQKBNR w KQkq - 2 3", -5, -5,
       "c-pawn behind a knight on c3 before d4/d5, both sides"},
      {"rnbqkbnr/pppppppp/8/8/Q7/2P5/PP1PPPPP/RNB1KBNR b KQkq - 1 2", -200, 0, "queen out to a4"},
      {"rnb1kbnr/ppp1pppp/8/q2p4/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, -200, "queen out to a5"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPQPPPP/RNB1KBNR w KQkq - 0 1", 10, 0, "queen on d2: +10"},
  };
  for (const DevelopmentCase& c : cases) {
    positionFromFen(c.fen);
    EXPECT_EQ(whiteDevelopment(position), c.white) << c.fen << " (" << c.why << ")";
    EXPECT_EQ(blackDevelopment(position), c.black) << c.fen << " (" << c.why << ")";
  }
}

TEST_F(Evaluate, DevelopmentOnlyWhileTheKingSideRightOrAHomeMinorRemains) {
  // White queen on a3 (-200) with nothing on rank 1 but the king and a rook: the king-side right
  // alone opens the term.
  EXPECT_EQ(evalFen("4k3/8/8/8/8/Q7/8/4K2R w K - 0 1") - evalFen("4k3/8/8/8/8/Q7/8/4K2R w - - 0 1"),
            -200);
  // Black's queen on a6 (Black to move: its -200 lowers Black's score): the right k opens it,
  // the right q does not.
  EXPECT_EQ(evalFen("4k2r/8/q7/8/8/8/8/4K3 b k - 0 1") - evalFen("4k2r/8/q7/8/8/8/8/4K3 b - - 0 1"),
            -200);
  EXPECT_EQ(evalFen("r3k3/8/q7/8/8/8/8/4K3 b q - 0 1") - evalFen("r3k3/8/q7/8/8/8/8/4K3 b - - 0 1"),
            0);
  // A minor on the back rank opens it without any right: knight g1 against knight g2.
  EXPECT_EQ(evalFen("4k3/8/8/8/8/Q7/8/4K1N1 w - - 0 1") - evalFen("4k3/8/8/8/8/Q7/6N1/4K3 w - - 0 1"),
            -200 + (-12 - -8));
}

TEST_F(Evaluate, DevelopmentIsOffInFischerRandomAndWithoutCastling) {
  const char* fen = "rnbqkbnr/pppppppp/8/8/Q7/2P5/PP1PPPPP/RNB1KBNR b KQkq - 1 2";
  const int normal = evalFen(fen);
  settings.gameVariant = Variant::FischerRandom;
  positionFromFen(fen);
  EXPECT_EQ(whiteDevelopment(position), 0);
  EXPECT_EQ(blackDevelopment(position), 0);
  const int fischer = evaluateFresh();
  settings.gameVariant = Variant::NoCastle;
  positionFromFen(fen);
  EXPECT_EQ(position.castling, 0u);  // the gate stays open through the minors on the back ranks
  EXPECT_EQ(whiteDevelopment(position), 0);
  EXPECT_EQ(blackDevelopment(position), 0);
  const int noCastle = evaluateFresh();
  // Black to move: White's -200 for the queen on a4 is +200 for Black in standard chess only.
  EXPECT_EQ(normal - fischer, 200);
  EXPECT_EQ(fischer, noCastle);
}

struct MobilityCase {
  const char* fen;
  const char* square;
  int value;
  const char* why;
};

TEST_F(Evaluate, BishopSafeMobility) {
  const MobilityCase cases[] = {
      {"4k3/8/3B4/8/8/8/8/4K3 w - - 0 1", "d6", 33, "eleven empty squares"},
      {"4k3/8/3B4/4P3/8/8/8/4K3 w - - 0 1", "d6", 21, "own pawn e5 blocks and is not counted"},
      {"4k3/B1p5/1p6/8/8/8/8/4K3 w - - 0 1", "a7", 3, "b6 holds a black pawn covered by c7: only b8"},
      {"7k/8/8/1b6/7P/8/8/K7 b - - 0 1", "b5", 27, "h4 covers g5 only, not a4 across the edge"},
      {"4B2k/8/8/p7/8/8/8/K7 w - - 0 1", "e8", 21, "a5 covers b4 only, not h5 across the edge"},
      {"4k3/8/8/3p4/8/5b2/8/4K3 b - - 0 1", "f3", 21,
       "black f3: e4 g4 h5 e2 d1 g2 h1; its own d5 not counted"},
      {"4k3/8/8/8/8/5b2/4P3/4K3 b - - 0 1", "f3", 30,
       "black f3: e4 d5 c6 b7 a8, g4 h5, g2 h1 and the white pawn on e2 it could take"},
  };
  for (const MobilityCase& c : cases) {
    positionFromFen(c.fen);
    const int square = (c.square[0] - 'a') + 8 * (8 - (c.square[1] - '0'));
    EXPECT_EQ(bishopSafeMobility(position, square), c.value) << c.fen << " (" << c.why << ")";
  }
}

TEST_F(Evaluate, NeverInTheMateRangeWhateverThePieceValues) {
  struct Extreme {
    int16_t rook;
    const char* fen;
    int expected;
  };
  const Extreme cases[] = {
      {32767, "RRRRRRR1/RRRRRRR1/8/8/8/8/8/4K2k w - - 0 1", EvaluationBound},
      {32767, "RRRRRRR1/RRRRRRR1/8/8/8/8/8/4K2k b - - 0 1", -EvaluationBound},
      {-32768, "RRRRRRR1/RRRRRRR1/8/8/8/8/8/4K2k w - - 0 1", -EvaluationBound},
      {-32768, "RRRRRRR1/RRRRRRR1/8/8/8/8/8/4K2k b - - 0 1", EvaluationBound},
  };
  for (const Extreme& c : cases) {
    settings.rookValue = c.rook;
    initPieceValues();
    positionFromFen(c.fen);
    EXPECT_EQ(evaluateFresh(), c.expected) << c.rook << " " << c.fen;
    // The stored score is the same number: no wrap of the 16-bit field.
    EXPECT_EQ(evalCache.entryFor(position.hashKey).score, c.expected);
    EXPECT_EQ(evaluate(position, -32767, 32767), c.expected);  // answered from the cache
    // The lazy exit is bounded too.
    settings.lazyEval = true;
    lazyMargin = 0;
    evalCache.clear();
    const int lazy = evaluate(position, -100, 100);
    EXPECT_EQ(lazy, c.expected);
    EXPECT_EQ(searchStats.lazyEvals, 1u);
    settings.lazyEval = false;
    searchStats.clear();
  }
  // Large values of every kind at once, both signs, on a full board.
  for (int16_t v : {int16_t(32767), int16_t(-32768), int16_t(20000), int16_t(-20000)}) {
    settings.pawnValue = settings.knightValue = settings.bishopValue = v;
    settings.rookValue = settings.queenValue = int16_t(-v - 1);
    initPieceValues();
    for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                            "4k3/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1",
                            "rnbqkbnr/pppppppp/8/8/8/8/8/4K3 b kq - 0 1",
                            "rnbqkbnr/pppppppp/8/8/8/8/8/4K3 w kq - 0 1"}) {
      positionFromFen(fen);
      const int score = evaluateFresh();
      EXPECT_LE(score, EvaluationBound) << v << " " << fen;
      EXPECT_GE(score, -EvaluationBound) << v << " " << fen;
      EXPECT_EQ(evalCache.entryFor(position.hashKey).score, score) << v << " " << fen;
    }
  }
}

}  // namespace
