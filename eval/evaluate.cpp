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

// The evaluation's terms, in hundredths of a pawn.
// Material imbalance: minors are knights and bishops, majors rooks and twice the queens.
constexpr int32_t ImbalancePhaseLimit = 3;      // both sides at most this many phase units: none
constexpr int32_t QueenAgainstRooksBonus = 60;  // equal minors and majors, a queen against none
constexpr int32_t ImbalanceBonus = 120;         // more minors, or more majors, or a piece for pawns
constexpr int32_t ExchangeBonus = 30;           // a minor for a major the other way round
// Development (standard chess only).
constexpr int32_t BlockedCentrePawnCost = 5;  // d- or e-pawn at home with the square ahead taken
constexpr int32_t BlockedQueenPawnCost = 5;   // c-pawn behind its knight against d4/d5 pawns
// The endgame flag: either side's pieces worth at most this many phase units.
constexpr int32_t EndgamePhaseLimit = 14;
// Trapped bishops, once a side.
constexpr int32_t TrappedBishopCost = 180;
// Bishop colour: per own pawn on the squares of the lone bishop's colour.
constexpr int32_t BishopColourPawnCost = 4;
// Rooks on open and half-open files.
constexpr int32_t RookOpenFileBonus = 3;
constexpr int32_t RookDoubledOpenFileBonus = 10;  // another own rook still to come on that file
constexpr int32_t RookHalfOpenFileBonus = 8;      // only enemy pawns on the file
// Outposts: a knight's outpost is worth this much more than the table value.
constexpr int32_t KnightOutpostBonus = 3;
// Bishop mobility: per safe square.
constexpr int32_t BishopSafeSquareValue = 3;
// The largest rook mobility count the table holds.
constexpr int RookMobilityMax = 14;

inline int32_t bounded(int64_t score) {
  if (score > EvaluationBound) return EvaluationBound;
  if (score < -EvaluationBound) return -EvaluationBound;
  return static_cast<int32_t>(score);
}

inline bool holds(const Position& pos, int square, uint32_t code) {
  return pos.board[square] == code;
}

// The first trapped-bishop pattern that holds for White's bishops (a7, h7, b8, g8).
bool whiteBishopTrapped(const Position& pos) {
  const Bitboard bishops = pos.pieceBitboards[WhiteBishop];
  if (!(bishops & (squareBit(A7) | squareBit(B8) | squareBit(G8) | squareBit(H7)))) return false;
  if ((bishops & squareBit(A7)) && holds(pos, B6, BlackPawn) && pos.isSquareAttacked(B6, 0))
    return true;
  if ((bishops & squareBit(H7)) && holds(pos, G6, BlackPawn) && pos.isSquareAttacked(G6, 0))
    return true;
  if ((bishops & squareBit(B8)) && holds(pos, C7, BlackPawn) && pos.isSquareAttacked(C7, 0))
    return true;
  if ((bishops & squareBit(G8)) && holds(pos, F7, BlackPawn) && pos.isSquareAttacked(F7, 0))
    return true;
  return false;
}

bool blackBishopTrapped(const Position& pos) {
  const Bitboard bishops = pos.pieceBitboards[BlackBishop];
  if (!(bishops & (squareBit(A2) | squareBit(B1) | squareBit(G1) | squareBit(H2)))) return false;
  if ((bishops & squareBit(A2)) && holds(pos, B3, WhitePawn) && pos.isSquareAttacked(B3, 1))
    return true;
  if ((bishops & squareBit(H2)) && holds(pos, G3, WhitePawn) && pos.isSquareAttacked(G3, 1))
    return true;
  if ((bishops & squareBit(B1)) && holds(pos, C2, WhitePawn) && pos.isSquareAttacked(C2, 1))
    return true;
  if ((bishops & squareBit(G1)) && holds(pos, F2, WhitePawn) && pos.isSquareAttacked(F2, 1))
    return true;
  return false;
}

inline int32_t pairBonus(const Position& pos) {
  int pawns = pos.pawnCount[0] + pos.pawnCount[1];
  if (pawns > 16) pawns = 16;
  if (pawns < 0) pawns = 0;
  return bishopPairBonus[pawns];
}

inline int32_t rookMobilityValue(const Position& pos, int square) {
  int squares = pos.rookMobility(square);
  if (squares > RookMobilityMax) squares = RookMobilityMax;
  if (squares < 0) squares = 0;
  return rookMobilityTable[squares];
}

}  // namespace

int32_t materialImbalance(const Position& pos) {
  if (pos.phase[1] <= ImbalancePhaseLimit && pos.phase[0] <= ImbalancePhaseLimit) return 0;
  const int whiteQueens = popCount(pos.pieceBitboards[WhiteQueen]);
  const int blackQueens = popCount(pos.pieceBitboards[BlackQueen]);
  const int dN = popCount(pos.pieceBitboards[WhiteKnight] | pos.pieceBitboards[WhiteBishop]) -
                 popCount(pos.pieceBitboards[BlackKnight] | pos.pieceBitboards[BlackBishop]);
  const int dM = popCount(pos.pieceBitboards[WhiteRook]) + 2 * whiteQueens -
                 popCount(pos.pieceBitboards[BlackRook]) - 2 * blackQueens;
  if (dN == 0 && dM == 0) {
    if (whiteQueens && !blackQueens) return QueenAgainstRooksBonus;
    if (blackQueens && !whiteQueens) return -QueenAgainstRooksBonus;
    return 0;
  }
  if (dN == 0) return dM > 0 ? ImbalanceBonus : -ImbalanceBonus;
  if (dM == 0) return dN > 0 ? ImbalanceBonus : -ImbalanceBonus;
  if (dM == -1) {
    if (dN >= 2) return ImbalanceBonus;
    if (dN == 1) return -ExchangeBonus;
    return 0;
  }
  if (dM == 1) {
    if (dN <= -2) return -ImbalanceBonus;
    if (dN == -1) return ExchangeBonus;
    return 0;
  }
  if (dM == 2 || dM == -2) {
    if (dN >= 3) return ImbalanceBonus;
    if (dN <= -3) return -ImbalanceBonus;
    return 0;
  }
  return 0;
}

int32_t whiteDevelopment(const Position& pos) {
  if (settings.gameVariant != Variant::Normal) return 0;
  int32_t d = 0;
  if (holds(pos, D2, WhitePawn) && pos.board[D3] != Empty) d -= BlockedCentrePawnCost;
  if (holds(pos, E2, WhitePawn) && pos.board[E3] != Empty) d -= BlockedCentrePawnCost;
  if (holds(pos, C2, WhitePawn) && holds(pos, C3, WhiteKnight) && holds(pos, D4, WhitePawn) &&
      holds(pos, D5, BlackPawn))
    d -= BlockedQueenPawnCost;
  const Bitboard queens = pos.pieceBitboards[WhiteQueen];
  if (queens) d += queenDevelopmentTable[lowestSquare(queens)];
  return d;
}

int32_t blackDevelopment(const Position& pos) {
  if (settings.gameVariant != Variant::Normal) return 0;
  int32_t d = 0;
  if (holds(pos, D7, BlackPawn) && pos.board[D6] != Empty) d -= BlockedCentrePawnCost;
  if (holds(pos, E7, BlackPawn) && pos.board[E6] != Empty) d -= BlockedCentrePawnCost;
  if (holds(pos, C7, BlackPawn) && holds(pos, C6, BlackKnight) && holds(pos, D5, BlackPawn) &&
      holds(pos, D4, WhitePawn))
    d -= BlockedQueenPawnCost;
  const Bitboard queens = pos.pieceBitboards[BlackQueen];
  if (queens) d += queenDevelopmentTable[highestSquare(queens) ^ 56];
  return d;
}

namespace {

// The safe squares of a bishop of the colour (true White): those its reach holds apart from own
// men and the squares the enemy pawns attack. The evaluation's loops know the colour, so they
// read no board square for it.
template <bool White>
[[gnu::always_inline]] inline int32_t safeMobilityOf(const Position& pos, int square) {
  Bitboard reach = pos.bishopAttacks(square);
  if (White) {  // black pawns attack toward rank 1
    const Bitboard pawns = pos.pieceBitboards[BlackPawn];
    reach &= ~pos.occupiedWhite;
    reach &= ~(((pawns & ~FileA) << 7) | ((pawns & ~FileH) << 9));
  } else {  // white pawns attack toward rank 8
    const Bitboard pawns = pos.pieceBitboards[WhitePawn];
    reach &= ~pos.occupiedBlack;
    reach &= ~(((pawns & ~FileA) >> 9) | ((pawns & ~FileH) >> 7));
  }
  return BishopSafeSquareValue * popCount(reach);
}

}  // namespace

int32_t bishopSafeMobility(const Position& pos, int square) {
  return (pos.board[square] & 1) ? safeMobilityOf<true>(pos, square)
                                 : safeMobilityOf<false>(pos, square);
}

int32_t evaluate(const Position& pos, int32_t alpha, int32_t beta) {
  // A position already evaluated answers at once. The pawn entry is requested first, so that
  // on a miss its load overlaps the cache probe and the material terms before it is read.
  pawnHash.prefetch(pos.pawnKey);
  {
    int32_t cached;
    if (evalCache.probe(pos.hashKey, cached)) return cached;
  }

  const Bitboard whitePawns = pos.pieceBitboards[WhitePawn];
  const Bitboard blackPawns = pos.pieceBitboards[BlackPawn];
  const Bitboard whiteKnights = pos.pieceBitboards[WhiteKnight];
  const Bitboard blackKnights = pos.pieceBitboards[BlackKnight];
  const Bitboard whiteBishops = pos.pieceBitboards[WhiteBishop];
  const Bitboard blackBishops = pos.pieceBitboards[BlackBishop];
  const Bitboard whiteRooks = pos.pieceBitboards[WhiteRook];
  const Bitboard blackRooks = pos.pieceBitboards[BlackRook];
  const Bitboard whiteQueens = pos.pieceBitboards[WhiteQueen];
  const Bitboard blackQueens = pos.pieceBitboards[BlackQueen];

  // Material and imbalance. The sums are formed in 64 bits: piece values are any signed
  // 16-bit numbers, and the bound below keeps the result out of the mate range.
  const int64_t materialBalance = int64_t(pos.material[1]) - int64_t(pos.material[0]);
  int64_t s = materialBalance + materialImbalance(pos);

  // The endgame: either side's pieces worth at most 14 phase units (a queen and a rook, say).
  const bool endgame = pos.phase[1] <= EndgamePhaseLimit || pos.phase[0] <= EndgamePhaseLimit;

  // Development, while the king-side right is held or a minor piece is still at home.
  if ((pos.castling & CastleWhiteKing) || ((whiteKnights | whiteBishops) & Rank1))
    s += whiteDevelopment(pos);
  if ((pos.castling & CastleBlackKing) || ((blackKnights | blackBishops) & Rank8))
    s -= blackDevelopment(pos);

  // Pawn structure, from the pawn hash or built anew.
  bool pawnHit;
  PawnHashEntry* entry = pawnHash.probe(pos.pawnKey, pawnHit);
  if (!pawnHit) evaluatePawns(pos, *entry);
  s += entry->score;

  // Rooks on the seventh (and eighth) against a king there.
  if ((whiteRooks & (Rank7 | Rank8)) && (pos.kingSquare[1] >> 3) <= 1)
    s += seventhRankBonus[popCount((whiteRooks | whiteQueens) & (Rank7 | Rank8))];
  if ((blackRooks & (Rank2 | Rank1)) && (pos.kingSquare[0] >> 3) >= 6)
    s -= seventhRankBonus[popCount((blackRooks | blackQueens) & (Rank2 | Rank1))];

  // Trapped bishops, at most once a side.
  if (whiteBishopTrapped(pos)) s -= TrappedBishopCost;
  if (blackBishopTrapped(pos)) s += TrappedBishopCost;

  // Bishop pair, or the bishop's colour against own pawns on it.
  if (popCount(whiteBishops) == 2) {
    s += pairBonus(pos);
  } else if (whiteBishops & darkSquares) {
    s -= BishopColourPawnCost * popCount(whitePawns & darkSquares);
  } else if (whiteBishops) {
    s -= BishopColourPawnCost * popCount(whitePawns & lightSquares);
  }
  if (popCount(blackBishops) == 2) {
    s -= pairBonus(pos);
  } else if (blackBishops & darkSquares) {
    s += BishopColourPawnCost * popCount(blackPawns & darkSquares);
  } else if (blackBishops) {
    s += BishopColourPawnCost * popCount(blackPawns & lightSquares);
  }

  // Lazy exit: outside the window by more than the largest positional swing seen.
  if (settings.lazyEval) {
    const int64_t q = pos.sideToMove ? s : -s;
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
    s += rookMobilityValue(pos, square) + rookFileTable[square];
    const Bitboard file = fileMask[square & 7];
    if (!(whitePawns & file)) {
      if (!(blackPawns & file)) {
        s += RookOpenFileBonus;
        if (set & file) s += RookDoubledOpenFileBonus;
      } else {
        s += RookHalfOpenFileBonus;
      }
    }
  }
  for (Bitboard set = blackRooks; set;) {
    const int square = popHighest(set);
    s -= rookMobilityValue(pos, square) + rookFileTable[square ^ 56];
    const Bitboard file = fileMask[square & 7];
    if (!(blackPawns & file)) {
      if (!(whitePawns & file)) {
        s -= RookOpenFileBonus;
        if (set & file) s -= RookDoubledOpenFileBonus;
      } else {
        s -= RookHalfOpenFileBonus;
      }
    }
  }

  // Bishops: outposts, table, safe mobility.
  for (Bitboard set = whiteBishops; set;) {
    const int square = popLowest(set);
    const int32_t o = outpostTable[square];
    if (o && !(blackPawns & northAdjacentSpan[square]))
      s += (entry->whitePawnAttackSet & squareBit(square)) ? 2 * o : o;
    s += bishopSquareTable[square] + safeMobilityOf<true>(pos, square);
  }
  for (Bitboard set = blackBishops; set;) {
    const int square = popHighest(set);
    const int32_t o = outpostTable[square ^ 56];
    if (o && !(whitePawns & southAdjacentSpan[square]))
      s -= (entry->blackPawnAttackSet & squareBit(square)) ? 2 * o : o;
    s -= bishopSquareTable[square ^ 56] + safeMobilityOf<false>(pos, square);
  }

  // Knights: outposts worth three more, and the table.
  for (Bitboard set = whiteKnights; set;) {
    const int square = popLowest(set);
    const int32_t o = outpostTable[square];
    if (o && !(blackPawns & northAdjacentSpan[square]))
      s += (entry->whitePawnAttackSet & squareBit(square)) ? 2 * (o + KnightOutpostBonus)
                                                           : o + KnightOutpostBonus;
    s += knightSquareTable[square];
  }
  for (Bitboard set = blackKnights; set;) {
    const int square = popHighest(set);
    const int32_t o = outpostTable[square ^ 56];
    if (o && !(whitePawns & southAdjacentSpan[square]))
      s -= (entry->blackPawnAttackSet & squareBit(square)) ? 2 * (o + KnightOutpostBonus)
                                                           : o + KnightOutpostBonus;
    s -= knightSquareTable[square ^ 56];
  }

  // Queens.
  for (Bitboard set = whiteQueens; set;) s += queenSquareTable[popLowest(set)];
  for (Bitboard set = blackQueens; set;) s -= queenSquareTable[popHighest(set) ^ 56];

  // Kings: table and shelter.
  const int32_t* kingTable = endgame ? kingEndgameTable : kingMiddlegameTable;
  s += kingTable[pos.kingSquare[0]] + whiteKingSafety(pos, *entry, endgame);
  s -= kingTable[pos.kingSquare[1] ^ 56] + blackKingSafety(pos, *entry, endgame);

  // The positional swing of this evaluation.
  int64_t swing = s - materialBalance;
  if (swing < 0) swing = -swing;
  if (swing > lazyMargin) lazyMargin = bounded(swing);

  // To the mover's view, bounded, cached.
  const int32_t r = bounded(pos.sideToMove ? s : -s);
  evalCache.store(pos.hashKey, r);
  return r;
}
