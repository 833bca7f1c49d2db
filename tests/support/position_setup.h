#pragma once
// The one set of position set-ups of the tests, each named for what it gives back:
//   positionFromFen  the engine's global position read from a FEN (a FEN the reader refuses or
//                    misreads fails the test);
//   fenErrorsOf      what the FEN reader wrote while reading a FEN (its "FEN error: " lines);
//   positionByHand   a record filled from a placement without the FEN reader's checks, for
//                    material and rights no FEN reader takes;
//   capturedStdout   what an action wrote to standard output.
// All of them build the board tables and piece values first. They read and select no variant:
// the caller's settings.gameVariant holds.
#include <cstdint>
#include <functional>
#include <string>

#include "board/position.h"
#include "board/types.h"

// Sets the global position from the FEN and returns it; a FEN the reader refuses (it falls back
// to the start position, writing its error lines) or whose placement it does not take fails the
// current test, naming the FEN and the error lines.
Position& positionFromFen(const std::string& fen);

// Sets the global position from the FEN and returns what the reader wrote to standard output
// (empty when it took the FEN).
std::string fenErrorsOf(const std::string& fen);

// Fills pos from a FEN-like placement (ranks 8 to 1, '/' separators, digits for empty runs; a
// king's square is its start square) with the side to move, the castling word, the rook start
// squares (white queen side, white king side, black queen side, black king side; -1 none), the
// en-passant square and the halfmove clock; everything else as after newGame, the keys and the
// castling tables built for it. No check of any kind.
Position& positionByHand(Position& pos, const char* placement, uint32_t side = White,
                         uint32_t castling = 0, int whiteQueenRook = A1, int whiteKingRook = H1,
                         int blackQueenRook = A8, int blackKingRook = H8,
                         uint32_t epSquare = NoSquare, int32_t halfmove = 0);

// What the action wrote to standard output while it ran.
std::string capturedStdout(const std::function<void()>& action);
