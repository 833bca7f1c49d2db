// Board tables: masks, lines, rays, spans, leaper attacks and the castling tables.
#include "board/tables.h"

#include <cstdlib>

#include "board/rotated.h"

Bitboard setMask[64];
Bitboard clearMask[64];
Bitboard fileMask[8];
Bitboard rankMask[8];
Bitboard lightSquares;
Bitboard darkSquares;
uint32_t flipSquare[64];

// Line code of the step leading from the first square towards the second; 0 when they are equal or
// share no rank, file or diagonal.
uint32_t direction[64][64];
Bitboard between[64][64];
uint32_t distance[64][64];

Bitboard northRay[64];
Bitboard southRay[64];
Bitboard westRay[64];
Bitboard eastRay[64];
Bitboard northWestRay[64];
Bitboard northEastRay[64];
Bitboard southWestRay[64];
Bitboard southEastRay[64];

Bitboard northAdjacentSpan[64];
Bitboard southAdjacentSpan[64];

Bitboard knightAttacks[64];
Bitboard kingAttacks[64];
Bitboard whitePawnAttacks[64];
Bitboard blackPawnAttacks[64];

// Rights that survive when a square is touched: all four except those tied to a king or rook
// starting there. The has-castled marks in bits 0-3 are not part of it.
uint32_t castlingMask[64];
Bitboard castlingEmpty[4];
Bitboard castlingSafe[4];
Bitboard castlingOccupancyXor[4];
Bitboard castlingRotated90Xor[4];
Bitboard castlingA1H8Xor[4];
Bitboard castlingA8H1Xor[4];

namespace {
int kingDistance(int a, int b) {
  const int dr = std::abs((a >> 3) - (b >> 3)), df = std::abs((a & 7) - (b & 7));
  return dr > df ? dr : df;
}
// Step in square numbers of each line code.
const int directionStep[9] = {0, -7, 1, 9, 8, 7, -1, -9, -8};
}  // namespace

// Has to run before the other builders that read setMask, which is filled here first because
// fileMask and the colour sets use it.
void initSquareMasks() {
  for (int s = 0; s < 64; ++s) {
    setMask[s] = 1ull << s;
    clearMask[s] = ~setMask[s];
  }
  for (int f = 0; f < 8; ++f) {
    fileMask[f] = 0;
    for (int r = 0; r < 8; ++r) fileMask[f] |= setMask[f + 8 * r];
  }
  for (int r = 0; r < 8; ++r) rankMask[r] = 0xFFull << (8 * r);
  lightSquares = darkSquares = 0;
  for (int s = 0; s < 64; ++s) {
    if ((((s >> 3) + (s & 7)) & 1) == 0) lightSquares |= setMask[s];
    else darkSquares |= setMask[s];
    flipSquare[s] = static_cast<uint32_t>((s & 7) + (7 - (s >> 3)) * 8);
  }
}

// Square numbers grow southwards and eastwards, so comparing from with to settles which way a
// shared line runs. From 60 to 39, row plus file is 11 for both and from is larger, giving code 1.
void initDirections() {
  for (int from = 0; from < 64; ++from)
    for (int to = 0; to < 64; ++to) {
      const int fr = from >> 3, ff = from & 7, tr = to >> 3, tf = to & 7;
      uint32_t code = 0;
      if (from == to) code = 0;
      else if (ff == tf) code = from < to ? 4 : 8;
      else if (fr == tr) code = from < to ? 2 : 6;
      else if (fr + ff == tr + tf) code = from < to ? 5 : 1;
      else if (fr - ff == tr - tf) code = from < to ? 3 : 7;
      direction[from][to] = code;
    }
}

void initBetween() {
  for (int from = 0; from < 64; ++from)
    for (int to = 0; to < 64; ++to) {
      Bitboard set = 0;
      const uint32_t code = direction[from][to];
      // A non-zero code guarantees that repeated steps land exactly on the end square. From 60 to
      // 39 the step is -7 and the set is 53 and 46; neighbours give an empty set.
      if (code != 0) {
        const int step = directionStep[code];
        for (int s = from + step; s != to; s += step) set |= setMask[s];
      }
      between[from][to] = set;
    }
}

void initDistance() {
  for (int a = 0; a < 64; ++a)
    for (int b = 0; b < 64; ++b) distance[a][b] = static_cast<uint32_t>(kingDistance(a, b));
}

namespace {
// Squares strictly beyond the square in steps of fileStep files and rowStep rows.
Bitboard ray(int square, int rowStep, int fileStep) {
  Bitboard set = 0;
  // Row and file advance separately, so the walk stops at the board edge instead of wrapping onto
  // the next row.
  int r = (square >> 3) + rowStep, f = (square & 7) + fileStep;
  while (r >= 0 && r < 8 && f >= 0 && f < 8) {
    set |= setMask[8 * r + f];
    r += rowStep;
    f += fileStep;
  }
  return set;
}
}  // namespace

void initRays() {
  for (int s = 0; s < 64; ++s) {
    northRay[s] = ray(s, -1, 0);
    southRay[s] = ray(s, 1, 0);
    westRay[s] = ray(s, 0, -1);
    eastRay[s] = ray(s, 0, 1);
    northWestRay[s] = ray(s, -1, -1);
    northEastRay[s] = ray(s, -1, 1);
    southWestRay[s] = ray(s, 1, -1);
    southEastRay[s] = ray(s, 1, 1);
  }
}

void initAdjacentSpans() {
  for (int s = 0; s < 64; ++s) {
    northAdjacentSpan[s] = southAdjacentSpan[s] = 0;
    // Squares on the first and last rows keep empty spans.
    if (s < 8 || s > 55) continue;
    if ((s & 7) != 0) {
      // The neighbour's ray leaves out the neighbour itself, so the span starts one row ahead: for
      // square 36 this adds 27, 19, 11 and 3.
      northAdjacentSpan[s] |= northRay[s - 1];
      southAdjacentSpan[s] |= southRay[s - 1];
    }
    if ((s & 7) != 7) {
      northAdjacentSpan[s] |= northRay[s + 1];
      southAdjacentSpan[s] |= southRay[s + 1];
    }
  }
}

void initKnightAttacks() {
  static const int jumps[8] = {-17, -15, -6, 10, 17, 15, 6, -10};
  for (int s = 0; s < 64; ++s) {
    knightAttacks[s] = 0;
    for (int j : jumps) {
      const int t = s + j;
      // A true knight jump has distance 2; the limit rejects jumps that wrap round the edge, such
      // as 7 + 10 = 17, at distance 6.
      if (t >= 0 && t < 64 && kingDistance(s, t) < 3) knightAttacks[s] |= setMask[t];
    }
  }
}

void initKingAttacks() {
  static const int steps[8] = {-9, -7, -8, 7, 9, 8, -1, 1};
  for (int s = 0; s < 64; ++s) {
    kingAttacks[s] = 0;
    for (int d : steps) {
      const int t = s + d;
      // Distance 1 rejects wrapped steps such as 7 + 1 = 8, which lies at the other end of the
      // next row.
      if (t >= 0 && t < 64 && kingDistance(s, t) == 1) kingAttacks[s] |= setMask[t];
    }
  }
}

void initPawnAttacks() {
  for (int s = 0; s < 64; ++s) {
    whitePawnAttacks[s] = blackPawnAttacks[s] = 0;
    const int file = s & 7;
    // White captures towards lower numbers, so row 0 has no targets; the file tests stop captures
    // wrapping round the board's sides.
    if (s >= 8) {
      if (file != 0) whitePawnAttacks[s] |= setMask[s - 9];
      if (file != 7) whitePawnAttacks[s] |= setMask[s - 7];
    }
    if ((s >> 3) <= 6) {
      if (file != 0) blackPawnAttacks[s] |= setMask[s + 7];
      if (file != 7) blackPawnAttacks[s] |= setMask[s + 9];
    }
  }
}

namespace {
// Squares from start (exclusive) to destination (inclusive) along the back rank.
Bitboard path(int start, int destination) {
  Bitboard set = 0;
  if (start == destination) return 0;
  const int step = destination > start ? 1 : -1;
  for (int s = start + step;; s += step) {
    set |= setMask[s];
    if (s == destination) break;
  }
  return set;
}

// One wing: king and rook start squares, destinations, back-rank base square (56 or 0).
void buildWing(int wing, int king, int rook, int kingDest, int rookDest, bool kingSide, int base) {
  // The wing's tables keep the zeros that initCastlingTables wrote beforehand.
  if (king < 0 || rook < 0) return;
  Bitboard kingPath = path(king, kingDest);
  // A king starting on the h-file would have to walk back to the g-file; its path is dropped and
  // only the rook's path counts.
  if (kingSide && (king & 7) > (kingDest & 7) && (king >> 3) == (kingDest >> 3)) kingPath = 0;
  const Bitboard rookPath = path(rook, rookDest);
  // King and rook do not block each other, so their start squares are taken out. With king 60 and
  // rook 56 going to 58 and 59, the squares 57, 58 and 59 must be empty, but castlingSafe holds
  // just 58 and 59.
  castlingEmpty[wing] = (kingPath | rookPath) & ~setMask[king] & ~setMask[rook];
  castlingSafe[wing] = kingPath;
  // XOR makes a square that is both left and entered cancel out: king 62 staying on 62 with rook
  // 63 going to 61 toggles only 63 and 61.
  castlingOccupancyXor[wing] = setMask[base + (king & 7)] ^ setMask[base + (rook & 7)] ^
                               setMask[base + (kingDest & 7)] ^ setMask[base + (rookDest & 7)];
}
}  // namespace

void initCastlingTables(int whiteQueenRook, int whiteKing, int whiteKingRook, int blackQueenRook,
                        int blackKing, int blackKingRook) {
  for (int s = 0; s < 64; ++s) castlingMask[s] = CastleAllRights;
  if (whiteKing != -1) castlingMask[whiteKing] = CastleBlackRights;
  if (blackKing != -1) castlingMask[blackKing] = CastleWhiteRights;
  if (whiteKingRook != -1) castlingMask[whiteKingRook] = CastleAllRights & ~CastleWhiteKing;
  if (blackKingRook != -1) castlingMask[blackKingRook] = CastleAllRights & ~CastleBlackKing;
  if (whiteQueenRook != -1) castlingMask[whiteQueenRook] = CastleAllRights & ~CastleWhiteQueen;
  if (blackQueenRook != -1) castlingMask[blackQueenRook] = CastleAllRights & ~CastleBlackQueen;

  // Clears what an earlier start position left, since buildWing returns early for an absent king
  // or rook.
  for (int w = 0; w < 4; ++w) castlingEmpty[w] = castlingSafe[w] = castlingOccupancyXor[w] = 0;

  buildWing(0, whiteKing, whiteKingRook, 62, 61, true, 56);
  buildWing(1, whiteKing, whiteQueenRook, 58, 59, false, 56);
  buildWing(2, blackKing, blackKingRook, 6, 5, true, 0);
  buildWing(3, blackKing, blackQueenRook, 2, 3, false, 0);

  // The same toggles in each rotated layout. initBoardTables gets here before the rotated tables
  // are built, so the rotate functions must not depend on those.
  for (int w = 0; w < 4; ++w) {
    castlingRotated90Xor[w] = rotateTo90(castlingOccupancyXor[w]);
    castlingA1H8Xor[w] = rotateToA1H8(castlingOccupancyXor[w]);
    castlingA8H1Xor[w] = rotateToA8H1(castlingOccupancyXor[w]);
  }
}

// The order matters: square masks come first, directions precede between, and rays precede the
// adjacent spans. The castling tables start with the standard king and rook squares.
void initBoardTables() {
  initSquareMasks();
  initCastlingTables(56, 60, 63, 0, 4, 7);
  initDirections();
  initBetween();
  initDistance();
  initRays();
  initAdjacentSpans();
  initKnightAttacks();
  initKingAttacks();
  initPawnAttacks();
  initRankFileAttacks();
  initDiagonalAttacks();
  initEmptyBoardAttacks();
  initRotationMasks();
}
