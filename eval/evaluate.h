#pragma once
// The static evaluation: a score in hundredths of a pawn from the view of the side to move.
#include <cstdint>

struct Position;

// Largest score evaluate ever returns in size: beyond it lie the mate scores. The evaluation
// cache's 16-bit score field always holds it.
constexpr int32_t EvaluationBound = 32267;

// The static score of the position for the side to move. alpha and beta matter only to the lazy
// exit (settings.lazyEval). Uses and fills the evaluation cache and the pawn hash, raises
// lazyMargin and the evaluation counters of searchStats. Allocates nothing.
int32_t evaluate(const Position& pos, int32_t alpha, int32_t beta);

// Material-imbalance term, White's view.
int32_t materialImbalance(const Position& pos);
// Opening development terms: White's from White's view, Black's from Black's view. 0 outside
// standard chess.
int32_t whiteDevelopment(const Position& pos);
int32_t blackDevelopment(const Position& pos);
// Mobility score of the bishop on the square for its owner: 3 per reachable square that holds no
// own man and no enemy pawn attacks.
int32_t bishopSafeMobility(const Position& pos, int square);

// Tables, White's view, a8 = 0; Black reads square XOR 56.
extern const int32_t knightSquareTable[64];
extern const int32_t bishopSquareTable[64];
extern const int32_t rookFileTable[64];
extern const int32_t queenSquareTable[64];
extern const int32_t queenDevelopmentTable[64];
extern const int32_t kingMiddlegameTable[64];
extern const int32_t kingEndgameTable[64];
extern const int32_t outpostTable[64];
extern const int32_t rookMobilityTable[15];
// By the number of own rooks and queens on the two ranks (0..16; 300 from 3 on).
extern const int32_t seventhRankBonus[17];
// By the number of pawns of both colours on the board (0..16; 30 from 7 on).
extern const int32_t bishopPairBonus[17];
