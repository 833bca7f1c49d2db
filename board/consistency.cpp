#include "board/consistency.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/position.h"

namespace {

// The scratch record the board is rebuilt in: one, on the heap (a record is large), built on
// first use. Only the board is copied into it.
Position& scratch() {
  static Position* record = static_cast<Position*>(std::calloc(1, sizeof(Position)));
  return *record;
}

}  // namespace

std::string positionInconsistency(const Position& pos, bool keys) {
  Position& fresh = scratch();
  std::memcpy(fresh.board, pos.board, sizeof(pos.board));
  fresh.rebuildDerivedState();
  std::string what;
  for (int i = 0; i < 2; ++i) {
    if (fresh.material[i] != pos.material[i]) what += " material";
    if (fresh.pawnCount[i] != pos.pawnCount[i]) what += " pawnCount";
    if (fresh.pieceCount[i] != pos.pieceCount[i]) what += " pieceCount";
    if (fresh.phase[i] != pos.phase[i]) what += " phase";
    if (fresh.kingSquare[i] != pos.kingSquare[i]) what += " kingSquare";
  }
  for (int c = 1; c <= 12; ++c)
    if (c != WhiteKing && c != BlackKing && fresh.pieceBitboards[c] != pos.pieceBitboards[c])
      what += " pieceBitboards[" + std::to_string(c) + "]";
  if (fresh.occupiedWhite != pos.occupiedWhite) what += " occupiedWhite";
  if (fresh.occupiedBlack != pos.occupiedBlack) what += " occupiedBlack";
  if (fresh.occupiedRotated90 != pos.occupiedRotated90) what += " occupiedRotated90";
  if (fresh.occupiedA1H8 != pos.occupiedA1H8) what += " occupiedA1H8";
  if (fresh.occupiedA8H1 != pos.occupiedA8H1) what += " occupiedA8H1";
  if (pos.epSquare > NoSquare) {
    what += " epSquare";  // the key tables have no entry for it
  } else if (keys && pos.computeHashKey() != pos.hashKey) {
    what += " hashKey";
  }
  if (keys && pos.computePawnKey() != pos.pawnKey) what += " pawnKey";
  return what.empty() ? what : what.substr(1);
}

bool nullMoveOnStack(const Position& pos) {
  // Every kept record below the current ply holds the move made from it, a null move's record
  // the move 0 with the key before it; the cleared records below a set-up hold neither.
  for (int32_t i = pos.ply - 1; i >= 0 && i >= pos.oldestKeptPly(); --i) {
    const UndoRecord& r = pos.undoRecord(i);
    if (r.move != 0) continue;
    return r.hashKey != 0;
  }
  return false;
}

void checkPositionOrAbort(const Position& pos, const char* operation, Move move) {
  const std::string what = positionInconsistency(pos, !nullMoveOnStack(pos));
  if (what.empty()) return;
  std::fprintf(stderr, "position check failed after %s of move %08x (ply %d): %s differ\n%s\n",
               operation, static_cast<unsigned>(move), static_cast<int>(pos.ply), what.c_str(),
               pos.positionToFen().c_str());
  std::fflush(stderr);
  std::abort();
}
