#pragma once
// Precomputed board tables: square masks, lines, rays, spans, leaper attacks and the castling
// tables. Built once by initBoardTables (the castling tables again for every new game and FEN).
#include <cstdint>

#include "board/types.h"

extern Bitboard setMask[64];
extern Bitboard clearMask[64];
extern Bitboard fileMask[8];  // 0 = a-file
extern Bitboard rankMask[8];  // 0 = rank 8
extern Bitboard lightSquares;
extern Bitboard darkSquares;
extern uint32_t flipSquare[64];  // square XOR 56

// Line codes: 0 none, 1 north-east (-7), 2 east (+1), 3 south-east (+9), 4 south (+8),
// 5 south-west (+7), 6 west (-1), 7 north-west (-9), 8 north (-8).
extern uint32_t direction[64][64];
extern Bitboard between[64][64];
extern uint32_t distance[64][64];

extern Bitboard northRay[64];
extern Bitboard southRay[64];
extern Bitboard westRay[64];
extern Bitboard eastRay[64];
extern Bitboard northWestRay[64];
extern Bitboard northEastRay[64];
extern Bitboard southWestRay[64];
extern Bitboard southEastRay[64];

extern Bitboard northAdjacentSpan[64];
extern Bitboard southAdjacentSpan[64];

extern Bitboard knightAttacks[64];
extern Bitboard kingAttacks[64];
extern Bitboard whitePawnAttacks[64];
extern Bitboard blackPawnAttacks[64];

// Castling wings: 0 white king side, 1 white queen side, 2 black king side, 3 black queen side.
extern uint32_t castlingMask[64];
extern Bitboard castlingEmpty[4];
extern Bitboard castlingSafe[4];
extern Bitboard castlingOccupancyXor[4];
extern Bitboard castlingRotated90Xor[4];
extern Bitboard castlingA1H8Xor[4];
extern Bitboard castlingA8H1Xor[4];

// Builds every board table (this file's and those of board/rotated.h), in dependency order.
void initBoardTables();

// Rebuilds the castling tables for the given start squares (-1 = none).
void initCastlingTables(int whiteQueenRook, int whiteKing, int whiteKingRook, int blackQueenRook,
                        int blackKing, int blackKingRook);

void initSquareMasks();
void initDirections();
void initBetween();
void initDistance();
void initRays();
void initAdjacentSpans();
void initKnightAttacks();
void initKingAttacks();
void initPawnAttacks();
