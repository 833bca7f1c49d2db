// The positions the benches share.
#include "bench/bench_positions.h"

// Two lists of FEN strings feed the benches, each with a count taken from its array. The
// evaluation bench sums one score per position into its checksum, and the search bench appends the
// second list to the first and totals the nodes. Adding, removing or changing an entry therefore
// makes those results incomparable with earlier runs.
const char* const benchPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R b KQkq - 2 5",
    "rnb1k2r/ppppqppp/5n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 6 5",
    "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r2q1rk1/pb1nbppp/1p2pn2/2pp4/3P4/1PNBPN2/PB3PPP/R2Q1RK1 w - - 0 11",
    "2rq1rk1/pp1bppbp/3p1np1/8/3NP3/1BN1BP2/PPPQ2PP/2KR3R w - - 0 13",
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3BPP2/2N2B2/PPP3PP/R2Q1R1K w - - 0 14",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "3r1rk1/p4ppp/1qp1bn2/4p3/4P3/1BN2Q1P/PPP2PP1/3R1RK1 w - - 0 17",
    "4rrk1/pp3ppp/3q4/3p4/3Pn3/3QBN2/PP3PPP/R4RK1 b - - 0 18",
    "2r3k1/1q3pp1/4p2p/3pP3/1p1P4/1P3Q1P/5PP1/2R3K1 w - - 0 30",
    "r5k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 30",
    "6k1/5pp1/7p/8/8/6PP/5PK1/3R4 w - - 0 40",
    "8/pp3pk1/2p3p1/3p4/3P1P2/2P3P1/PP4K1/8 w - - 0 35",
    "8/5k2/3b4/8/1B6/8/3K4/8 w - - 0 50",
    "8/8/4k3/3p4/3P1K2/8/8/8 w - - 0 60",
    "8/3k4/8/2KP4/8/8/8/8 w - - 0 70",
};
// The header's extern declaration gives this const external linkage; without that include it would
// be local to this file. The 20 entries make 400000 evaluations per pass at the default 20000
// repetitions.
const int benchPositionCount = sizeof(benchPositions) / sizeof(benchPositions[0]);

const char* const extraSearchPositions[] = {
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
};
const int extraSearchPositionCount = sizeof(extraSearchPositions) / sizeof(extraSearchPositions[0]);
