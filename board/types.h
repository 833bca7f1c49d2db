#pragma once
// Basic words shared by every subsystem: squares, piece codes, bitboards and the move word.
#include <cstdint>

using Bitboard = uint64_t;

// A move packed in 32 bits:
//   bits 0-5 from square, 6-11 to square, 12-15 moving piece, 16-19 captured piece,
//   20-23 promotion piece, bit 24 en-passant capture, bit 25 double pawn push,
//   bits 26-27 castling (1 king side, 2 queen side). 0 means no move.
using Move = uint32_t;

// Piece codes: odd White, even Black; code & 1 is the colour index (1 White, 0 Black).
enum PieceCode : uint32_t {
  Empty = 0,
  WhitePawn = 1, BlackPawn = 2,
  WhiteKnight = 3, BlackKnight = 4,
  WhiteKing = 5, BlackKing = 6,
  WhiteRook = 7, BlackRook = 8,
  WhiteQueen = 9, BlackQueen = 10,
  WhiteBishop = 11, BlackBishop = 12,
};

// Ranks and edge files as square sets.
constexpr Bitboard Rank8 = 0x00000000000000FFull;  // row 0
constexpr Bitboard Rank7 = 0x000000000000FF00ull;
constexpr Bitboard Rank5 = 0x00000000FF000000ull;
constexpr Bitboard Rank4 = 0x000000FF00000000ull;
constexpr Bitboard Rank2 = 0x00FF000000000000ull;
constexpr Bitboard Rank1 = 0xFF00000000000000ull;  // row 7
constexpr Bitboard FileA = 0x0101010101010101ull;
constexpr Bitboard FileH = 0x8080808080808080ull;

constexpr uint32_t White = 1;
constexpr uint32_t Black = 0;
constexpr uint32_t NoSquare = 64;

// Squares: 0 = a8 ... 7 = h8, 56 = a1 ... 63 = h1.
constexpr int fileOf(int square) { return square & 7; }
constexpr int rowOf(int square) { return square >> 3; }        // 0 = rank 8
constexpr int rankDigit(int square) { return 8 - (square >> 3); }

// Field accessors of the move word.
constexpr uint32_t Origen(Move m) { return m & 63; }
constexpr uint32_t Destino(Move m) { return (m >> 6) & 63; }
constexpr uint32_t Pieza(Move m) { return (m >> 12) & 15; }
constexpr uint32_t Captura(Move m) { return (m >> 16) & 15; }
constexpr uint32_t Promocion(Move m) { return (m >> 20) & 15; }
constexpr uint32_t AlPaso(Move m) { return (m >> 24) & 1; }
constexpr uint32_t MovDobleP(Move m) { return (m >> 25) & 1; }
constexpr uint32_t Enroque(Move m) { return (m >> 26) & 3; }

constexpr Move AlPasoFlag = 1u << 24;
constexpr Move MovDoblePFlag = 1u << 25;
constexpr Move EnroqueCorto = 1u << 26;  // king side
constexpr Move EnroqueLargo = 2u << 26;  // queen side

constexpr Move makeMoveWord(uint32_t from, uint32_t to, uint32_t piece, uint32_t captured = 0,
                            uint32_t promotion = 0) {
  return from | (to << 6) | (piece << 12) | (captured << 16) | (promotion << 20);
}

constexpr uint32_t colourOf(uint32_t code) { return code & 1; }
