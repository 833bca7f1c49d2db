/*
 * Holds the piece-value table, which is all zero until initPieceValues copies the settings into
 * it.
 */
#include "eval/piecevalues.h"

#include "board/types.h"
#include "engine/settings.h"

int32_t pieceValues[13] = {};
int32_t lazyMargin = 0;

// The table keeps copies, so a later change to a piece value in settings shows only after another
// call.
void initPieceValues() {
  pieceValues[Empty] = 0;
  pieceValues[WhitePawn] = pieceValues[BlackPawn] = settings.pawnValue;
  pieceValues[WhiteKnight] = pieceValues[BlackKnight] = settings.knightValue;
  pieceValues[WhiteKing] = pieceValues[BlackKing] = 50000;
  pieceValues[WhiteRook] = pieceValues[BlackRook] = settings.rookValue;
  pieceValues[WhiteQueen] = pieceValues[BlackQueen] = settings.queenValue;
  pieceValues[WhiteBishop] = pieceValues[BlackBishop] = settings.bishopValue;
}
