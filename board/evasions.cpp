// Check evasions: every legal move of a side to move that is in check. King moves to safe
// squares; against a single checker also captures of it and interpositions by men that are not
// pinned, the en-passant capture, and the promotions among these. Castling is never written.
// Order: king moves; knights, bishops, rooks, queens; en passant; pawn captures of the checker;
// single pushes; double pushes (no MovDobleP flag). White scans forward, Black in reverse.
#include "board/bits.h"
#include "board/movewriter.h"
#include "board/position.h"
#include "board/rotated.h"
#include "board/scan.h"
#include "board/tables.h"

namespace {


// The first square of the set in the side's scan order (White reverse, Black forward: the
// order in which the checkers are taken).
template <uint32_t Side>
inline int firstChecker(Bitboard set) {
  if constexpr (Side) {
    uint32_t low = (uint32_t)set;
    if (low) return highestSquare32(low);
    return highestSquare(set);
  } else {
    return lowestSquare(set);
  }
}

// Whether the en-passant capture from `from` leaves the own king on k unattacked by the enemy
// sliders: the exact test with the occupancy after the capture (the capturing pawn gone from
// `from` and standing on `to`, the captured pawn gone from `captured`).
inline bool epCaptureIsSafe(const Position& p, int k, int from, int to, int captured,
                            Bitboard enemyStraight, Bitboard enemyDiagonal) {
  const Bitboard occupied =
      ((p.occupiedWhite | p.occupiedBlack) & ~setMask[from] & ~setMask[captured]) | setMask[to];
  const Bitboard rot90 = (p.occupiedRotated90 & clearMaskRotated90[from] &
                          clearMaskRotated90[captured]) | setMaskRotated90[to];
  const Bitboard a1h8 =
      (p.occupiedA1H8 & clearMaskA1H8[from] & clearMaskA1H8[captured]) | setMaskA1H8[to];
  const Bitboard a8h1 =
      (p.occupiedA8H1 & clearMaskA8H1[from] & clearMaskA8H1[captured]) | setMaskA8H1[to];
  const Bitboard straight = rankLineAttacks(k, occupied) | fileLineAttacks(k, rot90);
  const Bitboard diagonal = diagA1H8LineAttacks(k, a1h8) | diagA8H1LineAttacks(k, a8h1);
  return !(straight & enemyStraight) && !(diagonal & enemyDiagonal);
}

template <uint32_t Side, bool Bounded>
void evasions(const Position& p, MoveWriter<Bounded>& w) {
  constexpr uint32_t b = Side ^ 1;  // 0 for White codes, 1 for Black codes
  const Bitboard own = Side ? p.occupiedWhite : p.occupiedBlack;
  const Bitboard enemy = Side ? p.occupiedBlack : p.occupiedWhite;
  const Bitboard occupied = own | enemy;
  const Bitboard empty = ~occupied;
  const int k = p.kingSquare[b];

  Bitboard checkers = p.attackersTo(k) & enemy;
  if (!checkers) return;  // not in check: no evasions
  const int first = firstChecker<Side>(checkers);
  checkers &= ~setMask[first];
  const bool doubleCheck = checkers != 0;
  const uint32_t enemyPawn = WhitePawn + Side;
  uint32_t line1 = p.board[first] == enemyPawn ? 0 : direction[first][k];
  uint32_t line2 = 0;
  Bitboard shadowed = 0;  // king targets on the line of a third or later sliding checker
  if (doubleCheck) {
    const int second = firstChecker<Side>(checkers);
    line2 = p.board[second] == enemyPawn ? 0 : direction[second][k];
    // Three or more checkers arise only from a set-up position; every sliding checker's line
    // rules out the king's step away along it.
    for (Bitboard more = checkers & ~setMask[second]; more;) {
      const int c = popLowest(more);
      const uint32_t line = p.board[c] == enemyPawn ? 0 : direction[c][k];
      if (line == 0) continue;
      for (Bitboard steps = kingAttacks[k]; steps;) {
        const int to = popLowest(steps);
        if (direction[k][to] == line) shadowed |= setMask[to];
      }
    }
  }

  // King moves.
  const Move kingBase = (Move)k | ((WhiteKing + b) << 12);
  scanBySide<Side>(kingAttacks[k] & ~own & ~shadowed, [&](int to) {
    const uint32_t d = direction[k][to];
    if (d == line1 || d == line2) return;
    if (p.isSquareAttacked(to, (uint8_t)(Side ^ 1))) return;
    w.add(kingBase | ((Move)to << 6) | (p.board[to] << 16));
  });
  if (doubleCheck) return;

  const Bitboard block = between[first][k] | setMask[first];
  auto pinned = [&](int s) {
    return Side ? p.isPinnedToWhiteKing(s) : p.isPinnedToBlackKing(s);
  };

  // Knights, bishops, rooks, queens.
  auto pieces = [&](uint32_t code, int kind) {
    scanBySide<Side>(p.pieceBitboards[code], [&](int from) {
      Bitboard attacks;
      switch (kind) {
        case 0: attacks = knightAttacks[from]; break;
        case 1: attacks = p.bishopAttacksFrom(from); break;
        case 2: attacks = p.rookAttacksFrom(from); break;
        default: attacks = p.queenAttacksFrom(from); break;
      }
      attacks &= block;
      if (!attacks || pinned(from)) return;
      const Move base = (Move)from | (code << 12);
      scanBySide<Side>(attacks, [&](int to) {
        w.add(base | ((Move)to << 6) | (p.board[to] << 16));
      });
    });
  };
  pieces(WhiteKnight + b, 0);
  pieces(WhiteBishop + b, 1);
  pieces(WhiteRook + b, 2);
  pieces(WhiteQueen + b, 3);

  const uint32_t pawn = WhitePawn + b;
  const Move pawnCode = pawn << 12;

  // En passant: the capture of the checking pawn that has just made its double step, or a
  // capture that lands on the en-passant square between a sliding checker and the king.
  const uint32_t ep = p.epSquare;
  if (ep < 64) {
    const int captured = Side ? (int)ep + 8 : (int)ep - 8;
    if (first == captured || (block & setMask[ep])) {
      const Bitboard* pb = p.pieceBitboards;
      const Bitboard enemyStraight = pb[WhiteRook + Side] | pb[WhiteQueen + Side];
      const Bitboard enemyDiagonal = pb[WhiteBishop + Side] | pb[WhiteQueen + Side];
      const Move epPart = ((Move)ep << 6) | pawnCode | ((WhitePawn + Side) << 16) | AlPasoFlag;
      const int file = ep & 7;
      const int left = Side ? (int)ep + 7 : (int)ep - 9;
      const int right = Side ? (int)ep + 9 : (int)ep - 7;
      if (file != 0 && p.board[left] == pawn &&
          epCaptureIsSafe(p, k, left, (int)ep, captured, enemyStraight, enemyDiagonal)) {
        w.add((Move)left | epPart);
      }
      if (file != 7 && p.board[right] == pawn &&
          epCaptureIsSafe(p, k, right, (int)ep, captured, enemyStraight, enemyDiagonal)) {
        w.add((Move)right | epPart);
      }
    }
  }

  const Bitboard lastRank = Side ? Rank8 : Rank1;
  // Pawn captures of the checker: the pawn on the right file first, then the left one.
  scanBySide<Side>(block & enemy, [&](int to) {
    const int file = to & 7;
    const int right = Side ? to + 9 : to - 7;
    const int left = Side ? to + 7 : to - 9;
    const Move part = ((Move)to << 6) | pawnCode | (p.board[to] << 16);
    const bool promotes = (setMask[to] & lastRank) != 0;
    if (file != 7 && right >= 0 && right < 64 && p.board[right] == pawn && !pinned(right)) {
      if (promotes) w.addPromotions((Move)right | part, Side); else w.add((Move)right | part);
    }
    if (file != 0 && left >= 0 && left < 64 && p.board[left] == pawn && !pinned(left)) {
      if (promotes) w.addPromotions((Move)left | part, Side); else w.add((Move)left | part);
    }
  });

  // Single pushes onto the empty block squares.
  const Bitboard pawns = p.pieceBitboards[pawn];
  const Bitboard pushTargets = (Side ? pawns >> 8 : pawns << 8) & empty & block;
  scanBySide<Side>(pushTargets, [&](int to) {
    const int from = Side ? to + 8 : to - 8;
    if (pinned(from)) return;
    const Move m = (Move)from | ((Move)to << 6) | pawnCode;
    if (setMask[to] & lastRank) w.addPromotions(m, Side); else w.add(m);
  });

  // Double pushes onto the empty block squares of the fourth (fifth) rank.
  const Bitboard doubleTargets =
      Side ? ((((pawns & 0x00FF000000000000ull) >> 8) & empty) >> 8) & empty & block & Rank4
           : ((((pawns & 0x000000000000FF00ull) << 8) & empty) << 8) & empty & block & Rank5;
  scanBySide<Side>(doubleTargets, [&](int to) {
    const int from = Side ? to + 16 : to - 16;
    if (pinned(from)) return;
    w.add((Move)from | ((Move)to << 6) | pawnCode);
  });
}

}  // namespace

void Position::generateEvasions(Move* list) {
  // At most 8 king words and 8 words per other man (a pawn: capture and push of 4 promotions
  // each); only a board with more than 31 own men could pass 256.
  const Bitboard own = (sideToMove & 1) ? occupiedWhite : occupiedBlack;
  if (popCount(own) <= 31) {
    MoveWriter<false> w{list, 0};
    if (sideToMove & 1) evasions<1, false>(*this, w); else evasions<0, false>(*this, w);
    moveCount = w.count;
  } else {
    MoveWriter<true> w{list, 0};
    if (sideToMove & 1) evasions<1, true>(*this, w); else evasions<0, true>(*this, w);
    moveCount = w.count;
  }
}
