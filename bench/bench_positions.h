#pragma once
// The positions the benches share: the evaluation bench reads the first list, the search bench
// both.

// Openings, middlegames and endgames of every kind (Kiwipete among them).
extern const char* const benchPositions[];
extern const int benchPositionCount;

// Three more perft positions for the search (the same as pos-3, pos-4 and pos-5 of
// tests/data/perft/tricky.perft): a rook-and-pawns ending, promotions and castling rights.
extern const char* const extraSearchPositions[];
extern const int extraSearchPositionCount;
