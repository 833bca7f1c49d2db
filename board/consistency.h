#pragma once
// The position record checked against a rebuild from its board: material, man counts, phase,
// king squares, piece bitboards, the five occupancies and both hash keys. The tests call it
// directly; with the BRENVO_CHECKS build option makeMove, unmakeMove and the null-move pair
// call it after every change and stop the program at the first difference (the sanitizer build
// of CI turns the option on, so every perft, oracle and symmetry run checks every move).
#include <string>

#include "board/types.h"

struct Position;

// The names of the fields that differ from their rebuild, separated by blanks; empty when the
// record agrees with its board. Without keys the two hash keys are not compared (below a null
// move they carry the null-move key, which no rebuild gives).
std::string positionInconsistency(const Position& pos, bool keys = true);

// Whether a null move that is not yet taken back lies on the undo stack below the current ply.
bool nullMoveOnStack(const Position& pos);

// With differences: writes them, the operation and the move to standard error and aborts. The
// keys are compared unless a null move is on the stack.
void checkPositionOrAbort(const Position& pos, const char* operation, Move move);

#ifdef BRENVO_CHECKS
#define BRENVO_CHECK_POSITION(pos, operation, move) checkPositionOrAbort(pos, operation, move)
#else
#define BRENVO_CHECK_POSITION(pos, operation, move) ((void)0)
#endif
