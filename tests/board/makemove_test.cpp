// Make and unmake: incremental state against from-scratch state, exact restoration, castling in
// both variants, promotions, en passant, the null move and the undo-stack guard.
#include <functional>
#include <vector>

#include "tests/support/long_games.h"
#include "tests/support/playout.h"
#include "tests/support/record_helpers.h"

namespace {

class MakeMove : public ::testing::Test {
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

// Plays the move and checks it against the position's from-scratch state, the hash-only key and
// the restoration by unmake; leaves the move made when keep is true.
void checkMove(Position& pos, Move m, bool keep) {
  const Snapshot before(pos);
  const Move list[1] = {m};
  const uint64_t key = pos.hashKey;
  const uint64_t keyAfter = pos.hashKeyAfter(m);
  ASSERT_EQ(pos.hashKey, key);
  pos.makeMoveHashOnly(list, 0);
  const uint64_t hashOnlyKey = pos.hashKey;
  ASSERT_EQ(std::memcmp(Snapshot(pos).head, before.head, sizeof(before.head)), 0)
      << "hash-only make changed the record";
  pos.hashKey = key;
  const int32_t ply = pos.ply;
  const uint32_t side = pos.sideToMove;
  pos.makeMove(list, 0);
  ASSERT_TRUE(isConsistent(pos)) << "move " << std::hex << m;
  ASSERT_EQ(hashOnlyKey, pos.hashKey) << "hash-only key, move " << std::hex << m;
  ASSERT_EQ(keyAfter, pos.hashKey) << "key after, move " << std::hex << m;
  ASSERT_EQ(pos.ply, ply + 1);
  ASSERT_EQ(pos.sideToMove, side ^ 1);
  if (keep) return;
  pos.unmakeMove();
  ASSERT_TRUE(Snapshot(pos) == before) << "unmake, move " << std::hex << m;
}

// checkMove with the whole record compared after the unmake.
void checkMoveFull(Position& pos, Move m) {
  PositionBuffer before(pos);
  checkMove(pos, m, false);
  ASSERT_TRUE(sameRecord(*before.p, pos)) << "unmake, move " << std::hex << m;
}

// A random pseudo-legal game that tries every move of every position on the way, then takes the
// whole game back and compares each position with the one seen on the way.
struct MoveKinds {
  int castles = 0, enPassant = 0, promotions = 0, captures = 0;
  void count(Move m) {
    castles += Enroque(m) != 0;
    enPassant += AlPaso(m) != 0;
    promotions += Promocion(m) != 0;
    captures += Captura(m) != 0;
  }
};

void randomGames(Position& pos, const std::function<void()>& setUpStart, int games, int plies,
                 unsigned seed, MoveKinds& kinds) {
  RandomPlayout random(seed);  // its random source; the moves are the plain pseudo-legal ones
  static PositionBuffer start;
  for (int g = 0; g < games; ++g) {
    setUpStart();
    ASSERT_TRUE(isConsistent(pos));
    std::memcpy((void*)start.p, &pos, sizeof(Position));
    std::vector<Snapshot> line;
    for (int ply = 0; ply < plies; ++ply) {
      Move list[256];
      const int n = plainMoves(pos, list);
      if (n == 0) break;
      for (int i = 0; i < n; ++i) {
        kinds.count(list[i]);
        checkMove(pos, list[i], false);
        if (::testing::Test::HasFatalFailure()) return;
      }
      line.emplace_back(pos);
      checkMove(pos, list[random.below(n)], true);
      if (::testing::Test::HasFatalFailure()) return;
    }
    while (!line.empty()) {
      pos.unmakeMove();
      ASSERT_TRUE(Snapshot(pos) == line.back());
      line.pop_back();
    }
    ASSERT_TRUE(sameRecord(*start.p, pos));
  }
}

#ifdef BRENVO_SANITIZED
constexpr int kGames = 3, kPlies = 60, kScale = 10;
#else
constexpr int kGames = 30, kPlies = 120, kScale = 1;
#endif

TEST_F(MakeMove, RandomGamesStandard) {
  MoveKinds kinds;
  randomGames(
      position, [] { position.newGame(); }, kGames, kPlies, 1, kinds);
  randomGames(
      position,
      [] {
        positionByHand(position, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R", White,
                       CastleAllRights);
      },
      kGames, kPlies, 2, kinds);
  randomGames(
      position,
      [] {
        positionByHand(position, "r3k2r/1P4P1/8/2pP4/8/8/1p4p1/R3K2R", White, CastleAllRights, 56,
                       63, 0, 7, sq("c6"));
      },
      kGames, kPlies, 3, kinds);
  // The games reach every kind of move many times.
  EXPECT_GT(kinds.castles, 100 / kScale);
  EXPECT_GT(kinds.enPassant, 10 / kScale);
  EXPECT_GT(kinds.promotions, 100 / kScale);
  EXPECT_GT(kinds.captures, 1000 / kScale);
}

TEST_F(MakeMove, RandomGamesFischerRandom) {
  settings.gameVariant = Variant::FischerRandom;
  // King b1 with rooks a1/h1; king f1 with the king-side rook on g1; king g1 with rook h1
  // (king already on its destination); king e1 with the king-side rook on f1 (rook already on
  // its destination); queen-side king c1 with rook a1 (king on its destination).
  struct Start {
    const char* placement;
    int wq, wk, bq, bk;
  };
  const Start starts[] = {
      {"rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R", 56, 63, 0, 7},
      {"r4krq/pppppppp/8/8/8/8/PPPPPPPP/R4KRQ", 56, 62, 0, 6},
      {"r5kr/pppppppp/8/8/8/8/PPPPPPPP/R5KR", 56, 63, 0, 7},
      {"r3kr2/pppppppp/8/8/8/8/PPPPPPPP/R3KR2", 56, 61, 0, 5},
      {"r1k4r/pppppppp/8/8/8/8/PPPPPPPP/R1K4R", 56, 63, 0, 7},
      {"1r1k1r2/8/8/8/8/8/8/1R1K1R2", 57, 61, 1, 5},
  };
  unsigned seed = 10;
  MoveKinds kinds;
  for (const Start& s : starts) {
    randomGames(
        position,
        [&] {
          positionByHand(position, s.placement, White, CastleAllRights, s.wq, s.wk, s.bq, s.bk);
        },
        kGames / 3 + 1, kPlies, seed++, kinds);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(kinds.castles, 100 / kScale);
}

TEST_F(MakeMove, UnmakeAtPlyZeroDoesNothing) {
  position.newGame();
  PositionBuffer before(position);
  position.unmakeMove();
  EXPECT_EQ(std::memcmp(before.p, &position, sizeof(Position)), 0);
}

TEST_F(MakeMove, EnPassantSquareRule) {
  position.newGame();
  const int moves[4][2] = {
      {sq("e2"), sq("e4")}, {sq("d7"), sq("d5")}, {sq("e4"), sq("e5")}, {sq("f7"), sq("f5")}};
  for (auto& mv : moves) {
    const Move m = findMove(position, mv[0], mv[1]);
    ASSERT_NE(m, 0u);
    checkMove(position, m, true);
    if (mv[0] == sq("e2")) {
      EXPECT_EQ(position.epSquare, 64u);
    }
  }
  EXPECT_EQ(position.epSquare, 21u);
  PositionBuffer noEp(position);
  noEp->epSquare = 64;
  EXPECT_EQ(position.hashKey ^ position.epKeys[21], noEp->computeHashKey());
  // The en-passant capture itself.
  const Move ep = findMove(position, sq("e5"), sq("f6"));
  ASSERT_TRUE(AlPaso(ep));
  checkMove(position, ep, true);
  EXPECT_EQ(position.board[sq("f5")], 0u);
  EXPECT_EQ(position.board[sq("f6")], (uint32_t)WhitePawn);
  EXPECT_EQ(position.pawnCount[1], 7);
  EXPECT_EQ(position.material[0], 3900 - 100);

  struct Case {
    const char* placement;
    uint32_t side;
    const char* from;
    const char* to;
    uint32_t ep;
  };
  const Case cases[] = {
      {"4k3/8/8/8/1p6/8/P7/4K3", White, "a2", "a4", 40},
      {"4k3/8/8/8/6p1/8/7P/4K3", White, "h2", "h4", 47},
      {"4k3/8/8/8/p3p3/8/2P5/4K3", White, "c2", "c4", 64},
      {"4k3/8/8/8/8/8/2P5/4K3", White, "c2", "c4", 64},
      {"4k3/p7/8/1P6/8/8/8/4K3", Black, "a7", "a5", 16},
      {"4k3/7p/8/6P1/8/8/8/4K3", Black, "h7", "h5", 23},
      {"4k3/7p/8/P7/8/8/8/4K3", Black, "h7", "h5", 64},
  };
  for (const Case& c : cases) {
    positionByHand(position, c.placement, c.side, 0);
    const Move m = findMove(position, sq(c.from), sq(c.to));
    ASSERT_NE(m, 0u) << c.placement;
    checkMove(position, m, true);
    EXPECT_EQ(position.epSquare, c.ep) << c.placement;
  }
}

TEST_F(MakeMove, StandardCastlingAndRights) {
  positionByHand(position, "r3k2r/8/8/8/8/8/8/R3K2R", White, CastleAllRights);
  const Move oo = makeMoveWord(60, 62, WhiteKing) | EnroqueCorto;
  EXPECT_EQ(oo, 0x4005F80u | 60u);
  checkMove(position, oo, true);
  EXPECT_EQ(position.board[sq("g1")], (uint32_t)WhiteKing);
  EXPECT_EQ(position.board[sq("f1")], (uint32_t)WhiteRook);
  EXPECT_EQ(position.board[sq("h1")], 0u);
  EXPECT_EQ(position.board[sq("e1")], 0u);
  EXPECT_EQ(position.kingSquare[0], 62);
  EXPECT_EQ(position.castling, CastleBlackKing | CastleBlackQueen | CastledWhiteKing);
  EXPECT_EQ(position.halfmoveClock, 1);
  checkMove(position, findMove(position, sq("a8"), sq("b8")), true);
  EXPECT_EQ(position.castling,
            CastleBlackKing | CastledWhiteKing);  // the mark stays after the reply
  position.unmakeMove();
  position.unmakeMove();
  EXPECT_EQ(position.castling, CastleAllRights);
  EXPECT_TRUE(isConsistent(position));

  // The other three castlings, each made and taken back.
  checkMoveFull(position, makeMoveWord(60, 58, WhiteKing) | EnroqueLargo);
  position.sideToMove = Black;
  position.hashKey = position.computeHashKey();
  const Move blackShort = makeMoveWord(4, 6, BlackKing) | EnroqueCorto;
  const Move blackLong = makeMoveWord(4, 2, BlackKing) | EnroqueLargo;
  EXPECT_EQ(blackShort, 0x4006180u | 4u);
  EXPECT_EQ(blackLong, 0x8006080u | 4u);
  checkMove(position, blackLong, true);
  EXPECT_EQ(position.castling, CastleWhiteKing | CastleWhiteQueen | CastledBlackQueen);
  EXPECT_EQ(position.board[sq("d8")], (uint32_t)BlackRook);
  position.unmakeMove();
  checkMoveFull(position, blackShort);

  // Moving the h1 rook removes only right 16; taking the a8 rook only right 128; a king move
  // both rights of its side.
  struct RightsCase {
    const char* placement;
    const char* from;
    const char* to;
    uint32_t after;
  };
  const RightsCase rights[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R", "h1", "h4", 240 - 16},
      {"r3k2r/1B6/8/8/8/8/8/R3K2R", "b7", "a8", 240 - 128},
      {"r3k2r/8/8/8/8/8/8/R3K2R", "a1", "a8", 240 - 32 - 128},
      {"r3k2r/8/8/8/8/8/8/R3K2R", "e1", "e2", 240 - 16 - 32},
      {"r3k2r/8/8/8/8/8/6b1/R3K2R", "g2", "h1", 240 - 16},
  };
  for (const RightsCase& c : rights) {
    positionByHand(position, c.placement, c.from[0] == 'g' ? Black : White, CastleAllRights);
    const Move m = findMove(position, sq(c.from), sq(c.to));
    ASSERT_NE(m, 0u) << c.placement;
    checkMoveFull(position, m);
    checkMove(position, m, true);
    EXPECT_EQ(position.castling, c.after) << c.placement << " " << c.from << c.to;
  }
}

// In standard chess a king set up off e1/e8 may keep a right with its rook on the corner; the
// rook may then land on the king's start square, which the take-back must not empty.
TEST_F(MakeMove, StandardCastlingWithTheKingOffItsHomeSquare) {
  struct KingOffCase {
    const char* placement;
    uint32_t side, rights;
    int from, to;
    Move wing;
  };
  const KingOffCase cases[] = {
      {"4k3/8/8/8/8/8/8/R2K4", White, CastleWhiteQueen, 59, 58, EnroqueLargo},  // d1, rook to d1
      {"4k3/8/8/8/8/8/8/5K1R", White, CastleWhiteKing, 61, 62, EnroqueCorto},   // f1, rook to f1
      {"4k3/8/8/8/8/8/8/RK6", White, CastleWhiteQueen, 57, 58, EnroqueLargo},   // b1
      {"r2k4/8/8/8/8/8/8/4K3", Black, CastleBlackQueen, 3, 2, EnroqueLargo},    // d8, rook to d8
      {"5k1r/8/8/8/8/8/8/4K3", Black, CastleBlackKing, 5, 6, EnroqueCorto},     // f8, rook to f8
  };
  for (const KingOffCase& c : cases) {
    positionByHand(position, c.placement, c.side, c.rights);
    const uint32_t king = c.side == White ? WhiteKing : BlackKing;
    const Move m = makeMoveWord(c.from, c.to, king) | c.wing;
    checkMoveFull(position, m);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(position.board[c.from], king) << c.placement;
    // Made again and kept: king and rook on their castled squares.
    checkMove(position, m, true);
    EXPECT_EQ(position.board[c.to], king) << c.placement;
    EXPECT_EQ(position.kingSquare[c.side == White ? 0 : 1], c.to) << c.placement;
  }
}

// A set-up can start at a ply above 0 with no move to take back: unmake leaves it alone.
TEST_F(MakeMove, UnmakeWithNothingMadeSinceTheSetUpDoesNothing) {
  positionByHand(position, "r3k2r/8/8/8/8/8/8/R3K2R", White, CastleAllRights);
  position.ply = 58;  // as a FEN with full-move number 30 leaves it
  PositionBuffer before(position);
  position.unmakeMove();
  EXPECT_TRUE(sameRecord(*before.p, position));
}

TEST_F(MakeMove, FischerRandomCastlingSpecialSquares) {
  settings.gameVariant = Variant::FischerRandom;
  // King f1, king-side rook g1 (the king's destination).
  positionByHand(position, "4k3/8/8/8/8/8/8/R4KR1", White, CastleWhiteKing | CastleWhiteQueen, 56,
                 62, -1, -1, 64, 7);
  const int32_t material[2] = {position.material[0], position.material[1]};
  Move oo = (uint32_t)sq("f1") | 0x4005F80u;
  checkMoveFull(position, oo);
  checkMove(position, oo, true);
  EXPECT_EQ(position.board[sq("g1")], (uint32_t)WhiteKing);
  EXPECT_EQ(position.board[sq("f1")], (uint32_t)WhiteRook);
  EXPECT_EQ(position.kingSquare[0], sq("g1"));
  EXPECT_EQ(position.material[0], material[0]);
  EXPECT_EQ(position.material[1], material[1]);
  EXPECT_EQ(position.halfmoveClock, 8);
  EXPECT_EQ(position.castling, CastledWhiteKing);
  position.unmakeMove();
  EXPECT_EQ(position.board[sq("f1")], (uint32_t)WhiteKing);
  EXPECT_EQ(position.board[sq("g1")], (uint32_t)WhiteRook);

  // King already on g1.
  positionByHand(position, "4k3/8/8/8/8/8/8/R5KR", White, CastleWhiteKing | CastleWhiteQueen, 56,
                 63, -1, -1);
  oo = (uint32_t)sq("g1") | 0x4005F80u;
  checkMoveFull(position, oo);
  checkMove(position, oo, true);
  EXPECT_EQ(position.board[sq("g1")], (uint32_t)WhiteKing);
  EXPECT_EQ(position.board[sq("f1")], (uint32_t)WhiteRook);
  EXPECT_EQ(position.board[sq("h1")], 0u);
  position.unmakeMove();
  // The queen side from g1 too: king to c1, rook a1 to d1.
  checkMove(position, (uint32_t)sq("g1") | 0x8005E80u, true);
  EXPECT_EQ(position.board[sq("c1")], (uint32_t)WhiteKing);
  EXPECT_EQ(position.board[sq("d1")], (uint32_t)WhiteRook);
  EXPECT_EQ(position.board[sq("a1")], 0u);
  EXPECT_EQ(position.board[sq("g1")], 0u);
  position.unmakeMove();

  // Rook already on its destination (f1), king e1.
  positionByHand(position, "4k3/8/8/8/8/8/8/4KR2", White, CastleWhiteKing, -1, 61, -1, -1);
  checkMove(position, (uint32_t)sq("e1") | 0x4005F80u, true);
  EXPECT_EQ(position.board[sq("g1")], (uint32_t)WhiteKing);
  EXPECT_EQ(position.board[sq("f1")], (uint32_t)WhiteRook);
  EXPECT_EQ(position.board[sq("e1")], 0u);
  position.unmakeMove();

  // Black: king d8 with the queen-side rook c8 (rook on the king's destination), king side h8.
  positionByHand(position, "2rk3r/8/8/8/8/8/8/4K3", Black, CastleBlackKing | CastleBlackQueen, -1,
                 -1, 2, 7);
  checkMove(position, (uint32_t)sq("d8") | 0x8006080u, true);
  EXPECT_EQ(position.board[sq("c8")], (uint32_t)BlackKing);
  EXPECT_EQ(position.board[sq("d8")], (uint32_t)BlackRook);
  EXPECT_EQ(position.castling, CastledBlackQueen);
  position.unmakeMove();
  checkMove(position, (uint32_t)sq("d8") | 0x4006180u, true);
  EXPECT_EQ(position.board[sq("g8")], (uint32_t)BlackKing);
  EXPECT_EQ(position.board[sq("f8")], (uint32_t)BlackRook);
  EXPECT_EQ(position.board[sq("c8")], (uint32_t)BlackRook);
}

TEST_F(MakeMove, CapturingPromotion) {
  positionByHand(position, "1r2k3/P7/8/8/8/8/8/4K3", White, 0);
  const Move m = makeMoveWord(sq("a7"), sq("b8"), WhitePawn, BlackRook, WhiteQueen);
  const PositionBuffer before(position);
  checkMove(position, m, true);
  EXPECT_EQ(position.board[sq("b8")], (uint32_t)WhiteQueen);
  EXPECT_EQ(position.board[sq("a7")], 0u);
  EXPECT_EQ(position.material[1], before.p->material[1] - 100 + 900);
  EXPECT_EQ(position.material[0], before.p->material[0] - 500);
  EXPECT_EQ(position.phase[1], before.p->phase[1] + 9);
  EXPECT_EQ(position.phase[0], before.p->phase[0] - 5);
  EXPECT_EQ(position.pawnCount[0], 0);
  EXPECT_EQ(position.pieceCount[0], 2);
  EXPECT_EQ(position.pieceCount[1], 1);
  EXPECT_EQ(position.pawnKey, before.p->pawnKey ^ position.pieceSquareKeys[WhitePawn][sq("a7")]);
  EXPECT_EQ(position.halfmoveClock, 0);
  // Every promotion choice, with and without capture, for both colours.
  for (uint32_t side : {White, Black}) {
    positionByHand(position, "1r2k3/P6p/8/8/8/8/p6P/1R2K3", side, 0);
    Move list[256];
    const int n = plainMoves(position, list);
    int promotions = 0;
    for (int i = 0; i < n; ++i) {
      if (!Promocion(list[i])) continue;
      ++promotions;
      checkMoveFull(position, list[i]);
    }
    EXPECT_EQ(promotions, 8);
  }
}

TEST_F(MakeMove, NullMove) {
  position.newGame();
  checkMove(position, findMove(position, sq("e2"), sq("e4")), true);
  checkMove(position, findMove(position, sq("d7"), sq("d5")), true);
  checkMove(position, findMove(position, sq("e4"), sq("e5")), true);
  checkMove(position, findMove(position, sq("f7"), sq("f5")), true);
  ASSERT_EQ(position.epSquare, 21u);
  PositionBuffer before(position);
  position.makeNullMove();
  EXPECT_EQ(position.hashKey, before.p->hashKey ^ 0xFEDEFEDEFEDEFEDEull);
  EXPECT_EQ(position.pawnKey, before.p->pawnKey ^ 0xFEDEFEDEFEDEFEDEull);
  EXPECT_EQ(position.epSquare, 64u);
  EXPECT_EQ(position.sideToMove, before.p->sideToMove ^ 1);
  EXPECT_EQ(position.ply, before.p->ply + 1);
  EXPECT_EQ(position.halfmoveClock, before.p->halfmoveClock + 1);
  EXPECT_EQ(position.undoRecord(before.p->ply).move, 0u);
  EXPECT_EQ(position.undoRecord(before.p->ply).hashKey, before.p->hashKey);
  // Moves below the null move keep the offset; unmaking them brings it back.
  const Move m = findMove(position, sq("g8"), sq("f6"));
  const Move list[1] = {m};
  position.makeMove(list, 0);
  position.unmakeMove();
  position.unmakeNullMove();
  EXPECT_EQ(position.hashKey, before.p->hashKey);
  EXPECT_EQ(position.pawnKey, before.p->pawnKey);
  EXPECT_EQ(position.sideToMove, before.p->sideToMove);
  EXPECT_EQ(position.epSquare, 21u);
  EXPECT_EQ(position.halfmoveClock, before.p->halfmoveClock);
  EXPECT_EQ(position.ply, before.p->ply);
  EXPECT_TRUE(sameRecord(*before.p, position));
}

TEST_F(MakeMove, Repetitions) {
  position.newGame();
  int32_t inSearch = -1, inGame = -1;
  position.countRepetitions(0, inSearch, inGame);
  EXPECT_EQ(inSearch, 0);
  EXPECT_EQ(inGame, 1);
  position.countRepetitions(3, inSearch, inGame);
  EXPECT_EQ(inSearch, 1);
  EXPECT_EQ(inGame, 0);
  // Knights out and back twice: the start position (White to move) comes back.
  const char* cycle[4][2] = {{"g1", "f3"}, {"g8", "f6"}, {"f3", "g1"}, {"f6", "g8"}};
  for (int round = 0; round < 2; ++round)
    for (auto& mv : cycle) {
      checkMove(position, findMove(position, sq(mv[0]), sq(mv[1])), true);
    }
  position.countRepetitions(0, inSearch, inGame);
  EXPECT_EQ(inSearch, 0);
  EXPECT_EQ(inGame, 3);
  position.countRepetitions(4, inSearch, inGame);  // only record 6 lies inside the search
  EXPECT_EQ(inSearch, 1);
  EXPECT_EQ(inGame, 2);
  position.countRepetitions(6, inSearch, inGame);  // record 4 inside, record 0 not
  EXPECT_EQ(inSearch, 2);
  EXPECT_EQ(inGame, 1);

  // Which records are looked at: ply 10, the current key planted in every record.
  position.newGame();
  position.ply = 10;
  position.halfmoveClock = 10;
  for (int i = 0; i < 10; ++i) position.undoRecord(i).hashKey = position.hashKey;
  position.countRepetitions(4, inSearch, inGame);
  EXPECT_EQ(inSearch, 2);  // itself and record 8
  EXPECT_EQ(inGame, 4);    // records 6, 4, 2, 0
  position.halfmoveClock = 3;
  position.countRepetitions(4, inSearch, inGame);
  EXPECT_EQ(inSearch, 2);
  EXPECT_EQ(inGame, 0);
  position.ply = 1;
  position.halfmoveClock = 10;
  position.countRepetitions(0, inSearch, inGame);
  EXPECT_EQ(inSearch, 0);
  EXPECT_EQ(inGame, 1);
}

TEST_F(MakeMove, InsufficientMaterial) {
  struct Case {
    const char* placement;
    bool insufficient;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/4K3", true},    {"4k3/8/8/8/8/8/8/4KN2", true},
      {"4k3/8/8/8/8/8/8/4KB2", true},   {"4kb2/8/8/8/8/8/8/4K3", true},
      {"4k3/8/8/8/8/8/4P3/4K3", false}, {"4k3/8/8/8/8/8/8/4KR2", false},
      {"4k3/8/8/8/8/8/8/3NKN2", false}, {"4kb2/8/8/8/8/8/8/4KB2", false},
      {"4k3/8/8/8/8/8/8/4KQ2", false},
  };
  for (const Case& c : cases) {
    positionByHand(position, c.placement, White, 0);
    EXPECT_EQ(position.isInsufficientMaterial(), c.insufficient) << c.placement;
  }
}

TEST_F(MakeMove, MirrorStartPosition) {
  position.newGame();
  PositionBuffer before(position);
  position.mirrorPosition();
  EXPECT_EQ(std::memcmp(position.board, before.p->board, sizeof(position.board)), 0);
  EXPECT_EQ(position.sideToMove, (uint32_t)Black);
  EXPECT_EQ(position.hashKey, before.p->hashKey);  // nothing else changes
}

// The undo stack is addressed by ply modulo its size: a set-up at full-move 1023 and a game that
// runs past the stack size keep every write inside it (the sanitizer build checks that), keep
// ply (and so the printed move numbers) counting, and make and unmake stay exact.
TEST_F(MakeMove, UndoStackGuard) {
  position.newGame();
  position.ply = 2 * 1023 - 1;  // a FEN with Black to move at full-move 1023
  position.sideToMove = Black;
  position.hashKey = position.computeHashKey();
  std::vector<uint64_t> keys;  // key of every position of the game, by ply - 2045
  const char* cycle[4][2] = {{"g8", "f6"}, {"g1", "f3"}, {"f6", "g8"}, {"f3", "g1"}};
  const int total = 3 * UndoStackSize + 100;  // round the ring three times
  for (int i = 0; i < total; ++i) {
    keys.push_back(position.hashKey);
    auto& mv = cycle[i % 4];
    const Move list[1] = {findMove(position, sq(mv[0]), sq(mv[1]))};
    ASSERT_NE(list[0], 0u);
    position.makeMove(list, 0);
  }
  EXPECT_EQ(position.ply, 2045 + total);
  EXPECT_EQ(position.halfmoveClock, total);
  EXPECT_TRUE(isConsistent(position));
  // A search below it: deep make/unmake stays exact.
  PositionBuffer before(position);
  checkMoveFull(position, findMove(position, sq("e7"), sq("e5")));
  for (int d = 0; d < PlyTableSize; ++d) {
    auto& mv = cycle[d % 4];
    const Move list[1] = {findMove(position, sq(mv[0]), sq(mv[1]))};
    position.makeMove(list, 0);
  }
  for (int d = 0; d < PlyTableSize; ++d) position.unmakeMove();
  EXPECT_TRUE(sameRecord(*before.p, position));
  // The repetition test looks back over the records the ring keeps only.
  int expected = 0;
  for (int i = position.ply - 2; i >= 0 && i >= position.ply - KeptUndoRecords; i -= 2)
    if (keys[i - 2045] == position.hashKey) ++expected;
  int32_t inSearch = 0, inGame = 0;
  position.countRepetitions(0, inSearch, inGame);
  EXPECT_EQ(inGame, expected + 1);
  EXPECT_GE(expected, KeptUndoRecords / 4 - 2);
  // Taking back most of what the ring holds works, across its wrap point.
  const int back = KeptUndoRecords;
  for (int i = 0; i < back; ++i) position.unmakeMove();
  EXPECT_EQ(position.ply, 2045 + total - back);
  EXPECT_EQ(position.hashKey, keys[total - back]);
  EXPECT_TRUE(isConsistent(position));
}

// Plays the moves (coordinates) on the global position.
void playMoves(const std::vector<std::string>& moves) {
  for (const std::string& text : moves) {
    const Move move = parseCoordinateMove(position, text.c_str());
    ASSERT_NE(move, 0u) << text;
    position.makeMove(&move, 0);
  }
}

// The interfaces' take-back over games longer than the ring: once records are lost it goes back
// only to positions that keep their records since their last capture or pawn move, never below
// the floor the first take-back set (also after new moves), and nothing is refused at the set-up.
TEST_F(MakeMove, TakeBacksStopWhereTheRingKeepsTheGame) {
  const int kept = KeptUndoRecords;
  struct Case {
    const char* label;
    LongGame game;
    int newPlies;  // knight hops after the take-backs, then take-backs again
    int endPly;    // where the take-backs stop
  };
  const Case cases[] = {
      {"no pawn move since 1. e4 e5", {KnightHops, 2000, -1, -1}, 0, 2000},
      {"a pawn move within the kept records", {KnightHops, 2000, 1500, -1}, 0, 1501},
      {"a pawn move right before the oldest kept record",
       {KnightHops, 2000, 2000 - kept - 2, -1},
       0,
       2000 - kept},
      {"new moves after taking back", {KnightHops, 2000, 2000 - kept - 2, -1}, 700, 2000 - kept},
      {"the ring not yet round", {KnightHops, kept, -1, -1}, 0, 0},
  };
  for (const Case& c : cases) {
    position.newGame();
    playMoves(longGameMoves(c.game));
    const uint64_t keyAtEnd = position.hashKey;
    const std::string placementAtEnd = placementOf(position);
    int made = 0;
    while (position.ply > 0 && position.takeBackMove()) ++made;
    if (c.newPlies > 0) {
      playMoves(cycleMoves(OtherHops, c.newPlies));
      while (position.ply > 0 && position.takeBackMove()) {
      }
    }
    EXPECT_EQ(position.ply, c.endPly) << c.label;
    EXPECT_EQ(position.undoFloor, std::max(0, c.game.plies - kept)) << c.label;
    EXPECT_TRUE(isConsistent(position)) << c.label;
    if (made == 0) {
      EXPECT_EQ(position.hashKey, keyAtEnd) << c.label << ": a refusal changes nothing";
      EXPECT_EQ(placementOf(position), placementAtEnd) << c.label;
    }
    if (position.ply == 0) {
      EXPECT_TRUE(position.takeBackMove()) << "nothing refused at the start";
    }
  }
  // After a set-up at a late move number: back to the set-up, where nothing is refused.
  ASSERT_TRUE(position.setFromFen(AfterE4E5AtMove1000));
  playMoves(cycleMoves(KnightHops, 500));
  for (int i = 0; i < 600; ++i) EXPECT_TRUE(position.takeBackMove());
  EXPECT_EQ(position.ply, 2 * 1000 - 2);
  EXPECT_EQ(position.setupPly, position.ply);
}

// No walk back through the records reads one below the oldest kept: records there, made to look
// like repetitions, a null move and castling rights, change nothing.
TEST_F(MakeMove, RecordsBelowTheOldestKeptAreNeverRead) {
  position.newGame();
  playMoves(longGameMoves({KnightHops, 1500, -1, -1}));
  EXPECT_FALSE(position.takeBackMove());  // raises the floor
  const int32_t oldest = position.oldestKeptPly();
  ASSERT_EQ(oldest, 1500 - KeptUndoRecords);
  int32_t inSearch = 0, inGame = 0;
  position.countRepetitions(0, inSearch, inGame);
  ASSERT_GT(inGame, 1);
  for (int32_t i = position.ply - UndoStackSize; i < oldest; ++i) {
    UndoRecord& r = position.undoRecord(i);
    r.move = 0;
    r.hashKey = position.hashKey;
    r.castling = CastleAllRights;
  }
  int32_t poisonedInSearch = 0, poisonedInGame = 0;
  position.countRepetitions(0, poisonedInSearch, poisonedInGame);
  EXPECT_EQ(poisonedInGame, inGame);
  EXPECT_FALSE(nullMoveOnStack(position));
  settings.gameVariant = Variant::NoCastle;
  position.restrictCastlingToVariant();
  EXPECT_EQ(position.undoRecord(oldest).castling & CastleAllRights, 0u);
  EXPECT_EQ(position.undoRecord(oldest - 1).castling, static_cast<uint32_t>(CastleAllRights));
}

}  // namespace
