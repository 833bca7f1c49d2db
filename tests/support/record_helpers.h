#pragma once
// Helpers of the make, unmake and key tests: a heap copy of a record, record comparisons and
// the consistency check, and a plain pseudo-legal move source that needs no engine generator.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/consistency.h"
#include "board/position.h"
#include "board/rotated.h"
#include "board/tables.h"
#include "engine/settings.h"
#include "eval/piecevalues.h"
#include "tests/support/chess_text.h"
#include "tests/support/position_setup.h"

// A heap copy of a position, so tests do not put ~300 KB records on the stack.
struct PositionBuffer {
  Position* p;
  PositionBuffer() : p(static_cast<Position*>(std::calloc(1, sizeof(Position)))) {}
  explicit PositionBuffer(const Position& from) : PositionBuffer() {
    std::memcpy((void*)p, &from, sizeof(Position));
  }
  ~PositionBuffer() { std::free(p); }
  PositionBuffer(const PositionBuffer&) = delete;
  PositionBuffer& operator=(const PositionBuffer&) = delete;
  Position* operator->() { return p; }
  Position& operator*() { return *p; }
};

// The incremental state equals the state derived from the mailbox, and the keys their
// from-scratch values (the engine's own check, board/consistency.h).
inline ::testing::AssertionResult isConsistent(const Position& pos) {
  const std::string what = positionInconsistency(pos);
  if (what.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "differs: " << what;
}

// Two whole records are the same, apart from the undo records at and above ply, which later
// makes overwrite, and those below the oldest one the ring keeps (the records older than the
// last KeptUndoRecords plies, or below the set-up or a take-back's floor).
inline ::testing::AssertionResult sameRecord(const Position& a, const Position& b) {
  const unsigned char* x = reinterpret_cast<const unsigned char*>(&a);
  const unsigned char* y = reinterpret_cast<const unsigned char*>(&b);
  const size_t undoStart = offsetof(Position, undoStack), undoEnd = offsetof(Position, killer1);
  if (std::memcmp(x, y, undoStart) != 0 ||
      std::memcmp(x + undoEnd, y + undoEnd, sizeof(Position) - undoEnd) != 0) {
    size_t i = 0;
    while (x[i] == y[i]) ++i;
    return ::testing::AssertionFailure() << "records differ first at byte offset " << i;
  }
  if (a.ply != b.ply) return ::testing::AssertionFailure() << "ply differs";
  for (int i = a.ply - 1; i >= a.oldestKeptPly(); --i) {
    if (std::memcmp(&a.undoRecord(i), &b.undoRecord(i), sizeof(UndoRecord)) != 0)
      return ::testing::AssertionFailure() << "undo record of ply " << i << " differs";
  }
  return ::testing::AssertionSuccess();
}

// The parts of a record that make and unmake touch, plus the top undo record; cheap to take.
struct Snapshot {
  unsigned char head[offsetof(Position, history)];
  uint64_t keys[2];
  unsigned char tail[offsetof(Position, undoStack) - offsetof(Position, pieceBitboards)];
  UndoRecord top;
  explicit Snapshot(const Position& p) {
    std::memcpy(head, &p, sizeof(head));
    keys[0] = p.hashKey;
    keys[1] = p.pawnKey;
    std::memcpy(tail,
                reinterpret_cast<const unsigned char*>(&p) + offsetof(Position, pieceBitboards),
                sizeof(tail));
    std::memset(&top, 0, sizeof(top));
    if (p.ply > 0) top = p.undoRecord(p.ply - 1);
  }
  bool operator==(const Snapshot& o) const {
    return std::memcmp(head, o.head, sizeof(head)) == 0 && keys[0] == o.keys[0] &&
           keys[1] == o.keys[1] && std::memcmp(tail, o.tail, sizeof(tail)) == 0 &&
           std::memcmp(&top, &o.top, sizeof(top)) == 0;
  }
};

// ---- a plain pseudo-legal move source (no attack tests; never captures a king) ----
inline bool ownsSquare(const Position& pos, int s) {
  // The low bit of a piece code is its colour, 1 for White. Empty squares are 0 and would pass for
  // Black, hence the first test.
  return pos.board[s] != 0 && (pos.board[s] & 1) == pos.sideToMove;
}
inline bool enemySquare(const Position& pos, int s) {
  return pos.board[s] != 0 && (pos.board[s] & 1) != pos.sideToMove;
}
inline bool isKing(uint32_t c) { return c == WhiteKing || c == BlackKing; }

inline int plainMoves(const Position& pos, Move* out) {
  int n = 0;
  const uint32_t us = pos.sideToMove;
  auto add = [&](int from, int to, uint32_t extra = 0) {
    const uint32_t victim = pos.board[to];
    if (isKing(victim)) return;
    out[n++] = makeMoveWord(from, to, pos.board[from], victim) | extra;
  };
  static const int knightJumps[8][2] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2},
                                        {1, -2},  {1, 2},  {2, -1},  {2, 1}};
  static const int kingSteps[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1},
                                      {0, 1},   {1, -1}, {1, 0},  {1, 1}};
  for (int from = 0; from < 64; ++from) {
    if (!ownsSquare(pos, from)) continue;
    const uint32_t p = pos.board[from];
    const int row = from >> 3, file = from & 7;
    auto walk = [&](int dr, int df) {
      int r = row + dr, f = file + df;
      while (r >= 0 && r < 8 && f >= 0 && f < 8) {
        const int t = 8 * r + f;
        if (ownsSquare(pos, t)) break;
        add(from, t);
        if (pos.board[t]) break;
        r += dr;
        f += df;
      }
    };
    switch (p) {
      case WhitePawn:
      case BlackPawn: {
        const int dir = p == WhitePawn ? -1 : 1;
        const int r1 = row + dir;
        if (r1 < 0 || r1 > 7) break;
        const bool promoting = r1 == 0 || r1 == 7;
        auto addPawn = [&](int to, uint32_t extra) {
          if (isKing(pos.board[to])) return;
          if (promoting) {
            const uint32_t c = p & 1;  // 1 White
            const uint32_t promos[4] = {c ? 9u : 10u, c ? 7u : 8u, c ? 11u : 12u, c ? 3u : 4u};
            for (uint32_t q : promos) out[n++] = makeMoveWord(from, to, p, pos.board[to], q);
          } else {
            out[n++] = makeMoveWord(from, to, p, pos.board[to]) | extra;
          }
        };
        const int one = 8 * r1 + file;
        if (!pos.board[one]) {
          addPawn(one, 0);
          const int startRow = p == WhitePawn ? 6 : 1;
          const int two = one + 8 * dir;
          if (row == startRow && !pos.board[two]) addPawn(two, MovDoblePFlag);
        }
        for (int df : {-1, 1}) {
          const int f = file + df;
          if (f < 0 || f > 7) continue;
          const int t = 8 * r1 + f;
          if (enemySquare(pos, t))
            addPawn(t, 0);
          else if ((uint32_t)t == pos.epSquare)
            out[n++] =
                makeMoveWord(from, t, p, p == WhitePawn ? BlackPawn : WhitePawn) | AlPasoFlag;
        }
        break;
      }
      case WhiteKnight:
      case BlackKnight:
        for (auto& j : knightJumps) {
          const int r = row + j[0], f = file + j[1];
          if (r < 0 || r > 7 || f < 0 || f > 7) continue;
          if (!ownsSquare(pos, 8 * r + f)) add(from, 8 * r + f);
        }
        break;
      case WhiteKing:
      case BlackKing: {
        for (auto& j : kingSteps) {
          const int r = row + j[0], f = file + j[1];
          if (r < 0 || r > 7 || f < 0 || f > 7) continue;
          if (!ownsSquare(pos, 8 * r + f)) add(from, 8 * r + f);
        }
        const int wingBase = us ? 0 : 2;
        const uint32_t rights[2] = {us ? CastleWhiteKing : CastleBlackKing,
                                    us ? CastleWhiteQueen : CastleBlackQueen};
        const int kingTo[2] = {us ? 62 : 6, us ? 58 : 2};
        const Bitboard occ = pos.occupiedWhite | pos.occupiedBlack;
        for (int side = 0; side < 2; ++side) {
          if (!(pos.castling & rights[side])) continue;
          if (castlingEmpty[wingBase + side] & occ) continue;
          if (from != pos.kingStartSquare[us ? 0 : 1]) continue;
          out[n++] = (uint32_t)from | ((uint32_t)kingTo[side] << 6) | (p << 12) |
                     (side == 0 ? EnroqueCorto : EnroqueLargo);
        }
        break;
      }
      case WhiteRook:
      case BlackRook:
        walk(-1, 0);
        walk(1, 0);
        walk(0, -1);
        walk(0, 1);
        break;
      case WhiteBishop:
      case BlackBishop:
        walk(-1, -1);
        walk(-1, 1);
        walk(1, -1);
        walk(1, 1);
        break;
      default:  // queens
        walk(-1, 0);
        walk(1, 0);
        walk(0, -1);
        walk(0, 1);
        walk(-1, -1);
        walk(-1, 1);
        walk(1, -1);
        walk(1, 1);
        break;
    }
  }
  return n;
}

// Finds the plain move from -> to (first promotion choice given by promo when not 0).
inline Move findMove(const Position& pos, int from, int to, uint32_t promo = 0) {
  Move list[256];
  // King steps are listed before castling, so when both join the same squares, such as f1 to g1,
  // the step is found.
  const int n = plainMoves(pos, list);
  for (int i = 0; i < n; ++i)
    if ((int)Origen(list[i]) == from && (int)Destino(list[i]) == to &&
        (promo == 0 || Promocion(list[i]) == promo))
      return list[i];
  // Zero means that no listed move fits; test for it before making the move.
  return 0;
}
