// Static exchange evaluation with the default piece values.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/movegen_helpers.h"

using namespace movegen_test;

namespace {

struct SeeCase {
  const char* fen;
  const char* from;
  const char* to;
  uint32_t promotion;
  int32_t value;
};

void PrintTo(const SeeCase& c, std::ostream* os) { *os << c.from << c.to << " in " << c.fen; }

class StaticExchange : public ::testing::TestWithParam<SeeCase> {};

}  // namespace

TEST_P(StaticExchange, Value) {
  const SeeCase& c = GetParam();
  Position& p = positionFromFen(c.fen);
  const uint32_t moverIsBlack = p.sideToMove == 0 ? 1 : 0;
  EXPECT_EQ(p.staticExchange(moverIsBlack, sq(c.to), sq(c.from), c.promotion), c.value) << c.fen;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StaticExchange,
    ::testing::Values(
        // Pawn takes a knight defended by a pawn: 300 - 100.
        SeeCase{"4k3/8/3p4/4n3/3P4/8/8/4K3 w - - 0 1", "d4", "e5", 0, 200},
        // Rook takes a pawn defended by a pawn: 100 - 500.
        SeeCase{"4k3/8/3p4/4p3/8/8/8/4RK2 w - - 0 1", "e1", "e5", 0, -400},
        // Undefended: the captured man's value.
        SeeCase{"4k3/8/8/4n3/8/8/8/4RK2 w - - 0 1", "e1", "e5", 0, 300},
        // Doubled rooks: the d1 rook joins through the d2 rook (x-ray).
        SeeCase{"3r3k/3p4/8/8/8/8/3R4/3R3K w - - 0 1", "d2", "d7", 0, 100},
        // Without the second rook the same capture loses the rook.
        SeeCase{"3r3k/3p4/8/8/8/8/3R4/7K w - - 0 1", "d2", "d7", 0, -400},
        // Promotion on an attacked square: -100; on a free square: 800.
        SeeCase{"r6k/4P3/8/8/8/8/8/K7 w - - 0 1", "e7", "e8", WhiteQueen, -100},
        SeeCase{"7k/4P3/8/8/8/8/8/K7 w - - 0 1", "e7", "e8", WhiteQueen, 800},
        // A king taking an undefended man wins it; taking a defended one is answered by the
        // capture of the king (the mover cannot decline its own first capture).
        SeeCase{"7k/8/8/8/8/8/3p4/4K3 w - - 0 1", "e1", "d2", 0, 100},
        SeeCase{"7k/8/8/8/8/4p3/3p4/4K3 w - - 0 1", "e1", "d2", 0, 100 - 50000},
        // Black queen takes a pawn defended by a bishop: 100 - 900.
        SeeCase{"k7/8/5q2/8/8/2P5/1B6/K7 b - - 0 1", "f6", "c3", 0, -800},
        // Black knight takes a pawn defended by a pawn: 100 - 300.
        SeeCase{"k7/8/8/2n5/4P3/3P4/8/K7 b - - 0 1", "c5", "e4", 0, -200},
        // En passant wins the pawn (undefended here).
        SeeCase{"k7/8/8/3pP3/8/8/8/K7 w - d6 0 2", "e5", "d6", 0, 100}));
