// The principal-variation text of the thinking and "info" lines: the root's variation from the
// triangular table, then the continuation stored in the transposition table.
#include <algorithm>
#include <cstdio>
#include <string>

#include "board/position.h"
#include "search/searcher.h"
#include "search/transposition.h"

// Writes the variation by playing it on pos: each move is put into text before it is made, so that
// SAN and move number fit the position it is played from. The transposition table then continues
// from the position reached, and the moves made here are taken back last. A mode other than 0 or 1
// leaves text empty.
void pvToText(Position& pos, std::string& text, int mode) {
  text.clear();
  if (mode != 0 && mode != 1) return;

  const int32_t length = std::min(pos.pvLength[1], PlyTableSize);
  const int32_t tableLimit = static_cast<int32_t>(searcher.iteration) + 1;
  int32_t made = 0;

  for (int32_t i = 1; i < length; ++i) {
    const Move move = pos.pvTable[1][i];
    if (mode == 0) {
      char number[32];
      if (pos.sideToMove == White) {
        std::snprintf(number, sizeof number, "%d. ", pos.ply / 2 + 1);
        text += number;
      } else if (i == 1) {
        // Only a variation that opens with Black needs this form: ply 23 gives "12. ... ".
        std::snprintf(number, sizeof number, "%d. ... ", pos.ply / 2 + 1);
        text += number;
      }
      text += moveToSan(pos, move);
    } else {
      text += moveToCoordinate(move);
    }
    text += ' ';
    pos.makeMove(pos.pvTable[1], i);
    ++made;
  }

  if (mode == 0) {
    transpositionTable.appendPvFromTable(pos, tableLimit, text, true, 0);
  } else {
    transpositionTable.appendPvFromTable(pos, tableLimit, text, false, 1);
  }

  for (int32_t i = 0; i < made; ++i) pos.unmakeMove();
}
