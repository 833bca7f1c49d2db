#pragma once
// The piece-value table the whole engine uses for material, and the lazy-evaluation margin.
#include <cstdint>

// Indexed by piece code 0-12: 0 empty, both colours of a kind the same value, kings 50000.
extern int32_t pieceValues[13];

// Fills pieceValues from the five piece values of settings (widened with their sign).
void initPieceValues();

// Largest |full evaluation - material balance| seen since think last set it to 0; never negative.
extern int32_t lazyMargin;
