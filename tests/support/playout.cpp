/*
 * Supplies the random side of the tests: a seed that can be replayed, legal move lists, random
 * games and shuffled back ranks. A playout asks legalMovesOf for the choices at each ply and
 * leaves the position where the game stopped, with its moves still made. The seed is printed so
 * that a run can be repeated.
 */
#include "tests/support/playout.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

uint64_t drawSeed(const char* envName, const char* what) {
  uint64_t seed;
  if (const char* fixed = std::getenv(envName)) {
    seed = std::strtoull(fixed, nullptr, 10);
  } else {
    std::random_device device;
    // The first operand fills the high 32 bits, the second the low 32.
    seed = (static_cast<uint64_t>(device()) << 32) ^ device();
  }
  std::printf("%s seed: %llu (%s=%llu repeats this run)\n", what,
              static_cast<unsigned long long>(seed), envName,
              static_cast<unsigned long long>(seed));
  std::fflush(stdout);
  if (::testing::UnitTest::GetInstance()->current_test_info() != nullptr)
    ::testing::Test::RecordProperty("seed", std::to_string(seed));
  return seed;
}

std::vector<Move> legalMovesOf(Position& pos) {
  Move list[256];
  if (pos.isInCheck()) {
    pos.generateEvasions(list);
  } else {
    pos.generateCaptures(list);
    pos.generateQuietMoves(list);
  }
  std::vector<Move> legal;
  const uint32_t count = pos.moveCount;
  for (uint32_t k = 0; k < count; ++k) {
    pos.makeMove(list, static_cast<int32_t>(k));
    // Legality is tested with the move on the board; legal or not, it is then taken back.
    if (!pos.isMoverInCheck()) legal.push_back(list[k]);
    pos.unmakeMove();
  }
  return legal;
}

int RandomPlayout::play(Position& pos, int plies, std::vector<Move>* played) {
  int done = 0;
  for (; done < plies; ++done) {
    const std::vector<Move> legal = legalMovesOf(pos);
    if (legal.empty()) break;
    const Move chosen[1] = {legal[below(legal.size())]};
    pos.makeMove(chosen, 0);
    if (played) played->push_back(chosen[0]);
  }
  return done;
}

std::string RandomPlayout::fischerRandomRank() {
  char rank[8] = {0};
  auto freeSquares = [&]() {
    std::vector<int> f;
    for (int i = 0; i < 8; ++i)
      if (!rank[i]) f.push_back(i);
    return f;
  };
  // 2 * below(4) is an even file and the next line's is odd, so the bishops stand on opposite
  // colours.
  rank[2 * below(4)] = 'b';
  rank[2 * below(4) + 1] = 'b';
  for (char piece : {'q', 'n', 'n'}) {
    const auto f = freeSquares();
    rank[f[below(f.size())]] = piece;
  }
  // Three squares are left, in rising order, so the king lands between the rooks: 1, 4, 6 become
  // r, k, r.
  const auto f = freeSquares();
  rank[f[0]] = 'r';
  rank[f[1]] = 'k';
  rank[f[2]] = 'r';
  return std::string(rank, 8);
}

std::string RandomPlayout::fischerRandomStartFen(const std::string& rank) {
  std::string upper = rank;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return rank + "/pppppppp/8/8/8/8/PPPPPPPP/" + upper + " w KQkq - 0 1";
}
