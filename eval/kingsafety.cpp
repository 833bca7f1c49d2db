// King shelter terms. Both kings are scored from their owner's view with the same rules; Black's
// rows read the other way (its pawns advance toward row 7).
#include "eval/kingsafety.h"

#include "board/position.h"
#include "board/types.h"
#include "eval/pawnhash.h"

namespace {

// The castling term: the king's castled side, or a king that has left its start square
// without castling, with or without an own pawn on its file.
constexpr int32_t CastledKingSideBonus = 24;
constexpr int32_t CastledQueenSideBonus = 20;
constexpr int32_t KingMovedCost = 7;
constexpr int32_t KingMovedOnOpenFileCost = 15;

// The shield: the rearmost own pawn in front of the king on its file and on each neighbour file,
// weighed by its distance; a file with no own pawn in front costs ShieldMissing.
constexpr int32_t KingFileShieldWeight = 8;
constexpr int32_t NeighbourFileShieldWeight = 7;
constexpr int32_t ShieldMissing = 12;

// The pawn storm against an enemy king at least StormFileDistance files away: StormFactor for
// each row by which the rearmost own pawns of the enemy king's file and its two neighbours stand
// ahead of their second rank (StormRowsBase is the sum of the three rows with all of them
// there), and a bonus for each of these files without own pawns.
constexpr int StormFileDistance = 3;
constexpr int32_t StormRowsBase = 18;
constexpr int32_t StormFactor = 3;
constexpr int32_t StormOpenKingFileBonus = 8;
constexpr int32_t StormOpenNeighbourFileBonus = 6;

inline int fileDistance(int a, int b) { return a > b ? a - b : b - a; }

}  // namespace

int32_t whiteKingSafety(const Position& pos, const PawnHashEntry& entry, bool endgame) {
  const int king = pos.kingSquare[0];
  const int kr = king >> 3;
  const int i = (king & 7) + 1;

  int32_t c = 0;
  if (pos.castling & CastledWhiteKing) {
    c = CastledKingSideBonus;
  } else if (pos.castling & CastledWhiteQueen) {
    c = CastledQueenSideBonus;
  } else if (king != pos.kingStartSquare[0]) {
    c = entry.whitePawnsOnFile[i] ? -KingMovedCost : -KingMovedOnOpenFileCost;
  }
  if (endgame) return c;

  // Shield: the king's file weighs 8, each neighbour file 7.
  const int places[3] = {i, i + 1, i - 1};
  const int32_t weights[3] = {KingFileShieldWeight, NeighbourFileShieldWeight, NeighbourFileShieldWeight};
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
  if (fileDistance(king & 7, enemyKing & 7) >= StormFileDistance) {
    const int j = (enemyKing & 7) + 1;
    const int32_t t = StormRowsBase - entry.whiteRearmostRow[j - 1] - entry.whiteRearmostRow[j] -
                      entry.whiteRearmostRow[j + 1];
    c += StormFactor * t;
    if (entry.whitePawnsOnFile[j] == 0) c += StormOpenKingFileBonus;
    if (entry.whitePawnsOnFile[j + 1] == 0) c += StormOpenNeighbourFileBonus;
    if (entry.whitePawnsOnFile[j - 1] == 0) c += StormOpenNeighbourFileBonus;
  }
  return c;
}

int32_t blackKingSafety(const Position& pos, const PawnHashEntry& entry, bool endgame) {
  const int king = pos.kingSquare[1];
  const int kr = king >> 3;
  const int i = (king & 7) + 1;

  int32_t c = 0;
  if (pos.castling & CastledBlackKing) {
    c = CastledKingSideBonus;
  } else if (pos.castling & CastledBlackQueen) {
    c = CastledQueenSideBonus;
  } else if (king != pos.kingStartSquare[1]) {
    c = entry.blackPawnsOnFile[i] ? -KingMovedCost : -KingMovedOnOpenFileCost;
  }
  if (endgame) return c;

  const int places[3] = {i, i + 1, i - 1};
  const int32_t weights[3] = {KingFileShieldWeight, NeighbourFileShieldWeight, NeighbourFileShieldWeight};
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
  if (fileDistance(king & 7, enemyKing & 7) >= StormFileDistance) {
    const int j = (enemyKing & 7) + 1;
    const int32_t t = StormRowsBase - (7 - entry.blackRearmostRow[j - 1]) - (7 - entry.blackRearmostRow[j]) -
                      (7 - entry.blackRearmostRow[j + 1]);
    c += StormFactor * t;
    if (entry.blackPawnsOnFile[j] == 0) c += StormOpenKingFileBonus;
    if (entry.blackPawnsOnFile[j + 1] == 0) c += StormOpenNeighbourFileBonus;
    if (entry.blackPawnsOnFile[j - 1] == 0) c += StormOpenNeighbourFileBonus;
  }
  return c;
}
