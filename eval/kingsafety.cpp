// King shelter terms. Both kings are scored from their owner's view with the same rules; Black's
// rows read the other way (its pawns advance toward row 7).
#include "eval/kingsafety.h"

#include "board/position.h"
#include "eval/pawnhash.h"

namespace {

constexpr uint32_t WhiteCastledKingSide = 1;
constexpr uint32_t WhiteCastledQueenSide = 2;
constexpr uint32_t BlackCastledKingSide = 4;
constexpr uint32_t BlackCastledQueenSide = 8;

constexpr int32_t ShieldMissing = 12;

inline int fileDistance(int a, int b) { return a > b ? a - b : b - a; }

}  // namespace

int32_t whiteKingSafety(const Position& pos, const PawnHashEntry& entry, bool endgame) {
  const int king = pos.kingSquare[0];
  const int kr = king >> 3;
  const int i = (king & 7) + 1;

  int32_t c = 0;
  if (pos.castling & WhiteCastledKingSide) {
    c = 24;
  } else if (pos.castling & WhiteCastledQueenSide) {
    c = 20;
  } else if (king != pos.kingStartSquare[0]) {
    c = entry.whitePawnsOnFile[i] ? -7 : -15;
  }
  if (endgame) return c;

  // Shield: the king's file weighs 8, each neighbour file 7.
  const int places[3] = {i, i + 1, i - 1};
  const int32_t weights[3] = {8, 7, 7};
  for (int k = 0; k < 3; ++k) {
    const int place = places[k];
    const int rearmost = entry.whiteRearmostRow[place];
    if (rearmost < kr && entry.whitePawnsOnFile[place] != 0) {
      c += weights[k] * (rearmost - kr) + weights[k];
    } else {
      c -= ShieldMissing;
    }
  }

  // Storm against a king at least three files away.
  const int enemyKing = pos.kingSquare[1];
  if (fileDistance(king & 7, enemyKing & 7) >= 3) {
    const int j = (enemyKing & 7) + 1;
    const int32_t t = 18 - entry.whiteRearmostRow[j - 1] - entry.whiteRearmostRow[j] -
                      entry.whiteRearmostRow[j + 1];
    c += 3 * t;
    if (entry.whitePawnsOnFile[j] == 0) c += 8;
    if (entry.whitePawnsOnFile[j + 1] == 0) c += 6;
    if (entry.whitePawnsOnFile[j - 1] == 0) c += 6;
  }
  return c;
}

int32_t blackKingSafety(const Position& pos, const PawnHashEntry& entry, bool endgame) {
  const int king = pos.kingSquare[1];
  const int kr = king >> 3;
  const int i = (king & 7) + 1;

  int32_t c = 0;
  if (pos.castling & BlackCastledKingSide) {
    c = 24;
  } else if (pos.castling & BlackCastledQueenSide) {
    c = 20;
  } else if (king != pos.kingStartSquare[1]) {
    c = entry.blackPawnsOnFile[i] ? -7 : -15;
  }
  if (endgame) return c;

  const int places[3] = {i, i + 1, i - 1};
  const int32_t weights[3] = {8, 7, 7};
  for (int k = 0; k < 3; ++k) {
    const int place = places[k];
    const int rearmost = entry.blackRearmostRow[place];
    if (rearmost > kr && entry.blackPawnsOnFile[place] != 0) {
      c += weights[k] * (kr - rearmost) + weights[k];
    } else {
      c -= ShieldMissing;
    }
  }

  const int enemyKing = pos.kingSquare[0];
  if (fileDistance(king & 7, enemyKing & 7) >= 3) {
    const int j = (enemyKing & 7) + 1;
    const int32_t t = 18 - (7 - entry.blackRearmostRow[j - 1]) - (7 - entry.blackRearmostRow[j]) -
                      (7 - entry.blackRearmostRow[j + 1]);
    c += 3 * t;
    if (entry.blackPawnsOnFile[j] == 0) c += 8;
    if (entry.blackPawnsOnFile[j + 1] == 0) c += 6;
    if (entry.blackPawnsOnFile[j - 1] == 0) c += 6;
  }
  return c;
}
