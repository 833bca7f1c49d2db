#pragma once
// The three rotated occupancy layouts and the slider attack and mobility tables indexed by the
// occupancy of one line.
//   rotated 90: bit 8*file + j = the square of that file on rank j+1 (each file one byte).
//   a1-h8:     the diagonals row+file = 0..14, each from its south-west end.
//   a8-h1:     the diagonals row+7-file = 0..14, each from its north-west end.
#include <cstdint>

#include "board/types.h"

extern const uint32_t rotated90Squares[64];
extern const uint32_t rotated90Bit[64];
extern const uint32_t diagA1H8Squares[64];
extern const uint32_t diagA8H1Squares[64];
extern const uint32_t diagA1H8Shift[64];
extern const uint32_t diagA8H1Shift[64];
extern const uint32_t diagA1H8Length[64];
extern const uint32_t diagA8H1Length[64];
extern const uint32_t squareWeights[64];

extern uint32_t diagA1H8LengthMask[64];
extern uint32_t diagA8H1LengthMask[64];
extern uint32_t diagA1H8Bit[64];
extern uint32_t diagA8H1Bit[64];
extern Bitboard setMaskRotated90[64];
extern Bitboard clearMaskRotated90[64];
extern Bitboard setMaskA1H8[64];
extern Bitboard clearMaskA1H8[64];
extern Bitboard setMaskA8H1[64];
extern Bitboard clearMaskA8H1[64];

extern Bitboard rankAttacks[64][64];
extern Bitboard fileAttacks[64][64];
extern uint8_t rankMobility[64][256];     // entries 0..63 used
extern uint8_t fileMobility[64][256];     // entries 0..63 used
extern Bitboard diagA1H8Attacks[64][256];
extern Bitboard diagA8H1Attacks[64][256];
extern uint8_t diagA1H8Mobility[64][256];
extern uint8_t diagA8H1Mobility[64][256];
extern Bitboard rookEmptyAttacks[64];
extern Bitboard bishopEmptyAttacks[64];
extern Bitboard queenEmptyAttacks[64];

Bitboard rotateTo90(Bitboard set);
Bitboard rotateToA1H8(Bitboard set);
Bitboard rotateToA8H1(Bitboard set);
Bitboard rotateFrom90(Bitboard set);
Bitboard rotateFromA1H8(Bitboard set);
Bitboard rotateFromA8H1(Bitboard set);

// The bits a slider at place p of a line of length n reaches, given the line's occupancy byte.
uint32_t lineAttackBits(uint32_t place, uint32_t occupancy, uint32_t length);
// Sum of weights[s] over the squares s of the set.
uint32_t weightedCount(const uint32_t* weights, Bitboard set);

void initRankFileAttacks();
void initDiagonalAttacks();
void initEmptyBoardAttacks();
void initRotationMasks();

// ---- line lookups: one shift, one mask, one load ----
// Index of a square's rank in the plain occupancy, of its file in the rotated-90 occupancy,
// of its diagonals in the diagonal occupancies.
inline uint32_t rankIndex(int square, Bitboard occupied) {
  return static_cast<uint32_t>(occupied >> (8 * (square >> 3) + 1)) & 63;
}
inline uint32_t fileIndex(int square, Bitboard occupiedRotated90) {
  return static_cast<uint32_t>(occupiedRotated90 >> (8 * (square & 7) + 1)) & 63;
}
inline uint32_t diagA1H8Index(int square, Bitboard occupiedA1H8) {
  return static_cast<uint32_t>(occupiedA1H8 >> diagA1H8Shift[square]) & diagA1H8LengthMask[square];
}
inline uint32_t diagA8H1Index(int square, Bitboard occupiedA8H1) {
  return static_cast<uint32_t>(occupiedA8H1 >> diagA8H1Shift[square]) & diagA8H1LengthMask[square];
}
inline Bitboard rankLineAttacks(int square, Bitboard occupied) {
  return rankAttacks[square][rankIndex(square, occupied)];
}
inline Bitboard fileLineAttacks(int square, Bitboard occupiedRotated90) {
  return fileAttacks[square][fileIndex(square, occupiedRotated90)];
}
inline Bitboard diagA1H8LineAttacks(int square, Bitboard occupiedA1H8) {
  return diagA1H8Attacks[square][diagA1H8Index(square, occupiedA1H8)];
}
inline Bitboard diagA8H1LineAttacks(int square, Bitboard occupiedA8H1) {
  return diagA8H1Attacks[square][diagA8H1Index(square, occupiedA8H1)];
}
