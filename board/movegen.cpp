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
#include "board/pieceattacks.h"
#include "board/position.h"
#include "board/rotated.h"
#include "board/scan.h"
#include "board/tables.h"

namespace {


// Upper bound on the words the side's men could give in one full generation (captures and
// quiet moves together), from the men alone.
inline uint32_t wordBound(const Position& pos, uint32_t side) {
  const Bitboard* pb = pos.pieceBitboards;
  const Bitboard seventh = side ? Rank7 : Rank2;
  const uint32_t pawns = popCount(pb[pieceCode(WhitePawn, side)]);
  const uint32_t promoting = popCount(pb[pieceCode(WhitePawn, side)] & seventh);
  return 8 * popCount(pb[pieceCode(WhiteKnight, side)]) + 13 * popCount(pb[pieceCode(WhiteBishop, side)]) +
         14 * popCount(pb[pieceCode(WhiteRook, side)]) + 27 * popCount(pb[pieceCode(WhiteQueen, side)]) +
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

// Moves of the side's men of one kind (named by its white code) onto the target set (enemy men
// for captures, with Captura from the board; empty squares for quiet moves).
template <uint32_t Side, bool Bounded, uint32_t WhiteCode, bool Captures, int Use = NoCache>
inline void pieceMoves(const Position& pos, MoveWriter<Bounded>& w, Bitboard targets,
                       SliderAttackCache* cache = nullptr) {
  constexpr uint32_t code = pieceCode(WhiteCode, Side);
  scanBySide<Side>(pos.pieceBitboards[code], [&](int from) {
    Bitboard attacks;
    if constexpr (WhiteCode == WhiteKnight) {
      attacks = knightAttacks[from];
    } else if constexpr (Use == ReadSets) {
      attacks = cache->sets[cache->next++];
    } else {
      attacks = pieceAttacks<WhiteCode>(pos, from);
      if constexpr (Use == StoreSets) cache->sets[cache->next++] = attacks;
    }
    const Move base = static_cast<Move>(from) | (code << 12);
    scanBySide<Side>(attacks & targets, [&](int to) {
      if constexpr (Captures) {
        w.add(base | (static_cast<Move>(to) << 6) | (pos.board[to] << 16));
      } else {
        w.add(base | (static_cast<Move>(to) << 6));
      }
    });
  });
}

template <uint32_t Side, bool Bounded, int Use = NoCache>
void captures(const Position& pos, MoveWriter<Bounded>& w, SliderAttackCache* cache = nullptr) {
  constexpr uint32_t kingIndex = Side ^ 1;  // kingSquare: [0] White, [1] Black
  const Bitboard enemy = Side ? pos.occupiedBlack : pos.occupiedWhite;
  const Bitboard empty = ~(pos.occupiedWhite | pos.occupiedBlack);

  pieceMoves<Side, Bounded, WhiteKnight, true, Use>(pos, w, enemy, cache);
  pieceMoves<Side, Bounded, WhiteRook, true, Use>(pos, w, enemy, cache);
  pieceMoves<Side, Bounded, WhiteBishop, true, Use>(pos, w, enemy, cache);
  pieceMoves<Side, Bounded, WhiteQueen, true, Use>(pos, w, enemy, cache);

  const int king = pos.kingSquare[kingIndex];
  const Move kingBase = static_cast<Move>(king) | (pieceCode(WhiteKing, Side) << 12);
  scanForward(kingAttacks[king] & enemy, [&](int to) {
    w.add(kingBase | (static_cast<Move>(to) << 6) | (pos.board[to] << 16));
  });

  constexpr uint32_t pawn = pieceCode(WhitePawn, Side);
  const Bitboard pawns = pos.pieceBitboards[pawn];
  const Move pawnCode = pawn << 12;

  // Promotions without capture.
  const Bitboard pushTargets = Side ? (pawns >> 8) & empty & Rank8 : (pawns << 8) & empty & Rank1;
  scanForward(pushTargets, [&](int to) {
    const int from = Side ? to + 8 : to - 8;
    w.addPromotions(static_cast<Move>(from) | (static_cast<Move>(to) << 6) | pawnCode, Side);
  });

  // Pawn captures: for each target, the pawn on its left file first, then the one on its right.
  Bitboard targets;
  if constexpr (Side) {
    targets = ((pawns & ~FileA) >> 9) | ((pawns & ~FileH) >> 7);
  } else {
    targets = ((pawns & ~FileA) << 7) | ((pawns & ~FileH) << 9);
  }
  Bitboard epBit = 0;
  if (pos.epSquare < 64) epBit = targets & setMask[pos.epSquare];
  targets = (targets & enemy) | epBit;
  if (!targets) return;
  const Bitboard lastRank = Side ? Rank8 : Rank1;
  auto onTarget = [&](int to) {
    const int file = to & 7;
    const int left = Side ? to + 7 : to - 9;
    const int right = Side ? to + 9 : to - 7;
    const Move toPart = (static_cast<Move>(to) << 6) | pawnCode;
    if (setMask[to] & lastRank) {
      const Move capturePart = toPart | (pos.board[to] << 16);
      if (file != 0 && pos.board[left] == pawn) w.addPromotions(static_cast<Move>(left) | capturePart, Side);
      if (file != 7 && pos.board[right] == pawn) w.addPromotions(static_cast<Move>(right) | capturePart, Side);
    } else if (static_cast<uint32_t>(to) == pos.epSquare) {
      const Move epPart = toPart | (pieceCode(WhitePawn, Side ^ 1) << 16) | AlPasoFlag;
      if (file != 0 && pos.board[left] == pawn) w.add(static_cast<Move>(left) | epPart);
      if (file != 7 && pos.board[right] == pawn) w.add(static_cast<Move>(right) | epPart);
    } else {
      const Move capturePart = toPart | (pos.board[to] << 16);
      if (file != 0 && pos.board[left] == pawn) w.add(static_cast<Move>(left) | capturePart);
      if (file != 7 && pos.board[right] == pawn) w.add(static_cast<Move>(right) | capturePart);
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
inline bool squaresSafe(const Position& pos, Bitboard squares, uint8_t enemyIsWhite) {
  while (squares) {
    const int s = popLowest(squares);
    if (pos.isSquareAttacked(s, enemyIsWhite)) return false;
  }
  return true;
}

template <uint32_t Side, bool Bounded, int Use = NoCache>
void quietMoves(const Position& pos, MoveWriter<Bounded>& w, SliderAttackCache* cache = nullptr) {
  constexpr uint32_t kingIndex = Side ^ 1;  // kingSquare and kingStartSquare: [0] White, [1] Black
  const Bitboard occupied = pos.occupiedWhite | pos.occupiedBlack;
  const Bitboard empty = ~occupied;
  constexpr uint8_t enemyIsWhite = Side ^ 1;

  // Castling: king side, then queen side. The king goes to g1 or c1 (g8, c8) from its start
  // square in either variant; the word carries the target and the king's code, the caller's
  // start square is added.
  const uint32_t rights = pos.castling;
  constexpr uint32_t kingRight = Side ? CastleWhiteKing : CastleBlackKing;
  constexpr uint32_t queenRight = Side ? CastleWhiteQueen : CastleBlackQueen;
  constexpr int kingWing = Side ? 0 : 2;
  constexpr int queenWing = Side ? 1 : 3;
  constexpr Move kingSideCastle = makeMoveWord(0, Side ? G1 : G8, pieceCode(WhiteKing, Side)) | EnroqueCorto;
  constexpr Move queenSideCastle = makeMoveWord(0, Side ? C1 : C8, pieceCode(WhiteKing, Side)) | EnroqueLargo;
  if (rights & (kingRight | queenRight)) {
    const Move from = static_cast<Move>(pos.kingStartSquare[kingIndex]);
    if ((rights & kingRight) && !(castlingEmpty[kingWing] & occupied) &&
        squaresSafe(pos, castlingSafe[kingWing], enemyIsWhite)) {
      w.add(from | kingSideCastle);
    }
    if ((rights & queenRight) && !(castlingEmpty[queenWing] & occupied) &&
        squaresSafe(pos, castlingSafe[queenWing], enemyIsWhite)) {
      w.add(from | queenSideCastle);
    }
  }

  pieceMoves<Side, Bounded, WhiteKnight, false, Use>(pos, w, empty, cache);
  pieceMoves<Side, Bounded, WhiteRook, false, Use>(pos, w, empty, cache);
  pieceMoves<Side, Bounded, WhiteBishop, false, Use>(pos, w, empty, cache);
  pieceMoves<Side, Bounded, WhiteQueen, false, Use>(pos, w, empty, cache);

  const int king = pos.kingSquare[kingIndex];
  const Move kingBase = static_cast<Move>(king) | (pieceCode(WhiteKing, Side) << 12);
  scanForward(kingAttacks[king] & empty, [&](int to) { w.add(kingBase | (static_cast<Move>(to) << 6)); });

  constexpr uint32_t pawn = pieceCode(WhitePawn, Side);
  const Bitboard pawns = pos.pieceBitboards[pawn];
  const Move pawnCode = pawn << 12;
  if constexpr (Side) {
    const Bitboard single = ((pawns & ~Rank7) >> 8) & empty;
    scanForward(single, [&](int to) { w.add(static_cast<Move>(to + 8) | (static_cast<Move>(to) << 6) | pawnCode); });
    const Bitboard dbl = ((((pawns & Rank2) >> 8) & empty) >> 8) & empty;
    scanForward(dbl, [&](int to) {
      w.add(static_cast<Move>(to + 16) | (static_cast<Move>(to) << 6) | pawnCode | MovDoblePFlag);
    });
  } else {
    const Bitboard single = ((pawns & ~Rank2) << 8) & empty;
    scanForward(single, [&](int to) { w.add(static_cast<Move>(to - 8) | (static_cast<Move>(to) << 6) | pawnCode); });
    const Bitboard dbl = ((((pawns & Rank7) << 8) & empty) << 8) & empty;
    scanForward(dbl, [&](int to) {
      w.add(static_cast<Move>(to - 16) | (static_cast<Move>(to) << 6) | pawnCode | MovDoblePFlag);
    });
  }
}

// Quiet moves of the side's men of one kind after which the man attacks the enemy king from its
// target (occupancy unchanged).
template <uint32_t Side, bool Bounded, uint32_t WhiteCode>
inline void quietChecksOf(const Position& pos, MoveWriter<Bounded>& w) {
  const Bitboard empty = ~(pos.occupiedWhite | pos.occupiedBlack);
  const Bitboard enemyKing = setMask[pos.kingSquare[Side]];  // kingSquare: [0] White, [1] Black
  constexpr uint32_t code = pieceCode(WhiteCode, Side);
  scanBySide<Side>(pos.pieceBitboards[code], [&](int from) {
    const Move base = static_cast<Move>(from) | (code << 12);
    scanBySide<Side>(pieceAttacks<WhiteCode>(pos, from) & empty, [&](int to) {
      if (pieceAttacks<WhiteCode>(pos, to) & enemyKing) w.add(base | (static_cast<Move>(to) << 6));
    });
  });
}

// Quiet moves of queens, rooks, bishops and knights after which the man attacks the enemy king
// from its target (occupancy unchanged).
template <uint32_t Side, bool Bounded>
void quietChecks(const Position& pos, MoveWriter<Bounded>& w) {
  quietChecksOf<Side, Bounded, WhiteQueen>(pos, w);
  quietChecksOf<Side, Bounded, WhiteRook>(pos, w);
  quietChecksOf<Side, Bounded, WhiteBishop>(pos, w);
  quietChecksOf<Side, Bounded, WhiteKnight>(pos, w);
}

template <bool Bounded>
inline void runCaptures(const Position& pos, MoveWriter<Bounded>& w) {
  if (pos.sideToMove & 1) captures<1, Bounded>(pos, w); else captures<0, Bounded>(pos, w);
}
template <bool Bounded>
inline void runQuiet(const Position& pos, MoveWriter<Bounded>& w) {
  if (pos.sideToMove & 1) quietMoves<1, Bounded>(pos, w); else quietMoves<0, Bounded>(pos, w);
}
template <bool Bounded>
inline void runQuietChecks(const Position& pos, MoveWriter<Bounded>& w) {
  if (pos.sideToMove & 1) quietChecks<1, Bounded>(pos, w); else quietChecks<0, Bounded>(pos, w);
}

// Whether the words of one generation appended at start could pass the end of the list. With
// at most two queens and at most 15 men besides the king, one generation gives at most
// 2 x 27 + 13 x 14 + 8 + 2 = 246 words, so a list holding at most 10 words cannot overflow;
// only otherwise the bound by kinds is counted.
inline bool mayOverflow(const Position& pos, uint32_t start) {
  const uint32_t side = pos.sideToMove & 1;
  const Bitboard* pb = pos.pieceBitboards;
  const Bitboard queens = pb[pieceCode(WhiteQueen, side)];
  const Bitboard beyondTwo = queens & (queens - 1) & ((queens & (queens - 1)) - 1);
  // The men the generators iterate, the king aside.
  const Bitboard men = pb[pieceCode(WhitePawn, side)] | pb[pieceCode(WhiteKnight, side)] |
                       pb[pieceCode(WhiteBishop, side)] | pb[pieceCode(WhiteRook, side)] | queens;
  if (start <= 10 && beyondTwo == 0 && popCount(men) <= 15) return false;
  return start + wordBound(pos, side) > static_cast<uint32_t>(ListCapacity);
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
  const uint32_t start = moveCount < static_cast<uint32_t>(ListCapacity) ? moveCount : ListCapacity;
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
  const uint32_t start = moveCount < static_cast<uint32_t>(ListCapacity) ? moveCount : ListCapacity;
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
