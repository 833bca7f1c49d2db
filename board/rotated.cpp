// Rotated occupancy layouts and the slider attack and mobility tables.
#include "board/rotated.h"

#include "board/bits.h"
#include "board/tables.h"

// ---- compiled-in layouts ----
// clang-format off
const uint32_t rotated90Squares[64] = {
    56, 48, 40, 32, 24, 16,  8,  0,
    57, 49, 41, 33, 25, 17,  9,  1,
    58, 50, 42, 34, 26, 18, 10,  2,
    59, 51, 43, 35, 27, 19, 11,  3,
    60, 52, 44, 36, 28, 20, 12,  4,
    61, 53, 45, 37, 29, 21, 13,  5,
    62, 54, 46, 38, 30, 22, 14,  6,
    63, 55, 47, 39, 31, 23, 15,  7,
};
// The inverse of rotated90Squares: bit = 8 * file + 7 - row, so a file fills one byte with its
// first rank in the lowest bit.
const uint32_t rotated90Bit[64] = {
     7, 15, 23, 31, 39, 47, 55, 63,
     6, 14, 22, 30, 38, 46, 54, 62,
     5, 13, 21, 29, 37, 45, 53, 61,
     4, 12, 20, 28, 36, 44, 52, 60,
     3, 11, 19, 27, 35, 43, 51, 59,
     2, 10, 18, 26, 34, 42, 50, 58,
     1,  9, 17, 25, 33, 41, 49, 57,
     0,  8, 16, 24, 32, 40, 48, 56,
};
// Squares by bit, one diagonal after another, each running up the board to the right in steps of
// -7: bits 3 to 5 hold squares 16, 9, 2.
const uint32_t diagA1H8Squares[64] = {
     0,  8,  1, 16,  9,  2, 24, 17,
    10,  3, 32, 25, 18, 11,  4, 40,
    33, 26, 19, 12,  5, 48, 41, 34,
    27, 20, 13,  6, 56, 49, 42, 35,
    28, 21, 14,  7, 57, 50, 43, 36,
    29, 22, 15, 58, 51, 44, 37, 30,
    23, 59, 52, 45, 38, 31, 60, 53,
    46, 39, 61, 54, 47, 62, 55, 63,
};
// The same for the other direction, each diagonal running down to the right in steps of 9: bits 3
// to 5 hold 5, 14, 23.
const uint32_t diagA8H1Squares[64] = {
     7,  6, 15,  5, 14, 23,  4, 13,
    22, 31,  3, 12, 21, 30, 39,  2,
    11, 20, 29, 38, 47,  1, 10, 19,
    28, 37, 46, 55,  0,  9, 18, 27,
    36, 45, 54, 63,  8, 17, 26, 35,
    44, 53, 62, 16, 25, 34, 43, 52,
    61, 24, 33, 42, 51, 60, 32, 41,
    50, 59, 40, 49, 58, 48, 57, 56,
};
// Lowest bit of the square's diagonal in the layout above: squares 16, 9 and 2 all give 3. It must
// agree with the order of diagA1H8Squares.
const uint32_t diagA1H8Shift[64] = {
     0,  1,  3,  6, 10, 15, 21, 28,
     1,  3,  6, 10, 15, 21, 28, 36,
     3,  6, 10, 15, 21, 28, 36, 43,
     6, 10, 15, 21, 28, 36, 43, 49,
    10, 15, 21, 28, 36, 43, 49, 54,
    15, 21, 28, 36, 43, 49, 54, 58,
    21, 28, 36, 43, 49, 54, 58, 61,
    28, 36, 43, 49, 54, 58, 61, 63,
};
const uint32_t diagA8H1Shift[64] = {
    28, 21, 15, 10,  6,  3,  1,  0,
    36, 28, 21, 15, 10,  6,  3,  1,
    43, 36, 28, 21, 15, 10,  6,  3,
    49, 43, 36, 28, 21, 15, 10,  6,
    54, 49, 43, 36, 28, 21, 15, 10,
    58, 54, 49, 43, 36, 28, 21, 15,
    61, 58, 54, 49, 43, 36, 28, 21,
    63, 61, 58, 54, 49, 43, 36, 28,
};
// Number of squares on the diagonal, which is also the number of occupancy bits that belong to it
// after the shift.
const uint32_t diagA1H8Length[64] = {
     1,  2,  3,  4,  5,  6,  7,  8,
     2,  3,  4,  5,  6,  7,  8,  7,
     3,  4,  5,  6,  7,  8,  7,  6,
     4,  5,  6,  7,  8,  7,  6,  5,
     5,  6,  7,  8,  7,  6,  5,  4,
     6,  7,  8,  7,  6,  5,  4,  3,
     7,  8,  7,  6,  5,  4,  3,  2,
     8,  7,  6,  5,  4,  3,  2,  1,
};
const uint32_t diagA8H1Length[64] = {
     8,  7,  6,  5,  4,  3,  2,  1,
     7,  8,  7,  6,  5,  4,  3,  2,
     6,  7,  8,  7,  6,  5,  4,  3,
     5,  6,  7,  8,  7,  6,  5,  4,
     4,  5,  6,  7,  8,  7,  6,  5,
     3,  4,  5,  6,  7,  8,  7,  6,
     2,  3,  4,  5,  6,  7,  8,  7,
     1,  2,  3,  4,  5,  6,  7,  8,
};
// Weights for diagonal mobility: the four centre squares count 3, the ring around them 2, the
// others 1.
const uint32_t squareWeights[64] = {
     1,  1,  1,  1,  1,  1,  1,  1,
     1,  1,  1,  1,  1,  1,  1,  1,
     1,  1,  2,  2,  2,  2,  1,  1,
     1,  1,  2,  3,  3,  2,  1,  1,
     1,  1,  2,  3,  3,  2,  1,  1,
     1,  1,  2,  2,  2,  2,  1,  1,
     1,  1,  1,  1,  1,  1,  1,  1,
     1,  1,  1,  1,  1,  1,  1,  1,
};
// clang-format on

// ---- built tables ----
uint32_t diagA1H8LengthMask[64];
// Ones over the length of the diagonal, 1 for a corner of one square up to 255 for eight.
uint32_t diagA8H1LengthMask[64];
uint32_t diagA1H8Bit[64];
uint32_t diagA8H1Bit[64];
// The set and clear masks hold one square's bit in each rotated layout, indexed by the ordinary
// square number.
Bitboard setMaskRotated90[64];
Bitboard clearMaskRotated90[64];
Bitboard setMaskA1H8[64];
Bitboard clearMaskA1H8[64];
Bitboard setMaskA8H1[64];
Bitboard clearMaskA8H1[64];

// The second index is the six inner occupancy bits of the line; the end squares are left out
// because nothing lies behind them to be blocked. The stored sets use ordinary square numbers.
Bitboard rankAttacks[64][64];
Bitboard fileAttacks[64][64];
// Plain counts of attacked squares, the first blocker included. They share the six-bit index of
// the attack tables, so initRankFileAttacks fills indexes 0 to 63.
uint8_t rankMobility[64][256];
uint8_t fileMobility[64][256];
// Indexed by the whole occupancy of the diagonal, end squares included, so a diagonal of n squares
// fills the first 2^n entries.
Bitboard diagA1H8Attacks[64][256];
Bitboard diagA8H1Attacks[64][256];
// Unlike the rank and file counts, these are sums of squareWeights over the empty squares reached;
// a blocker adds nothing.
uint8_t diagA1H8Mobility[64][256];
uint8_t diagA8H1Mobility[64][256];
Bitboard rookEmptyAttacks[64];
Bitboard bishopEmptyAttacks[64];
Bitboard queenEmptyAttacks[64];

namespace {
Bitboard rotateBy(const uint32_t* squareOfBit, Bitboard set) {
  Bitboard result = 0;
  for (int i = 0; i < 64; ++i)
    if (set & (1ull << squareOfBit[i])) result |= 1ull << i;
  return result;
}
// Undoes rotateBy when bitOfSquare is the inverse of the table used there.
Bitboard rotateBack(const uint32_t* bitOfSquare, Bitboard set) {
  Bitboard result = 0;
  for (int s = 0; s < 64; ++s)
    if (set & (1ull << bitOfSquare[s])) result |= 1ull << s;
  return result;
}
}  // namespace

Bitboard rotateTo90(Bitboard set) { return rotateBy(rotated90Squares, set); }
Bitboard rotateToA1H8(Bitboard set) { return rotateBy(diagA1H8Squares, set); }
Bitboard rotateToA8H1(Bitboard set) { return rotateBy(diagA8H1Squares, set); }
Bitboard rotateFrom90(Bitboard set) { return rotateBack(rotated90Bit, set); }
// Reads a built table, so initRotationMasks must have run; the rotateTo functions and rotateFrom90
// need only compiled-in tables.
Bitboard rotateFromA1H8(Bitboard set) { return rotateBack(diagA1H8Bit, set); }
Bitboard rotateFromA8H1(Bitboard set) { return rotateBack(diagA8H1Bit, set); }

// Walks from place both ways and stops on the first occupied bit, which is still attacked. Place 3
// with bits 1 and 6 occupied gives bits 1, 2, 4, 5 and 6. The final mask cuts off bits beyond a
// line shorter than eight.
uint32_t lineAttackBits(uint32_t place, uint32_t occupancy, uint32_t length) {
  uint32_t result = 0;
  for (int b = static_cast<int>(place) + 1; b < 8; ++b) {
    result |= 1u << b;
    if (occupancy & (1u << b)) break;
  }
  for (int b = static_cast<int>(place) - 1; b >= 0; --b) {
    result |= 1u << b;
    if (occupancy & (1u << b)) break;
  }
  return result & ((1u << length) - 1);
}

uint32_t weightedCount(const uint32_t* weights, Bitboard set) {
  uint32_t sum = 0;
  for (int s = 0; s < 64; ++s)
    if (set & (1ull << s)) sum += weights[s];
  return sum;
}

void initRankFileAttacks() {
  for (int sq = 0; sq < 64; ++sq) {
    const int row = sq >> 3, file = sq & 7;
    for (uint32_t index = 0; index < 64; ++index) {
      // Doubling the index puts the six inner bits at places 1 to 6. From place 0, index 4 means a
      // man on place 3, so places 1, 2 and 3 are attacked.
      const uint32_t rankBits = lineAttackBits(file, 2 * index, 8);
      Bitboard rank = 0;
      for (int j = 0; j < 8; ++j)
        if (rankBits & (1u << j)) rank |= setMask[8 * row + j];
      rankAttacks[sq][index] = rank;
      rankMobility[sq][index] = static_cast<uint8_t>(popCount(rank));

      // Rows count down from the eighth rank but file bits count up from the first, hence 7 - row;
      // rotated90Squares turns the resulting bits back into squares.
      const uint32_t fileBits = lineAttackBits(7 - row, 2 * index, 8);
      Bitboard fileSet = 0;
      for (int j = 0; j < 8; ++j)
        if (fileBits & (1u << j)) fileSet |= setMask[rotated90Squares[8 * file + j]];
      fileAttacks[sq][index] = fileSet;
      fileMobility[sq][index] = static_cast<uint8_t>(popCount(fileSet));
    }
  }
  for (int sq = 0; sq < 64; ++sq) rookEmptyAttacks[sq] = rankAttacks[sq][0] | fileAttacks[sq][0];
}

namespace {
// One diagonal family: places along the line map to squares by start + step * place.
void buildDiagonal(int sq, int length, int place, int endSquare, int step,
                   Bitboard (*attacks)[256], uint8_t (*mobility)[256]) {
  // The bit of the square itself is never tested, so patterns with and without it get the same
  // entry.
  for (int pattern = 0; pattern < (1 << length); ++pattern) {
    Bitboard attack = 0, empty = 0;
    for (int j = place - 1; j >= 0; --j) {
      const Bitboard b = setMask[endSquare + step * j];
      attack |= b;
      // A blocker is attacked but not empty. From square 56 with bit 3 set the attacks are 49, 42
      // and 35, while the mobility is 1 + 2 = 3.
      if (!(pattern & (1 << j))) empty |= b;
      if (pattern & (1 << j)) break;
    }
    for (int j = place + 1; j < length; ++j) {
      const Bitboard b = setMask[endSquare + step * j];
      attack |= b;
      if (!(pattern & (1 << j))) empty |= b;
      if (pattern & (1 << j)) break;
    }
    attacks[sq][pattern] = attack;
    mobility[sq][pattern] = static_cast<uint8_t>(weightedCount(squareWeights, empty));
  }
}
}  // namespace

void initDiagonalAttacks() {
  for (int sq = 0; sq < 64; ++sq) {
    const int row = sq >> 3, file = sq & 7;
    // Steps from the lower left end of the diagonal, limited by the left or bottom edge. Square 35
    // has place 3, so its line starts at 35 + 21 = 56, in the bit order of diagA1H8Squares.
    const int place = file < 7 - row ? file : 7 - row;
    buildDiagonal(sq, static_cast<int>(diagA1H8Length[sq]), place, sq + 7 * place, -7, diagA1H8Attacks,
                  diagA1H8Mobility);
  }
  for (int sq = 0; sq < 64; ++sq) {
    const int row = sq >> 3, file = sq & 7;
    // Here the line starts at the upper left end: square 35 has place 3 and starts at 35 - 27 = 8.
    const int place = file < row ? file : row;
    buildDiagonal(sq, static_cast<int>(diagA8H1Length[sq]), place, sq - 9 * place, 9, diagA8H1Attacks,
                  diagA8H1Mobility);
  }
}

// Needs initRankFileAttacks and initDiagonalAttacks to have run, since it only combines their
// entries for an empty line.
void initEmptyBoardAttacks() {
  for (int sq = 0; sq < 64; ++sq) {
    bishopEmptyAttacks[sq] = diagA1H8Attacks[sq][0] | diagA8H1Attacks[sq][0];
    queenEmptyAttacks[sq] = rookEmptyAttacks[sq] | bishopEmptyAttacks[sq];
  }
}

void initRotationMasks() {
  // Inverts the two square lists; the mask loop below reads the result, so this must come first.
  for (int i = 0; i < 64; ++i) {
    diagA1H8Bit[diagA1H8Squares[i]] = static_cast<uint32_t>(i);
    diagA8H1Bit[diagA8H1Squares[i]] = static_cast<uint32_t>(i);
  }
  for (int sq = 0; sq < 64; ++sq) {
    diagA1H8LengthMask[sq] = (1u << diagA1H8Length[sq]) - 1;
    diagA8H1LengthMask[sq] = (1u << diagA8H1Length[sq]) - 1;
  }
  for (int sq = 0; sq < 64; ++sq) {
    setMaskRotated90[sq] = 1ull << rotated90Bit[sq];
    setMaskA1H8[sq] = 1ull << diagA1H8Bit[sq];
    setMaskA8H1[sq] = 1ull << diagA8H1Bit[sq];
    clearMaskRotated90[sq] = ~setMaskRotated90[sq];
    clearMaskA1H8[sq] = ~setMaskA1H8[sq];
    clearMaskA8H1[sq] = ~setMaskA8H1[sq];
  }
}
