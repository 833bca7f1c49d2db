#pragma once
// King shelter: castling state, pawn shield and pawn storm, read from the pawn hash entry's
// per-file facts.
#include <cstdint>

struct Position;
struct PawnHashEntry;

// White's view. endgame: either side's phase is at most 14 (then only the castling term counts).
int32_t whiteKingSafety(const Position& pos, const PawnHashEntry& entry, bool endgame);
// Black's view (the caller subtracts it).
int32_t blackKingSafety(const Position& pos, const PawnHashEntry& entry, bool endgame);
