#pragma once
// Pawn structure: the per-file pawn facts and the pawn-structure score of one pawn configuration,
// kept in a pawn hash entry and shared by every position with the same pawns.
#include <cstdint>

struct Position;
struct PawnHashEntry;

// Piece-square values of a pawn, White's view (a8 = 0); Black reads square XOR 56.
extern const int32_t pawnSquareTable[64];

// Rewrites the whole entry (key, score, file facts, attack sets) for the position's pawns.
// Runs on a pawn hash miss only; counts searchStats.pawnHashStores.
void evaluatePawns(const Position& pos, PawnHashEntry& entry);
