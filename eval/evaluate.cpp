// The static evaluation. Everything is summed from White's view: each term is computed for White
// and for Black with the same rule, Black reading its squares through the vertical mirror
// (square XOR 56) and its amounts subtracted; the sum is turned to the mover's view at the end.
#include "eval/evaluate.h"

#include "board/bits.h"
#include "board/position.h"
#include "board/tables.h"
#include "engine/settings.h"
#include "eval/evalcache.h"
#include "eval/kingsafety.h"
#include "eval/pawnhash.h"
#include "eval/pawns.h"
#include "eval/piecevalues.h"
#include "search/searcher.h"

// clang-format off
const int32_t knightSquareTable[64] = {
  -20, -12, -10, -10, -10, -10, -12, -20,
  -14,  -8,   0,   3,   3,   0,  -8, -14,
  -13,  -2,   5,   5,   5,   5,  -2, -13,
  -12,  -2,   5,  10,  10,   5,  -2, -12,
  -12,  -2,   5,  10,  10,   5,  -2, -12,
  -13,  -2,   5,   5,   5,   5,  -2, -13,
  -14,  -8,   0,   3,   3,   0,  -8, -14,
  -20, -12, -10, -10, -10, -10, -12, -20,
};

const int32_t bishopSquareTable[64] = {
  -2, -2, -2, -2, -2, -2, -2, -2,
  -2,  8,  5,  5,  5,  5,  8, -2,
  -2,  3,  3,  5,  5,  3,  3, -2,
  -2,  2,  5,  4,  4,  5,  2, -2,
  -2,  2,  5,  4,  4,  5,  2, -2,
  -2,  3,  3,  5,  5,  3,  3, -2,
  -2,  8,  5,  5,  5,  5,  8, -2,
  -2, -2, -2, -2, -2, -2, -2, -2,
};

const int32_t rookFileTable[64] = {
  0, 0, 4, 6, 6, 4, 0, 0,
  0, 0, 4, 6, 6, 4, 0, 0,
  0, 0, 4, 6, 6, 4, 0, 0,
  0, 0, 4, 6, 6, 4, 0, 0,
  0, 0, 4, 6, 6, 4, 0, 0,
  0, 0, 4, 6, 6, 4, 0, 0,
  0, 0, 4, 6, 6, 4, 0, 0,
  0, 0, 4, 6, 6, 4, 0, 0,
};

const int32_t queenSquareTable[64] = {
  -10, -8, -4,  0,  0, -4, -8, -10,
  -12, -2,  4,  5,  5,  4, -2, -12,
   -2,  2,  4,  8,  8,  4,  2,  -2,
   -2,  2,  6, 10, 10,  6,  2,  -2,
  -10,  2,  6, 10, 10,  6,  2, -10,
  -10, -6,  4,  8,  8,  4, -6, -10,
  -10,  2,  8,  8,  8,  8,  2, -10,
  -10, -8, -4,  0,  0, -4, -8, -10,
};

const int32_t queenDevelopmentTable[64] = {
  -200, -200,  0,  0,  0,  0, -200, -200,
  -200, -200, 10, 10, 10, 10, -200, -200,
  -200, -200,  0,  0,  0,  0, -200, -200,
  -200, -200,  0,  0,  0,  0, -200, -200,
  -200, -200,  0,  0,  0,  0, -200, -200,
  -200, -200,  0,  0,  0,  0, -200, -200,
  -200, -200, 10, 10, 10, 10, -200, -200,
  -200, -200,  0,  0,  0,  0, -200, -200,
};

const int32_t kingMiddlegameTable[64] = {
  -55, -55, -89, -89, -89, -89, -55, -55,
  -34, -34, -55, -55, -55, -55, -34, -34,
  -21, -21, -34, -34, -34, -34, -21, -21,
  -13, -13, -21, -21, -21, -21, -13, -13,
   -8,  -8, -13, -13, -13, -13,  -8,  -8,
   -5,  -5,  -8,  -8,  -8,  -8,  -5,  -5,
   -3,  -5,  -6,  -6,  -6,  -6,  -5,  -3,
    2,  14,   0,   0,   0,   0,  14,   2,
};

const int32_t kingEndgameTable[64] = {
  -5, -3, -1,  0,  0, -1, -3, -5,
  -3, 10, 10, 10, 10, 10, 10, -3,
  -1, 10, 25, 25, 25, 25, 10, -1,
   0, 10, 25, 30, 30, 25, 10,  0,
   0, 10, 25, 30, 30, 25, 10,  0,
  -1, 10, 25, 25, 25, 25, 10, -1,
  -3, 10, 10, 10, 10, 10, 10, -3,
  -5, -3, -1,  0,  0, -1, -3, -5,
};

const int32_t outpostTable[64] = {
  0, 0, 0, 0, 0, 0, 0, 0,
  0, 0, 1, 2, 2, 1, 0, 0,
  0, 0, 3, 6, 6, 3, 0, 0,
  0, 0, 2, 5, 5, 2, 0, 0,
  0, 0, 0, 2, 2, 0, 0, 0,
  0, 0, 0, 0, 0, 0, 0, 0,
  0, 0, 0, 0, 0, 0, 0, 0,
  0, 0, 0, 0, 0, 0, 0, 0,
};

const int32_t rookMobilityTable[15] = {-15, -10, -5, 0, 1, 2, 3, 4, 6, 6, 7, 7, 8, 8, 9};

// Counts above 7 (only after promotions) keep the value of 3 to 7; 16 is the most two ranks hold.
const int32_t seventhRankBonus[17] = {0, 25, 100, 300, 300, 300, 300, 300, 300,
                                      300, 300, 300, 300, 300, 300, 300, 300};

// All 16 pawns on the board (the opening) keep the value of 7 to 15 pawns; larger counts (a set-up
// with more than eight pawns a side) read the last entry.
const int32_t bishopPairBonus[17] = {60, 60, 60, 60, 55, 40, 35, 30, 30,
                                     30, 30, 30, 30, 30, 30, 30, 30};
// clang-format on

namespace {

constexpr int32_t TrappedBishopCost = 180;

inline int32_t bounded(int64_t score) {
  if (score > EvaluationBound) return EvaluationBound;
  if (score < -EvaluationBound) return -EvaluationBound;
  return static_cast<int32_t>(score);
}

inline bool holds(const Position& p, int square, uint32_t code) { return p.board[square] == code; }

// The first trapped-bishop pattern that holds for White's bishops (a7, h7, b8, g8).
bool whiteBishopTrapped(const Position& p) {
  const Bitboard bishops = p.pieceBitboards[WhiteBishop];
  if (!(bishops & (squareBit(A7) | squareBit(B8) | squareBit(G8) | squareBit(H7)))) return false;
  if ((bishops & squareBit(A7)) && holds(p, B6, BlackPawn) && p.isSquareAttacked(B6, 0)) return true;
  if ((bishops & squareBit(H7)) && holds(p, G6, BlackPawn) && p.isSquareAttacked(G6, 0)) return true;
  if ((bishops & squareBit(B8)) && holds(p, C7, BlackPawn) && p.isSquareAttacked(C7, 0)) return true;
  if ((bishops & squareBit(G8)) && holds(p, F7, BlackPawn) && p.isSquareAttacked(F7, 0)) return true;
  return false;
}

bool blackBishopTrapped(const Position& p) {
  const Bitboard bishops = p.pieceBitboards[BlackBishop];
  if (!(bishops & (squareBit(A2) | squareBit(B1) | squareBit(G1) | squareBit(H2)))) return false;
  if ((bishops & squareBit(A2)) && holds(p, B3, WhitePawn) && p.isSquareAttacked(B3, 1)) return true;
  if ((bishops & squareBit(H2)) && holds(p, G3, WhitePawn) && p.isSquareAttacked(G3, 1)) return true;
  if ((bishops & squareBit(B1)) && holds(p, C2, WhitePawn) && p.isSquareAttacked(C2, 1)) return true;
  if ((bishops & squareBit(G1)) && holds(p, F2, WhitePawn) && p.isSquareAttacked(F2, 1)) return true;
  return false;
}

inline int32_t pairBonus(const Position& p) {
  int pawns = p.pawnCount[0] + p.pawnCount[1];
  if (pawns > 16) pawns = 16;
  if (pawns < 0) pawns = 0;
  return bishopPairBonus[pawns];
}

inline int32_t rookMobilityValue(const Position& p, int square) {
  int squares = p.rookMobility(square);
  if (squares > 14) squares = 14;
  if (squares < 0) squares = 0;
  return rookMobilityTable[squares];
}

}  // namespace

int32_t materialImbalance(const Position& p) {
  if (p.phase[1] <= 3 && p.phase[0] <= 3) return 0;
  const int whiteQueens = popCount(p.pieceBitboards[WhiteQueen]);
  const int blackQueens = popCount(p.pieceBitboards[BlackQueen]);
  const int dN = popCount(p.pieceBitboards[WhiteKnight] | p.pieceBitboards[WhiteBishop]) -
                 popCount(p.pieceBitboards[BlackKnight] | p.pieceBitboards[BlackBishop]);
  const int dM = popCount(p.pieceBitboards[WhiteRook]) + 2 * whiteQueens -
                 popCount(p.pieceBitboards[BlackRook]) - 2 * blackQueens;
  if (dN == 0 && dM == 0) {
    if (whiteQueens && !blackQueens) return 60;
    if (blackQueens && !whiteQueens) return -60;
    return 0;
  }
  if (dN == 0) return dM > 0 ? 120 : -120;
  if (dM == 0) return dN > 0 ? 120 : -120;
  if (dM == -1) {
    if (dN >= 2) return 120;
    if (dN == 1) return -30;
    return 0;
  }
  if (dM == 1) {
    if (dN <= -2) return -120;
    if (dN == -1) return 30;
    return 0;
  }
  if (dM == 2 || dM == -2) {
    if (dN >= 3) return 120;
    if (dN <= -3) return -120;
    return 0;
  }
  return 0;
}

int32_t whiteDevelopment(const Position& p) {
  if (settings.gameVariant != Variant::Normal) return 0;
  int32_t d = 0;
  if (holds(p, D2, WhitePawn) && p.board[D3] != Empty) d -= 5;
  if (holds(p, E2, WhitePawn) && p.board[E3] != Empty) d -= 5;
  if (holds(p, C2, WhitePawn) && holds(p, C3, WhiteKnight) && holds(p, D4, WhitePawn) &&
      holds(p, D5, BlackPawn))
    d -= 5;
  const Bitboard queens = p.pieceBitboards[WhiteQueen];
  if (queens) d += queenDevelopmentTable[lowestSquare(queens)];
  return d;
}

int32_t blackDevelopment(const Position& p) {
  if (settings.gameVariant != Variant::Normal) return 0;
  int32_t d = 0;
  if (holds(p, D7, BlackPawn) && p.board[D6] != Empty) d -= 5;
  if (holds(p, E7, BlackPawn) && p.board[E6] != Empty) d -= 5;
  if (holds(p, C7, BlackPawn) && holds(p, C6, BlackKnight) && holds(p, D5, BlackPawn) &&
      holds(p, D4, WhitePawn))
    d -= 5;
  const Bitboard queens = p.pieceBitboards[BlackQueen];
  if (queens) d += queenDevelopmentTable[highestSquare(queens) ^ 56];
  return d;
}

int32_t bishopSafeMobility(const Position& p, int square) {
  Bitboard reach = p.bishopAttacks(square);
  if (p.board[square] & 1) {  // a white bishop: black pawns attack toward rank 1
    const Bitboard pawns = p.pieceBitboards[BlackPawn];
    reach &= ~p.occupiedWhite;
    reach &= ~(((pawns & ~FileA) << 7) | ((pawns & ~FileH) << 9));
  } else {  // a black bishop: white pawns attack toward rank 8
    const Bitboard pawns = p.pieceBitboards[WhitePawn];
    reach &= ~p.occupiedBlack;
    reach &= ~(((pawns & ~FileA) >> 9) | ((pawns & ~FileH) >> 7));
  }
  return 3 * popCount(reach);
}

int32_t evaluate(const Position& p, int32_t alpha, int32_t beta) {
  // A position already evaluated answers at once.
  {
    int32_t cached;
    if (evalCache.probe(p.hashKey, cached)) return cached;
  }

  const Bitboard whitePawns = p.pieceBitboards[WhitePawn];
  const Bitboard blackPawns = p.pieceBitboards[BlackPawn];
  const Bitboard whiteKnights = p.pieceBitboards[WhiteKnight];
  const Bitboard blackKnights = p.pieceBitboards[BlackKnight];
  const Bitboard whiteBishops = p.pieceBitboards[WhiteBishop];
  const Bitboard blackBishops = p.pieceBitboards[BlackBishop];
  const Bitboard whiteRooks = p.pieceBitboards[WhiteRook];
  const Bitboard blackRooks = p.pieceBitboards[BlackRook];
  const Bitboard whiteQueens = p.pieceBitboards[WhiteQueen];
  const Bitboard blackQueens = p.pieceBitboards[BlackQueen];

  // Material and imbalance. The sums are formed in 64 bits: piece values are any signed
  // 16-bit numbers, and the bound below keeps the result out of the mate range.
  const int64_t materialBalance = int64_t(p.material[1]) - int64_t(p.material[0]);
  int64_t s = materialBalance + materialImbalance(p);

  // The endgame: either side's pieces worth at most 14 phase units (a queen and a rook, say).
  const bool endgame = p.phase[1] <= 14 || p.phase[0] <= 14;

  // Development, while the king-side right is held or a minor piece is still at home.
  if ((p.castling & CastleWhiteKing) || ((whiteKnights | whiteBishops) & Rank1))
    s += whiteDevelopment(p);
  if ((p.castling & CastleBlackKing) || ((blackKnights | blackBishops) & Rank8))
    s -= blackDevelopment(p);

  // Pawn structure, from the pawn hash or built anew.
  bool pawnHit;
  PawnHashEntry* entry = pawnHash.probe(p.pawnKey, pawnHit);
  if (!pawnHit) evaluatePawns(p, *entry);
  s += entry->score;

  // Rooks on the seventh (and eighth) against a king there.
  if ((whiteRooks & (Rank7 | Rank8)) && (p.kingSquare[1] >> 3) <= 1)
    s += seventhRankBonus[popCount((whiteRooks | whiteQueens) & (Rank7 | Rank8))];
  if ((blackRooks & (Rank2 | Rank1)) && (p.kingSquare[0] >> 3) >= 6)
    s -= seventhRankBonus[popCount((blackRooks | blackQueens) & (Rank2 | Rank1))];

  // Trapped bishops, at most once a side.
  if (whiteBishopTrapped(p)) s -= TrappedBishopCost;
  if (blackBishopTrapped(p)) s += TrappedBishopCost;

  // Bishop pair, or the bishop's colour against own pawns on it.
  if (popCount(whiteBishops) == 2) {
    s += pairBonus(p);
  } else if (whiteBishops & darkSquares) {
    s -= 4 * popCount(whitePawns & darkSquares);
  } else if (whiteBishops) {
    s -= 4 * popCount(whitePawns & lightSquares);
  }
  if (popCount(blackBishops) == 2) {
    s -= pairBonus(p);
  } else if (blackBishops & darkSquares) {
    s += 4 * popCount(blackPawns & darkSquares);
  } else if (blackBishops) {
    s += 4 * popCount(blackPawns & lightSquares);
  }

  // Lazy exit: outside the window by more than the largest positional swing seen.
  if (settings.lazyEval) {
    const int64_t q = p.sideToMove ? s : -s;
    const int64_t m = lazyMargin;
    if (q + m < alpha) {
      ++searchStats.lazyEvals;
      return bounded(q + m);
    }
    if (q - m > beta) {
      ++searchStats.lazyEvals;
      return bounded(q - m);
    }
  }

  ++searchStats.fullEvals;

  // Rooks: mobility, file, open and half-open files.
  for (Bitboard set = whiteRooks; set;) {
    const int square = popLowest(set);
    s += rookMobilityValue(p, square) + rookFileTable[square];
    const Bitboard file = fileMask[square & 7];
    if (!(whitePawns & file)) {
      if (!(blackPawns & file)) {
        s += 3;
        if (set & file) s += 10;  // another rook of ours still to come on this file
      } else {
        s += 8;
      }
    }
  }
  for (Bitboard set = blackRooks; set;) {
    const int square = popHighest(set);
    s -= rookMobilityValue(p, square) + rookFileTable[square ^ 56];
    const Bitboard file = fileMask[square & 7];
    if (!(blackPawns & file)) {
      if (!(whitePawns & file)) {
        s -= 3;
        if (set & file) s -= 10;
      } else {
        s -= 8;
      }
    }
  }

  // Bishops: outposts, table, safe mobility.
  for (Bitboard set = whiteBishops; set;) {
    const int square = popLowest(set);
    const int32_t o = outpostTable[square];
    if (o && !(blackPawns & northAdjacentSpan[square]))
      s += (entry->whitePawnAttackSet & squareBit(square)) ? 2 * o : o;
    s += bishopSquareTable[square] + bishopSafeMobility(p, square);
  }
  for (Bitboard set = blackBishops; set;) {
    const int square = popHighest(set);
    const int32_t o = outpostTable[square ^ 56];
    if (o && !(whitePawns & southAdjacentSpan[square]))
      s -= (entry->blackPawnAttackSet & squareBit(square)) ? 2 * o : o;
    s -= bishopSquareTable[square ^ 56] + bishopSafeMobility(p, square);
  }

  // Knights: outposts worth three more, and the table.
  for (Bitboard set = whiteKnights; set;) {
    const int square = popLowest(set);
    const int32_t o = outpostTable[square];
    if (o && !(blackPawns & northAdjacentSpan[square]))
      s += (entry->whitePawnAttackSet & squareBit(square)) ? 2 * (o + 3) : o + 3;
    s += knightSquareTable[square];
  }
  for (Bitboard set = blackKnights; set;) {
    const int square = popHighest(set);
    const int32_t o = outpostTable[square ^ 56];
    if (o && !(whitePawns & southAdjacentSpan[square]))
      s -= (entry->blackPawnAttackSet & squareBit(square)) ? 2 * (o + 3) : o + 3;
    s -= knightSquareTable[square ^ 56];
  }

  // Queens.
  for (Bitboard set = whiteQueens; set;) s += queenSquareTable[popLowest(set)];
  for (Bitboard set = blackQueens; set;) s -= queenSquareTable[popHighest(set) ^ 56];

  // Kings: table and shelter.
  const int32_t* kingTable = endgame ? kingEndgameTable : kingMiddlegameTable;
  s += kingTable[p.kingSquare[0]] + whiteKingSafety(p, *entry, endgame);
  s -= kingTable[p.kingSquare[1] ^ 56] + blackKingSafety(p, *entry, endgame);

  // The positional swing of this evaluation.
  int64_t swing = s - materialBalance;
  if (swing < 0) swing = -swing;
  if (swing > lazyMargin) lazyMargin = bounded(swing);

  // To the mover's view, bounded, cached.
  const int32_t r = bounded(p.sideToMove ? s : -s);
  evalCache.store(p.hashKey, r);
  return r;
}
