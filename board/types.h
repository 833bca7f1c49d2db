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
// clang-format off
enum PieceCode : uint32_t {
  Empty = 0,
  WhitePawn = 1, BlackPawn = 2,
  WhiteKnight = 3, BlackKnight = 4,
  WhiteKing = 5, BlackKing = 6,
  WhiteRook = 7, BlackRook = 8,
  WhiteQueen = 9, BlackQueen = 10,
  WhiteBishop = 11, BlackBishop = 12,
};
// clang-format on

// Squares: 0 = a8 ... 7 = h8, 56 = a1 ... 63 = h1.
// clang-format off
enum Square : int {
  A8, B8, C8, D8, E8, F8, G8, H8,
  A7, B7, C7, D7, E7, F7, G7, H7,
  A6, B6, C6, D6, E6, F6, G6, H6,
  A5, B5, C5, D5, E5, F5, G5, H5,
  A4, B4, C4, D4, E4, F4, G4, H4,
  A3, B3, C3, D3, E3, F3, G3, H3,
  A2, B2, C2, D2, E2, F2, G2, H2,
  A1, B1, C1, D1, E1, F1, G1, H1,
};
// clang-format on

// The set of one square.
constexpr Bitboard squareBit(int square) { return Bitboard(1) << square; }

// Ranks and files as square sets.
constexpr Bitboard Rank8 = 0x00000000000000FFull;  // row 0
constexpr Bitboard Rank7 = Rank8 << 8;
constexpr Bitboard Rank6 = Rank8 << 16;
constexpr Bitboard Rank5 = Rank8 << 24;
constexpr Bitboard Rank4 = Rank8 << 32;
constexpr Bitboard Rank3 = Rank8 << 40;
constexpr Bitboard Rank2 = Rank8 << 48;
constexpr Bitboard Rank1 = Rank8 << 56;            // row 7
constexpr Bitboard FileA = 0x0101010101010101ull;
constexpr Bitboard FileB = FileA << 1;
constexpr Bitboard FileC = FileA << 2;
constexpr Bitboard FileD = FileA << 3;
constexpr Bitboard FileE = FileA << 4;
constexpr Bitboard FileF = FileA << 5;
constexpr Bitboard FileG = FileA << 6;
constexpr Bitboard FileH = FileA << 7;

// Castling word: rights in bits 4-7 (the only bits in the hash key), has-castled marks in bits
// 0-3, each in the order White king side, White queen side, Black king side, Black queen side.
constexpr uint32_t CastledWhiteKing = 1;
constexpr uint32_t CastledWhiteQueen = 2;
constexpr uint32_t CastledBlackKing = 4;
constexpr uint32_t CastledBlackQueen = 8;
constexpr uint32_t CastledMarks = 15;
constexpr uint32_t CastleWhiteKing = 16;
constexpr uint32_t CastleWhiteQueen = 32;
constexpr uint32_t CastleBlackKing = 64;
constexpr uint32_t CastleBlackQueen = 128;
constexpr uint32_t CastleWhiteRights = CastleWhiteKing | CastleWhiteQueen;
constexpr uint32_t CastleBlackRights = CastleBlackKing | CastleBlackQueen;
constexpr uint32_t CastleAllRights = 240;
// The four rights as a number 0..15 (the index of the castling keys).
constexpr uint32_t castlingRightsIndex(uint32_t castling) { return (castling >> 4) & 15; }

constexpr uint32_t White = 1;
constexpr uint32_t Black = 0;
constexpr uint32_t NoSquare = 64;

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

// The code of a kind of man in a colour (1 White, 0 Black), the kind named by its white code:
// pieceCode(WhiteRook, White) is WhiteRook, pieceCode(WhiteRook, Black) is BlackRook.
constexpr uint32_t pieceCode(uint32_t whiteCode, uint32_t colour) { return whiteCode + (colour ^ 1); }
