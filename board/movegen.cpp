// Pseudo-legal move generation in the engine's fixed orders:
//   generateCaptures: knights, rooks, bishops, queens, king (captures), promotions without
//     capture, pawn captures with en passant and capturing promotions;
//   generateQuietMoves (appends): king-side castling, queen-side castling, quiet moves of
//     knights, rooks, bishops, queens and the king, single pushes, double pushes.
// White takes men and targets lowest square first; Black takes the pieces' men and targets in
// the reverse scan; king targets, pawn pushes and promotions without capture go lowest first
// for both colours; Black's pawn captures go in the reverse scan.
//
// List capacity: a list holds 256 words. Before writing, each generator bounds the number of
// words the men on the board could produce at most; only when that bound could pass the end of
// the list does it take a writing path that checks every word and stops at 256 (keeping the
// order of the words it does write). Positions of play never take that path.
#include "board/bits.h"
#include "board/movewriter.h"
#include "board/position.h"
#include "board/rotated.h"
#include "board/scan.h"
#include "board/tables.h"

namespace {


// Upper bound on the words the side's men could give in one full generation (captures and
// quiet moves together), from the men alone.
inline uint32_t wordBound(const Position& p, uint32_t side) {
  const uint32_t b = side ^ 1;
  const Bitboard* pb = p.pieceBitboards;
  const Bitboard seventh = side ? Rank7 : Rank2;
  const uint32_t pawns = popCount(pb[WhitePawn + b]);
  const uint32_t promoting = popCount(pb[WhitePawn + b] & seventh);
  return 8 * popCount(pb[WhiteKnight + b]) + 13 * popCount(pb[WhiteBishop + b]) +
         14 * popCount(pb[WhiteRook + b]) + 27 * popCount(pb[WhiteQueen + b]) +
         8 + 2 + 4 * (pawns - promoting) + 12 * promoting;
}

// Attack sets of the sliders, kept by the capture pass of a full generation for the quiet pass
// that follows on the same board: both passes take the same men in the same order, so the
// quiet pass reads the sets back in the order they were stored. One entry per square, so no
// material overruns it.
struct SliderAttackCache {
  Bitboard sets[64];
  uint32_t next;
};

// How a pass treats the slider attack cache: none, store each set, or read each set back.
enum CacheUse { NoCache = 0, StoreSets = 1, ReadSets = 2 };

// Moves of the men of one code onto the target set (enemy men for captures, with Captura from
// the board; empty squares for quiet moves).
template <uint32_t Side, bool Bounded, int Kind, bool Captures, int Use = NoCache>
inline void pieceMoves(const Position& p, MoveWriter<Bounded>& w, uint32_t code, Bitboard targets,
                       SliderAttackCache* cache = nullptr) {
  scanBySide<Side>(p.pieceBitboards[code], [&](int from) {
    Bitboard attacks;
    if constexpr (Kind == 0) {
      attacks = knightAttacks[from];
    } else if constexpr (Use == ReadSets) {
      attacks = cache->sets[cache->next++];
    } else {
      if constexpr (Kind == 1) {
        attacks = p.rookAttacksFrom(from);
      } else if constexpr (Kind == 2) {
        attacks = p.bishopAttacksFrom(from);
      } else {
        attacks = p.queenAttacksFrom(from);
      }
      if constexpr (Use == StoreSets) cache->sets[cache->next++] = attacks;
    }
    const Move base = (Move)from | (code << 12);
    scanBySide<Side>(attacks & targets, [&](int to) {
      if constexpr (Captures) {
        w.add(base | ((Move)to << 6) | (p.board[to] << 16));
      } else {
        w.add(base | ((Move)to << 6));
      }
    });
  });
}

template <uint32_t Side, bool Bounded, int Use = NoCache>
void captures(const Position& p, MoveWriter<Bounded>& w, SliderAttackCache* cache = nullptr) {
  constexpr uint32_t b = Side ^ 1;  // 0 for White codes, 1 for Black codes
  const Bitboard enemy = Side ? p.occupiedBlack : p.occupiedWhite;
  const Bitboard empty = ~(p.occupiedWhite | p.occupiedBlack);

  pieceMoves<Side, Bounded, 0, true, Use>(p, w, WhiteKnight + b, enemy, cache);
  pieceMoves<Side, Bounded, 1, true, Use>(p, w, WhiteRook + b, enemy, cache);
  pieceMoves<Side, Bounded, 2, true, Use>(p, w, WhiteBishop + b, enemy, cache);
  pieceMoves<Side, Bounded, 3, true, Use>(p, w, WhiteQueen + b, enemy, cache);

  const int king = p.kingSquare[b];
  const Move kingBase = (Move)king | ((WhiteKing + b) << 12);
  scanForward(kingAttacks[king] & enemy, [&](int to) {
    w.add(kingBase | ((Move)to << 6) | (p.board[to] << 16));
  });

  const uint32_t pawn = WhitePawn + b;
  const Bitboard pawns = p.pieceBitboards[pawn];
  const Move pawnCode = pawn << 12;

  // Promotions without capture.
  const Bitboard pushTargets = Side ? (pawns >> 8) & empty & Rank8 : (pawns << 8) & empty & Rank1;
  scanForward(pushTargets, [&](int to) {
    const int from = Side ? to + 8 : to - 8;
    w.addPromotions((Move)from | ((Move)to << 6) | pawnCode, Side);
  });

  // Pawn captures: for each target, the pawn on its left file first, then the one on its right.
  Bitboard targets;
  if constexpr (Side) {
    targets = ((pawns & ~FileA) >> 9) | ((pawns & ~FileH) >> 7);
  } else {
    targets = ((pawns & ~FileA) << 7) | ((pawns & ~FileH) << 9);
  }
  Bitboard epBit = 0;
  if (p.epSquare < 64) epBit = targets & setMask[p.epSquare];
  targets = (targets & enemy) | epBit;
  if (!targets) return;
  const Bitboard lastRank = Side ? Rank8 : Rank1;
  auto onTarget = [&](int to) {
    const int file = to & 7;
    const int left = Side ? to + 7 : to - 9;
    const int right = Side ? to + 9 : to - 7;
    const Move toPart = ((Move)to << 6) | pawnCode;
    if (setMask[to] & lastRank) {
      const Move capturePart = toPart | (p.board[to] << 16);
      if (file != 0 && p.board[left] == pawn) w.addPromotions((Move)left | capturePart, Side);
      if (file != 7 && p.board[right] == pawn) w.addPromotions((Move)right | capturePart, Side);
    } else if ((uint32_t)to == p.epSquare) {
      const Move epPart = toPart | ((WhitePawn + Side) << 16) | AlPasoFlag;
      if (file != 0 && p.board[left] == pawn) w.add((Move)left | epPart);
      if (file != 7 && p.board[right] == pawn) w.add((Move)right | epPart);
    } else {
      const Move capturePart = toPart | (p.board[to] << 16);
      if (file != 0 && p.board[left] == pawn) w.add((Move)left | capturePart);
      if (file != 7 && p.board[right] == pawn) w.add((Move)right | capturePart);
    }
  };
  if constexpr (Side) {
    scanForward(targets, onTarget);
  } else {
    scanReverse(targets, onTarget);
  }
}

// Whether no square of the set is attacked by the enemy on the current occupancy (the same
// answer as attackersTo of the square meeting the enemy men, with the early exits of
// isSquareAttacked).
inline bool squaresSafe(const Position& p, Bitboard squares, uint8_t enemyIsWhite) {
  while (squares) {
    const int s = popLowest(squares);
    if (p.isSquareAttacked(s, enemyIsWhite)) return false;
  }
  return true;
}

template <uint32_t Side, bool Bounded, int Use = NoCache>
void quietMoves(const Position& p, MoveWriter<Bounded>& w, SliderAttackCache* cache = nullptr) {
  constexpr uint32_t b = Side ^ 1;
  const Bitboard occupied = p.occupiedWhite | p.occupiedBlack;
  const Bitboard empty = ~occupied;
  constexpr uint8_t enemyIsWhite = Side ^ 1;

  // Castling: king side, then queen side.
  const uint32_t rights = p.castling;
  constexpr uint32_t kingRight = Side ? 16 : 64;
  constexpr uint32_t queenRight = Side ? 32 : 128;
  constexpr int kingWing = Side ? 0 : 2;
  constexpr int queenWing = Side ? 1 : 3;
  if (rights & (kingRight | queenRight)) {
    const Move from = (Move)p.kingStartSquare[b];
    if ((rights & kingRight) && !(castlingEmpty[kingWing] & occupied) &&
        squaresSafe(p, castlingSafe[kingWing], enemyIsWhite)) {
      w.add(from | (Side ? 0x04005F80u : 0x04006180u));
    }
    if ((rights & queenRight) && !(castlingEmpty[queenWing] & occupied) &&
        squaresSafe(p, castlingSafe[queenWing], enemyIsWhite)) {
      w.add(from | (Side ? 0x08005E80u : 0x08006080u));
    }
  }

  pieceMoves<Side, Bounded, 0, false, Use>(p, w, WhiteKnight + b, empty, cache);
  pieceMoves<Side, Bounded, 1, false, Use>(p, w, WhiteRook + b, empty, cache);
  pieceMoves<Side, Bounded, 2, false, Use>(p, w, WhiteBishop + b, empty, cache);
  pieceMoves<Side, Bounded, 3, false, Use>(p, w, WhiteQueen + b, empty, cache);

  const int king = p.kingSquare[b];
  const Move kingBase = (Move)king | ((WhiteKing + b) << 12);
  scanForward(kingAttacks[king] & empty, [&](int to) { w.add(kingBase | ((Move)to << 6)); });

  const uint32_t pawn = WhitePawn + b;
  const Bitboard pawns = p.pieceBitboards[pawn];
  const Move pawnCode = pawn << 12;
  if constexpr (Side) {
    const Bitboard single = ((pawns & ~Rank7) >> 8) & empty;
    scanForward(single, [&](int to) { w.add((Move)(to + 8) | ((Move)to << 6) | pawnCode); });
    const Bitboard dbl = ((((pawns & Rank2) >> 8) & empty) >> 8) & empty;
    scanForward(dbl, [&](int to) {
      w.add((Move)(to + 16) | ((Move)to << 6) | pawnCode | MovDoblePFlag);
    });
  } else {
    const Bitboard single = ((pawns & ~Rank2) << 8) & empty;
    scanForward(single, [&](int to) { w.add((Move)(to - 8) | ((Move)to << 6) | pawnCode); });
    const Bitboard dbl = ((((pawns & Rank7) << 8) & empty) << 8) & empty;
    scanForward(dbl, [&](int to) {
      w.add((Move)(to - 16) | ((Move)to << 6) | pawnCode | MovDoblePFlag);
    });
  }
}

// Quiet moves of queens, rooks, bishops and knights after which the man attacks the enemy king
// from its target (occupancy unchanged).
template <uint32_t Side, bool Bounded>
void quietChecks(const Position& p, MoveWriter<Bounded>& w) {
  constexpr uint32_t b = Side ^ 1;
  const Bitboard empty = ~(p.occupiedWhite | p.occupiedBlack);
  const Bitboard enemyKing = setMask[p.kingSquare[Side]];
  auto run = [&](uint32_t code, int kind) {
    scanBySide<Side>(p.pieceBitboards[code], [&](int from) {
      auto attacksOf = [&](int s) -> Bitboard {
        switch (kind) {
          case 0: return knightAttacks[s];
          case 1: return p.rookAttacksFrom(s);
          case 2: return p.bishopAttacksFrom(s);
          default: return p.queenAttacksFrom(s);
        }
      };
      const Move base = (Move)from | (code << 12);
      scanBySide<Side>(attacksOf(from) & empty, [&](int to) {
        if (attacksOf(to) & enemyKing) w.add(base | ((Move)to << 6));
      });
    });
  };
  run(WhiteQueen + b, 3);
  run(WhiteRook + b, 1);
  run(WhiteBishop + b, 2);
  run(WhiteKnight + b, 0);
}

template <bool Bounded>
inline void runCaptures(const Position& p, MoveWriter<Bounded>& w) {
  if (p.sideToMove & 1) captures<1, Bounded>(p, w); else captures<0, Bounded>(p, w);
}
template <bool Bounded>
inline void runQuiet(const Position& p, MoveWriter<Bounded>& w) {
  if (p.sideToMove & 1) quietMoves<1, Bounded>(p, w); else quietMoves<0, Bounded>(p, w);
}
template <bool Bounded>
inline void runQuietChecks(const Position& p, MoveWriter<Bounded>& w) {
  if (p.sideToMove & 1) quietChecks<1, Bounded>(p, w); else quietChecks<0, Bounded>(p, w);
}

// Whether the words of one generation appended at start could pass the end of the list. With
// at most two queens and at most 15 men besides the king, one generation gives at most
// 2 x 27 + 13 x 14 + 8 + 2 = 246 words, so a list holding at most 10 words cannot overflow;
// only otherwise the bound by kinds is counted.
inline bool mayOverflow(const Position& p, uint32_t start) {
  const uint32_t side = p.sideToMove & 1;
  const uint32_t b = side ^ 1;
  const Bitboard* pb = p.pieceBitboards;
  const Bitboard queens = pb[WhiteQueen + b];
  const Bitboard beyondTwo = queens & (queens - 1) & ((queens & (queens - 1)) - 1);
  // The men the generators iterate, the king aside.
  const Bitboard men = pb[WhitePawn + b] | pb[WhiteKnight + b] | pb[WhiteBishop + b] |
                       pb[WhiteRook + b] | queens;
  if (start <= 10 && beyondTwo == 0 && popCount(men) <= 15) return false;
  return start + wordBound(p, side) > (uint32_t)ListCapacity;
}

}  // namespace

void Position::generateCaptures(Move* list) {
  if (!mayOverflow(*this, 0)) {
    MoveWriter<false> w{list, 0};
    runCaptures(*this, w);
    moveCount = w.count;
  } else {
    MoveWriter<true> w{list, 0};
    runCaptures(*this, w);
    moveCount = w.count;
  }
}

void Position::generateQuietMoves(Move* list) {
  const uint32_t start = moveCount < (uint32_t)ListCapacity ? moveCount : ListCapacity;
  if (!mayOverflow(*this, start)) {
    MoveWriter<false> w{list, start};
    runQuiet(*this, w);
    moveCount = w.count;
  } else {
    MoveWriter<true> w{list, start};
    runQuiet(*this, w);
    moveCount = w.count;
  }
}

// Captures then quiet moves, the same words as generateCaptures followed by generateQuietMoves.
// When the list cannot overflow, one pass pair looks up each slider's attacks once.
void Position::generateAllMoves(Move* list) {
  if (mayOverflow(*this, 0)) {
    generateCaptures(list);
    generateQuietMoves(list);
    return;
  }
  MoveWriter<false> w{list, 0};
  SliderAttackCache cache;
  cache.next = 0;
  if (sideToMove & 1) {
    captures<1, false, StoreSets>(*this, w, &cache);
    cache.next = 0;
    quietMoves<1, false, ReadSets>(*this, w, &cache);
  } else {
    captures<0, false, StoreSets>(*this, w, &cache);
    cache.next = 0;
    quietMoves<0, false, ReadSets>(*this, w, &cache);
  }
  moveCount = w.count;
}

void Position::generateQuietChecks(Move* list) {
  const uint32_t start = moveCount < (uint32_t)ListCapacity ? moveCount : ListCapacity;
  if (!mayOverflow(*this, start)) {
    MoveWriter<false> w{list, start};
    runQuietChecks(*this, w);
    moveCount = w.count;
  } else {
    MoveWriter<true> w{list, start};
    runQuietChecks(*this, w);
    moveCount = w.count;
  }
}
