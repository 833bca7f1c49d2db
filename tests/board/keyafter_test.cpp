// The key a move leads to, asked before the move is made (hashKeyAfter, makeMoveHashOnly),
// against the key makeMove gives it: for every word of every generator, evasions included, on
// random games in standard and Fischer random chess and across changes of the variant.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/support/playout.h"
#include "tests/support/record_helpers.h"

namespace {

class KeyAfterMove : public ::testing::Test {
 protected:
  void SetUp() override {
    initBoardOnce();
    settings.gameVariant = Variant::Normal;
  }
  void TearDown() override {
    settings.gameVariant = Variant::Normal;
    position.newGame();
  }
};

// What the checks of one run met.
struct Seen {
  long words = 0;
  long evasionDoublePushes = 0;
  long castlingsAfterAChange = 0;  // castling words checked while the variant had changed
};

std::string describe(const Position& pos, const char* generator, Move m) {
  std::ostringstream text;
  text << generator << " move " << std::hex << m << std::dec << " in " << placementOf(pos)
       << (pos.sideToMove == White ? " w" : " b") << " castling " << pos.castling << " variant "
       << static_cast<int>(settings.gameVariant);
  return text.str();
}

// Every word of the list: the key asked before the move, by both routes, equals the key after
// makeMove; the make leaves the position whole and the unmake restores it.
void checkWords(Position& pos, const Move* list, uint32_t count, const char* generator,
                bool variantChanged, Seen& seen) {
  for (uint32_t i = 0; i < count; ++i) {
    const Move m = list[i];
    const uint64_t before = pos.hashKey;
    const uint64_t asked = pos.hashKeyAfter(m);
    const Move one[1] = {m};
    pos.makeMoveHashOnly(one, 0);
    const uint64_t hashOnly = pos.hashKey;
    pos.hashKey = before;
    const std::string where = describe(pos, generator, m);
    pos.makeMove(one, 0);
    const std::string broken = positionInconsistency(pos);
    const uint64_t made = pos.hashKey;
    pos.unmakeMove();
    ASSERT_EQ(broken, "") << "after the make of " << where;
    ASSERT_EQ(positionInconsistency(pos), "") << "after the unmake of " << where;
    ASSERT_EQ(pos.hashKey, before) << where;
    ASSERT_EQ(asked, made) << "hashKeyAfter, " << where;
    ASSERT_EQ(hashOnly, made) << "makeMoveHashOnly, " << where;
    ++seen.words;
    if (std::string(generator) == "generateEvasions" && Pieza(m) - WhitePawn < 2 &&
        (Origen(m) ^ Destino(m)) == 16)
      ++seen.evasionDoublePushes;
    if (variantChanged && Enroque(m) != 0) ++seen.castlingsAfterAChange;
  }
}

// The words of every generator in the position: evasions when in check, captures, captures with
// the quiet moves appended, and the quiet checks.
void checkEveryGenerator(Position& pos, bool variantChanged, Seen& seen) {
  Move list[256];
  if (pos.isInCheck()) {
    pos.generateEvasions(list);
    checkWords(pos, list, pos.moveCount, "generateEvasions", variantChanged, seen);
    if (::testing::Test::HasFatalFailure()) return;
  }
  pos.generateCaptures(list);
  checkWords(pos, list, pos.moveCount, "generateCaptures", variantChanged, seen);
  if (::testing::Test::HasFatalFailure()) return;
  pos.generateAllMoves(list);
  checkWords(pos, list, pos.moveCount, "generateAllMoves", variantChanged, seen);
  if (::testing::Test::HasFatalFailure()) return;
  pos.moveCount = 0;
  pos.generateQuietChecks(list);
  checkWords(pos, list, pos.moveCount, "generateQuietChecks", variantChanged, seen);
}

// The start FEN of a Fischer random back rank with the rights named by the rooks' files.
std::string fischerRandomFen(const std::string& rank) {
  std::string rights;
  const size_t queenRook = rank.find('r'), kingRook = rank.rfind('r');
  rights += char('A' + kingRook);
  rights += char('A' + queenRook);
  rights += char('a' + kingRook);
  rights += char('a' + queenRook);
  std::string upper = rank;
  for (char& c : upper) c = char(c - 'a' + 'A');
  return rank + "/pppppppp/8/8/8/8/PPPPPPPP/" + upper + " w " + rights + " - 0 1";
}

#ifdef BRENVO_SANITIZED
constexpr int kGames = 12, kPlies = 100;
#else
constexpr int kGames = 40, kPlies = 120;
#endif

enum class Change {
  None,       // the variant of the set-up throughout
  Setting,    // the variant setting changed under the game, the rights left as they stand
  Protocols,  // the variant changed as the protocols change it: the rights follow the variant
};

// Random legal games from the set-up; every position on the way is checked with every
// generator. With a change, each ply may switch the variant first.
void randomGames(bool fischerRandom, Change change, uint64_t seed, Seen& seen) {
  RandomPlayout random(seed);
  static const Variant variants[3] = {Variant::Normal, Variant::FischerRandom, Variant::NoCastle};
  for (int g = 0; g < kGames; ++g) {
    settings.gameVariant = fischerRandom ? Variant::FischerRandom : Variant::Normal;
    // Standard games start in turn from the start position and from two positions full of
    // checks, double pushes beside enemy pawns and castling.
    static const char* const standardStarts[] = {
        nullptr, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"};
    const char* const start = standardStarts[g % 3];
    if (fischerRandom) {
      positionFromFen(fischerRandomFen(random.fischerRandomRank()));
    } else if (start != nullptr) {
      positionFromFen(start);
    } else {
      position.newGame();
    }
    if (::testing::Test::HasFailure()) return;
    bool changed = false;
    for (int ply = 0; ply < kPlies; ++ply) {
      if (change != Change::None && random.below(8) == 0) {
        settings.gameVariant = variants[random.below(3)];
        if (change == Change::Protocols) position.restrictCastlingToVariant();
        changed = true;
      }
      checkEveryGenerator(position, changed, seen);
      if (::testing::Test::HasFatalFailure()) return;
      if (random.play(position, 1) == 0) break;
    }
  }
}

// The evasion generator writes a double push without the double-push flag; the key asked
// before the move still holds the en-passant square the move sets.
TEST_F(KeyAfterMove, EvasionDoublePushSetsTheEnPassantSquare) {
  struct Case {
    const char* fen;
    const char* from;
    const char* to;
    const char* epSquare;  // the square the push leaves for an en-passant capture
  };
  const Case cases[] = {
      {"7k/8/b7/8/3p4/8/2P1K3/8 w - - 0 1", "c2", "c4", "c3"},  // the bishop's check blocked
      {"8/2p1k3/8/3P4/8/B7/8/7K b - - 0 1", "c7", "c5", "c6"},  // the same for Black
  };
  for (const Case& c : cases) {
    positionFromFen(c.fen);
    ASSERT_TRUE(position.isInCheck()) << c.fen;
    Move list[256];
    position.generateEvasions(list);
    Move push = 0;
    for (uint32_t i = 0; i < position.moveCount; ++i)
      if (Origen(list[i]) == uint32_t(sq(c.from)) && Destino(list[i]) == uint32_t(sq(c.to)))
        push = list[i];
    ASSERT_NE(push, 0u) << c.fen;
    EXPECT_EQ(push & MovDoblePFlag, 0u) << c.fen;
    const uint64_t asked = position.hashKeyAfter(push);
    const Move one[1] = {push};
    position.makeMove(one, 0);
    EXPECT_EQ(position.epSquare, uint32_t(sq(c.epSquare))) << c.fen;
    EXPECT_EQ(position.hashKey, position.computeHashKey()) << c.fen;
    EXPECT_EQ(asked, position.hashKey) << c.fen;
    position.unmakeMove();
    Seen seen;
    checkEveryGenerator(position, false, seen);
    if (HasFatalFailure()) return;
    EXPECT_EQ(seen.evasionDoublePushes, 1) << c.fen;
  }
}

// Castling rights of a Fischer random set-up left standing while the variant setting says
// standard chess or no castling: the make, the take-back and the key asked before the move
// agree on the king and rook squares, also where the king or the rook starts on its destination.
TEST_F(KeyAfterMove, CastlingOfASetUpLeftStandingUnderAnotherVariant) {
  struct Case {
    const char* fen;  // read as Fischer random chess
    int castlings;    // castling words the position has
  };
  const Case cases[] = {
      {"r4kr1/pppppppp/8/8/8/8/PPPPPPPP/R4KR1 w GAga - 0 1", 2},  // king f1, king-side rook g1
      {"r5kr/pppppppp/8/8/8/8/PPPPPPPP/R5KR w HAha - 0 1", 2},    // king on g1, rook on h1
      {"1r4k1/pppppppp/8/8/8/8/PPPPPPPP/1R4K1 w Bb - 0 1", 1},    // queen side from g1
      {"2rk3r/pppppppp/8/8/8/8/PPPPPPPP/2RK3R b HChc - 0 1", 2},  // king d8, rook c8
      {"rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w HAha - 0 1", 2},    // king b1, corner rooks
      {"r3kr2/pppppppp/8/8/8/8/PPPPPPPP/R3KR2 w FAfa - 0 1", 2},  // king e1, rook on f1
  };
  for (Variant under : {Variant::Normal, Variant::NoCastle}) {
    for (const Case& c : cases) {
      settings.gameVariant = Variant::FischerRandom;
      positionFromFen(c.fen);
      settings.gameVariant = under;
      Move list[256];
      position.generateAllMoves(list);
      int castlings = 0;
      for (uint32_t i = 0; i < position.moveCount; ++i) castlings += Enroque(list[i]) != 0;
      EXPECT_EQ(castlings, c.castlings) << c.fen;
      Seen seen;
      checkEveryGenerator(position, true, seen);
      if (HasFatalFailure()) return;
      EXPECT_EQ(seen.castlingsAfterAChange, c.castlings) << c.fen;
    }
  }
}

TEST_F(KeyAfterMove, RandomGamesStandard) {
  Seen seen;
  randomGames(false, Change::None, drawSeed(), seen);
  EXPECT_GT(seen.words, 1000);
}

TEST_F(KeyAfterMove, RandomGamesFischerRandom) {
  Seen seen;
  randomGames(true, Change::None, drawSeed(), seen);
  EXPECT_GT(seen.words, 1000);
}

// The variant changes under the game in both ways, from set-ups of either variant.
TEST_F(KeyAfterMove, RandomGamesAcrossVariantChanges) {
  Seen seen;
  for (bool fischerRandom : {false, true}) {
    for (Change change : {Change::Setting, Change::Protocols}) {
      randomGames(fischerRandom, change, drawSeed(), seen);
      if (HasFatalFailure()) return;
    }
  }
  EXPECT_GT(seen.castlingsAfterAChange, 0);
}

}  // namespace
