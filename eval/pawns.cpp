// Pawn structure: weak, isolated, doubled and passed pawns over the pawn piece-square values.
#include "eval/pawns.h"

#include <cstring>

#include "board/bits.h"
#include "board/position.h"
#include "board/tables.h"
#include "eval/pawnhash.h"
#include "search/searcher.h"

// clang-format off
const int32_t pawnSquareTable[64] = {
   0,  0,  0,  0,  0,  0,  0,  0,
  12, 15, 18, 21, 21, 18, 15, 12,
   9, 12, 15, 18, 18, 15, 12,  9,
   6,  9, 14, 17, 17, 14,  9,  6,
   3,  6, 11, 15, 15, 11,  6,  3,
   0,  3,  8, 11, 11,  8,  3,  0,
   0,  0,  0,  0,  0,  0,  0,  0,
   0,  0,  0,  0,  0,  0,  0,  0,
};
// clang-format on

namespace {

// The terms of a pawn, in hundredths of a pawn, as the owner's loss or gain.
constexpr int32_t WeakPawnCost = 5;             // no own pawn level with it or behind it beside it
constexpr int32_t IsolatedPawnCost = 3;         // weak, with no own pawn on either neighbour file
constexpr int32_t WeakOnOpenFileCost = 4;       // weak, and no enemy pawn on its file
constexpr int32_t IsolatedOnOpenFileCost = 8;   // isolated, and no enemy pawn on its file
constexpr int32_t DoubledPawnCost = 2;          // per other own pawn on its file
constexpr int32_t PassedPawnTableFactor = 2;    // a passed pawn earns its table value this often more
constexpr int32_t PassedPawnBonus = 15;         // and this unless it is isolated

// Rows and files of the per-file arrays: place = file + 1, places 0 and 9 are the guards.
constexpr uint8_t NoWhitePawnRow = 1;  // a file without white pawns reads as a pawn on rank 7
constexpr uint8_t NoBlackPawnRow = 6;  // a file without black pawns reads as a pawn on rank 2

// The per-file facts of a board without pawns.
struct EmptyFacts {
  uint8_t blackPawnsOnFile[10] = {};
  uint8_t whitePawnsOnFile[10] = {};
  uint8_t whiteRearmostRow[10] = {NoWhitePawnRow, NoWhitePawnRow, NoWhitePawnRow, NoWhitePawnRow,
                                  NoWhitePawnRow, NoWhitePawnRow, NoWhitePawnRow, NoWhitePawnRow,
                                  NoWhitePawnRow, NoWhitePawnRow};
  uint8_t blackRearmostRow[10] = {NoBlackPawnRow, NoBlackPawnRow, NoBlackPawnRow, NoBlackPawnRow,
                                  NoBlackPawnRow, NoBlackPawnRow, NoBlackPawnRow, NoBlackPawnRow,
                                  NoBlackPawnRow, NoBlackPawnRow};
};
constexpr EmptyFacts emptyFacts{};

}  // namespace

void evaluatePawns(const Position& pos, PawnHashEntry& entry) {
  ++searchStats.pawnHashStores;

  std::memcpy(entry.blackPawnsOnFile, emptyFacts.blackPawnsOnFile, sizeof entry.blackPawnsOnFile);
  std::memcpy(entry.whitePawnsOnFile, emptyFacts.whitePawnsOnFile, sizeof entry.whitePawnsOnFile);
  std::memcpy(entry.whiteRearmostRow, emptyFacts.whiteRearmostRow, sizeof entry.whiteRearmostRow);
  std::memcpy(entry.blackRearmostRow, emptyFacts.blackRearmostRow, sizeof entry.blackRearmostRow);
  entry.whitePawnAttackSet = 0;
  entry.blackPawnAttackSet = 0;
  entry.pawnKey = pos.pawnKey;

  const Bitboard whitePawns = pos.pieceBitboards[WhitePawn];
  const Bitboard blackPawns = pos.pieceBitboards[BlackPawn];

  // First pass: file counts, rearmost rows and attack sets.
  for (Bitboard set = whitePawns; set;) {
    const int square = popLowest(set);
    const int i = fileOf(square) + 1;
    const uint8_t row = static_cast<uint8_t>(rowOf(square));
    ++entry.whitePawnsOnFile[i];
    entry.whitePawnAttackSet |= whitePawnAttacks[square];
    if (row > entry.whiteRearmostRow[i]) entry.whiteRearmostRow[i] = row;
  }
  for (Bitboard set = blackPawns; set;) {
    const int square = popLowest(set);
    const int i = fileOf(square) + 1;
    const uint8_t row = static_cast<uint8_t>(rowOf(square));
    ++entry.blackPawnsOnFile[i];
    entry.blackPawnAttackSet |= blackPawnAttacks[square];
    if (row < entry.blackRearmostRow[i]) entry.blackRearmostRow[i] = row;
  }

  // Second pass: the score, White's view.
  int32_t s = 0;
  for (Bitboard set = whitePawns; set;) {
    const int square = popLowest(set);
    const int i = fileOf(square) + 1;
    const int r = rowOf(square);
    const int32_t v = pawnSquareTable[square];
    s += v;
    bool isolated = false;
    const bool weak = entry.whiteRearmostRow[i + 1] < r && entry.whiteRearmostRow[i - 1] < r;
    if (weak) {
      s -= WeakPawnCost;
      if (entry.whitePawnsOnFile[i + 1] == 0 && entry.whitePawnsOnFile[i - 1] == 0) {
        isolated = true;
        s -= IsolatedPawnCost;
      }
    }
    if (entry.blackPawnsOnFile[i] == 0) {
      if (weak) s -= WeakOnOpenFileCost;
      if (isolated) s -= IsolatedOnOpenFileCost;
    }
    const int n = entry.whitePawnsOnFile[i];
    if (n > 1) s -= DoubledPawnCost * (n - 1);
    if (entry.blackPawnsOnFile[i] == 0 && r <= entry.blackRearmostRow[i - 1] &&
        r <= entry.blackRearmostRow[i + 1]) {
      s += PassedPawnTableFactor * v;
      if (!isolated) s += PassedPawnBonus;
    }
  }
  for (Bitboard set = blackPawns; set;) {
    const int square = popLowest(set);
    const int i = fileOf(square) + 1;
    const int r = rowOf(square);
    const int32_t v = pawnSquareTable[square ^ 56];
    s -= v;
    bool isolated = false;
    const bool weak = entry.blackRearmostRow[i + 1] > r && entry.blackRearmostRow[i - 1] > r;
    if (weak) {
      s += WeakPawnCost;
      if (entry.blackPawnsOnFile[i + 1] == 0 && entry.blackPawnsOnFile[i - 1] == 0) {
        isolated = true;
        s += IsolatedPawnCost;
      }
    }
    if (entry.whitePawnsOnFile[i] == 0) {
      if (weak) s += WeakOnOpenFileCost;
      if (isolated) s += IsolatedOnOpenFileCost;
    }
    const int n = entry.blackPawnsOnFile[i];
    if (n > 1) s += DoubledPawnCost * (n - 1);
    if (entry.whitePawnsOnFile[i] == 0 && r >= entry.whiteRearmostRow[i - 1] &&
        r >= entry.whiteRearmostRow[i + 1]) {
      s -= PassedPawnTableFactor * v;
      if (!isolated) s -= PassedPawnBonus;
    }
  }
  // At most 16 pawns, each worth well under 100 here: always inside the 16-bit field.
  entry.score = static_cast<int16_t>(s);
}
