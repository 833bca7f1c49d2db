// The parts of the transposition table that read the position: the stored move that still fits
// it, and the stored continuation of a variation.
#include <cstdio>
#include <string>

#include "board/position.h"
#include "search/transposition.h"

Move TranspositionTable::storedMove(Position& position) const {
  if (!entries) return 0;
  const uint64_t key = position.hashKey;
  const HashEntry& bucket = bucketFor(key);
  if (bucket.depthKey == key) {
    const Move move = bucket.depthMove;
    return (move != 0 && position.isPseudoLegal(move)) ? move : 0;
  }
  if (bucket.alwaysKey == key) {
    const Move move = bucket.alwaysMove;
    if (move != 0 && position.isPseudoLegal(move)) return move;
  }
  return 0;
}

void TranspositionTable::appendPvFromTable(Position& position, int32_t limit, std::string& text,
                                           bool brackets, int coordinate) {
  limit--;
  if (limit <= 0) return;
  Move move = storedMove(position);
  if (move == 0) return;

  position.makeMove(&move, 0);
  if (!position.isMoverInCheck()) {
    if (coordinate == 1) {
      text += moveToCoordinate(move);
      text += ' ';
    } else {
      if (position.sideToMove == Black) {  // White made the move
        char number[16];
        std::snprintf(number, sizeof number, "%d.", position.ply / 2 + 1);
        text += number;
      }
      // The SAN is read in the position before the move.
      position.unmakeMove();
      const std::string san = moveToSan(position, move);
      position.makeMove(&move, 0);
      if (brackets) text += " <";
      text += san;
      if (brackets) text += "> ";
    }
    appendPvFromTable(position, limit, text, brackets, coordinate);
  }
  position.unmakeMove();
}
