// The parts of the transposition table that read the position: the stored move that still fits
// it, and the stored continuation of a variation.
#include <cstdio>
#include <string>

#include "board/position.h"
#include "search/transposition.h"

Move TranspositionTable::storedMove(Position& pos) const {
  if (!entries) return 0;
  const uint64_t key = pos.hashKey;
  const HashEntry& bucket = bucketFor(key);
  if (bucket.depthKey == key) {
    const Move move = bucket.depthMove;
    return (move != 0 && pos.isPseudoLegal(move)) ? move : 0;
  }
  if (bucket.alwaysKey == key) {
    const Move move = bucket.alwaysMove;
    if (move != 0 && pos.isPseudoLegal(move)) return move;
  }
  return 0;
}

void TranspositionTable::appendPvFromTable(Position& pos, int32_t limit, std::string& text,
                                           bool brackets, int coordinate) {
  limit--;
  if (limit <= 0) return;
  Move move = storedMove(pos);
  if (move == 0) return;

  pos.makeMove(&move, 0);
  if (!pos.isMoverInCheck()) {
    if (coordinate == 1) {
      text += moveToCoordinate(move);
      text += ' ';
    } else {
      if (pos.sideToMove == Black) {  // White made the move
        char number[16];
        std::snprintf(number, sizeof number, "%d.", pos.ply / 2 + 1);
        text += number;
      }
      // The SAN is read in the position before the move.
      pos.unmakeMove();
      const std::string san = moveToSan(pos, move);
      pos.makeMove(&move, 0);
      if (brackets) text += " <";
      text += san;
      if (brackets) text += "> ";
    }
    appendPvFromTable(pos, limit, text, brackets, coordinate);
  }
  pos.unmakeMove();
}
