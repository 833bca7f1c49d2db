// Check evasions: every legal move of a side to move that is in check. King moves to safe
// squares; against a single checker also captures of it and interpositions by men that are not
// pinned, the en-passant capture, and the promotions among these. Castling is never written.
// Order: king moves; knights, bishops, rooks, queens; en passant; pawn captures of the checker;
// single pushes; double pushes (no MovDobleP flag). White scans forward, Black in reverse.
#include "board/bits.h"
#include "board/movewriter.h"
#include "board/pieceattacks.h"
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
    uint32_t low = static_cast<uint32_t>(set);
    if (low) return highestSquare32(low);
    return highestSquare(set);
  } else {
    return lowestSquare(set);
  }
}

// Whether the en-passant capture from `from` leaves the own king on k unattacked by the enemy
// sliders: the exact test with the occupancy after the capture (the capturing pawn gone from
// `from` and standing on `to`, the captured pawn gone from `captured`).
inline bool epCaptureIsSafe(const Position& pos, int k, int from, int to, int captured,
                            Bitboard enemyStraight, Bitboard enemyDiagonal) {
  const Bitboard occupied =
      ((pos.occupiedWhite | pos.occupiedBlack) & ~setMask[from] & ~setMask[captured]) | setMask[to];
  const Bitboard rot90 = (pos.occupiedRotated90 & clearMaskRotated90[from] &
                          clearMaskRotated90[captured]) | setMaskRotated90[to];
  const Bitboard a1h8 =
      (pos.occupiedA1H8 & clearMaskA1H8[from] & clearMaskA1H8[captured]) | setMaskA1H8[to];
  const Bitboard a8h1 =
      (pos.occupiedA8H1 & clearMaskA8H1[from] & clearMaskA8H1[captured]) | setMaskA8H1[to];
  const Bitboard straight = rankLineAttacks(k, occupied) | fileLineAttacks(k, rot90);
  const Bitboard diagonal = diagA1H8LineAttacks(k, a1h8) | diagA8H1LineAttacks(k, a8h1);
  return !(straight & enemyStraight) && !(diagonal & enemyDiagonal);
}

// Whether the man on square s (of the side to move) is pinned to its king.
template <uint32_t Side>
inline bool pinnedToKing(const Position& pos, int s) {
  return Side ? pos.isPinnedToWhiteKing(s) : pos.isPinnedToBlackKing(s);
}

// Captures of the checker and interpositions on the block set by the side's men of one kind
// (named by its white code) that are not pinned.
template <uint32_t Side, bool Bounded, uint32_t WhiteCode>
inline void blockingMoves(const Position& pos, MoveWriter<Bounded>& w, Bitboard block) {
  constexpr uint32_t code = pieceCode(WhiteCode, Side);
  scanBySide<Side>(pos.pieceBitboards[code], [&](int from) {
    const Bitboard attacks = pieceAttacks<WhiteCode>(pos, from) & block;
    if (!attacks || pinnedToKing<Side>(pos, from)) return;
    const Move base = static_cast<Move>(from) | (code << 12);
    scanBySide<Side>(attacks, [&](int to) { w.add(base | (static_cast<Move>(to) << 6) | (pos.board[to] << 16)); });
  });
}

template <uint32_t Side, bool Bounded>
void evasions(const Position& pos, MoveWriter<Bounded>& w) {
  constexpr uint32_t kingIndex = Side ^ 1;  // kingSquare: [0] White, [1] Black
  const Bitboard own = Side ? pos.occupiedWhite : pos.occupiedBlack;
  const Bitboard enemy = Side ? pos.occupiedBlack : pos.occupiedWhite;
  const Bitboard occupied = own | enemy;
  const Bitboard empty = ~occupied;
  const int k = pos.kingSquare[kingIndex];

  Bitboard checkers = pos.attackersTo(k) & enemy;
  if (!checkers) return;  // not in check: no evasions
  const int first = firstChecker<Side>(checkers);
  checkers &= ~setMask[first];
  const bool doubleCheck = checkers != 0;
  constexpr uint32_t enemyPawn = pieceCode(WhitePawn, Side ^ 1);
  uint32_t line1 = pos.board[first] == enemyPawn ? 0 : direction[first][k];
  uint32_t line2 = 0;
  Bitboard shadowed = 0;  // king targets on the line of a third or later sliding checker
  if (doubleCheck) {
    const int second = firstChecker<Side>(checkers);
    line2 = pos.board[second] == enemyPawn ? 0 : direction[second][k];
    // Three or more checkers arise only from a set-up position; every sliding checker's line
    // rules out the king's step away along it.
    for (Bitboard more = checkers & ~setMask[second]; more;) {
      const int c = popLowest(more);
      const uint32_t line = pos.board[c] == enemyPawn ? 0 : direction[c][k];
      if (line == 0) continue;
      for (Bitboard steps = kingAttacks[k]; steps;) {
        const int to = popLowest(steps);
        if (direction[k][to] == line) shadowed |= setMask[to];
      }
    }
  }

  // King moves.
  const Move kingBase = static_cast<Move>(k) | (pieceCode(WhiteKing, Side) << 12);
  scanBySide<Side>(kingAttacks[k] & ~own & ~shadowed, [&](int to) {
    const uint32_t d = direction[k][to];
    if (d == line1 || d == line2) return;
    if (pos.isSquareAttacked(to, static_cast<uint8_t>(Side ^ 1))) return;
    w.add(kingBase | (static_cast<Move>(to) << 6) | (pos.board[to] << 16));
  });
  if (doubleCheck) return;

  const Bitboard block = between[first][k] | setMask[first];
  auto pinned = [&](int s) { return pinnedToKing<Side>(pos, s); };

  // Knights, bishops, rooks, queens.
  blockingMoves<Side, Bounded, WhiteKnight>(pos, w, block);
  blockingMoves<Side, Bounded, WhiteBishop>(pos, w, block);
  blockingMoves<Side, Bounded, WhiteRook>(pos, w, block);
  blockingMoves<Side, Bounded, WhiteQueen>(pos, w, block);

  constexpr uint32_t pawn = pieceCode(WhitePawn, Side);
  const Move pawnCode = pawn << 12;

  // En passant: the capture of the checking pawn that has just made its double step, or a
  // capture that lands on the en-passant square between a sliding checker and the king.
  const uint32_t ep = pos.epSquare;
  if (ep < 64) {
    const int captured = Side ? static_cast<int>(ep) + 8 : static_cast<int>(ep) - 8;
    if (first == captured || (block & setMask[ep])) {
      const Bitboard* pb = pos.pieceBitboards;
      constexpr uint32_t them = Side ^ 1;
      const Bitboard enemyStraight = pb[pieceCode(WhiteRook, them)] | pb[pieceCode(WhiteQueen, them)];
      const Bitboard enemyDiagonal = pb[pieceCode(WhiteBishop, them)] | pb[pieceCode(WhiteQueen, them)];
      const Move epPart = (static_cast<Move>(ep) << 6) | pawnCode | (enemyPawn << 16) | AlPasoFlag;
      const int file = ep & 7;
      const int left = Side ? static_cast<int>(ep) + 7 : static_cast<int>(ep) - 9;
      const int right = Side ? static_cast<int>(ep) + 9 : static_cast<int>(ep) - 7;
      if (file != 0 && pos.board[left] == pawn &&
          epCaptureIsSafe(pos, k, left, static_cast<int>(ep), captured, enemyStraight, enemyDiagonal)) {
        w.add(static_cast<Move>(left) | epPart);
      }
      if (file != 7 && pos.board[right] == pawn &&
          epCaptureIsSafe(pos, k, right, static_cast<int>(ep), captured, enemyStraight, enemyDiagonal)) {
        w.add(static_cast<Move>(right) | epPart);
      }
    }
  }

  const Bitboard lastRank = Side ? Rank8 : Rank1;
  // Pawn captures of the checker: the pawn on the right file first, then the left one.
  scanBySide<Side>(block & enemy, [&](int to) {
    const int file = to & 7;
    const int right = Side ? to + 9 : to - 7;
    const int left = Side ? to + 7 : to - 9;
    const Move part = (static_cast<Move>(to) << 6) | pawnCode | (pos.board[to] << 16);
    const bool promotes = (setMask[to] & lastRank) != 0;
    if (file != 7 && right >= 0 && right < 64 && pos.board[right] == pawn && !pinned(right)) {
      if (promotes) w.addPromotions(static_cast<Move>(right) | part, Side); else w.add(static_cast<Move>(right) | part);
    }
    if (file != 0 && left >= 0 && left < 64 && pos.board[left] == pawn && !pinned(left)) {
      if (promotes) w.addPromotions(static_cast<Move>(left) | part, Side); else w.add(static_cast<Move>(left) | part);
    }
  });

  // Single pushes onto the empty block squares.
  const Bitboard pawns = pos.pieceBitboards[pawn];
  const Bitboard pushTargets = (Side ? pawns >> 8 : pawns << 8) & empty & block;
  scanBySide<Side>(pushTargets, [&](int to) {
    const int from = Side ? to + 8 : to - 8;
    if (pinned(from)) return;
    const Move m = static_cast<Move>(from) | (static_cast<Move>(to) << 6) | pawnCode;
    if (setMask[to] & lastRank) w.addPromotions(m, Side); else w.add(m);
  });

  // Double pushes onto the empty block squares of the fourth (fifth) rank.
  const Bitboard doubleTargets =
      Side ? ((((pawns & 0x00FF000000000000ull) >> 8) & empty) >> 8) & empty & block & Rank4
           : ((((pawns & 0x000000000000FF00ull) << 8) & empty) << 8) & empty & block & Rank5;
  scanBySide<Side>(doubleTargets, [&](int to) {
    const int from = Side ? to + 16 : to - 16;
    if (pinned(from)) return;
    w.add(static_cast<Move>(from) | (static_cast<Move>(to) << 6) | pawnCode);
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
