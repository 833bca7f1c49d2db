// The tablebase probe the search calls, and the "tbrep" report.
#include "board/position.h"
#include "board/tables.h"
#include "engine/engine.h"
#include "tablebases/tablebaseaccess.h"

const char* const TablebaseNoAnswerText = "no answer";

// Peels off the lowest set bit each turn. The count runs on past three although the slots stop
// there, which lets probeTablebases reject the material.
void fillPieceList(uint32_t& count, uint32_t* list, uint32_t type, Bitboard set) {
  uint32_t n = 0;
  uint32_t* slots = list + 3 * type;
  while (set) {
    const int square = __builtin_ctzll(set);
    set &= set - 1;
    if (n < 3) slots[n] = flipSquare[square];
    ++n;
  }
  count = n;
}

namespace {
// Piece codes of the five man types, White's then Black's.
constexpr uint32_t whiteCodes[5] = {WhitePawn, WhiteKnight, WhiteBishop, WhiteRook, WhiteQueen};
constexpr uint32_t blackCodes[5] = {BlackPawn, BlackKnight, BlackBishop, BlackRook, BlackQueen};
}  // namespace

bool TablebaseAccess::probeTablebases(Position& pos, int32_t ply, int32_t& score) {
  ++probes;
  uint32_t whiteList[16];
  uint32_t blackList[16];
  uint32_t counts[10];
  uint32_t most = 0;
  for (uint32_t type = 0; type < 5; ++type) {
    fillPieceList(counts[type], whiteList, type, pos.pieceBitboards[whiteCodes[type]]);
    fillPieceList(counts[5 + type], blackList, type, pos.pieceBitboards[blackCodes[type]]);
    // The OR exceeds 3 exactly when some count does: 1 | 2 gives 3 and passes, 4 | 1 gives 5 and
    // fails.
    most |= counts[type] | counts[5 + type];
  }
  // No table holds more than three men of one type on a side.
  if (most > 3) return false;
  int32_t id = probing->findTableByMaterial(counts);
  if (id == 0) return false;
  whiteList[15] = flipSquare[pos.kingSquare[0]];
  blackList[15] = flipSquare[pos.kingSquare[1]];

  const bool whiteToMove = pos.sideToMove == White;
  uint32_t side;
  const uint32_t* firstList;
  const uint32_t* secondList;
  uint32_t invert;
  // The sign of id tells which colour plays the table's first side. When it is negative the lists
  // swap, and side 0 means Black to move.
  if (id > 0) {
    side = whiteToMove ? 0 : 1;
    firstList = whiteList;
    secondList = blackList;
    invert = 0;
  } else {
    side = whiteToMove ? 1 : 0;
    firstList = blackList;
    secondList = whiteList;
    invert = 1;
    id = -id;
  }
  const TableDescriptor& descriptor = probing->tableDescriptor(id);
  // A symmetric table is looked up under entry 0 whichever side is to move.
  if (!descriptor.registered[descriptor.symmetric ? 0 : side]) return false;

  const uint32_t enPassant = pos.epSquare < 64 ? flipSquare[pos.epSquare] : TablebaseNoEnPassant;
  const uint64_t index = probing->tableIndex(id, side, firstList, secondList, enPassant, invert);
  const int32_t v = probing->probeTableValue(id, side, index);
  if (v == TablebaseNoAnswer) return false;
  ++hits;
  // One step of v is worth two plies, and a larger ply lowers a win and raises a loss. At ply 1, v
  // = 32766 gives 32765 and v = -32766 gives -32766.
  if (v == 0)
    score = 0;
  else if (v > 0)
    score = 2 * v - 32766 - ply;
  else
    score = 2 * v + 32765 + ply;
  return true;
}

void TablebaseAccess::reportTablebaseMoves(Position& pos) {
  Move moves[256];
  const bool inCheck = pos.isInCheck();
  if (inCheck) {
    pos.generateEvasions(moves);
  } else {
    pos.generateCaptures(moves);
    pos.generateQuietMoves(moves);
  }
  const int32_t count = int32_t(pos.moveCount);
  for (int32_t i = 0; i < count; ++i) {
    pos.makeMove(moves, i);
    // Evasions are taken as legal. The other generators may leave the mover's king in check, so
    // such a move is taken back and skipped.
    if (!inCheck && pos.isMoverInCheck()) {
      pos.unmakeMove();
      continue;
    }
    int32_t score = 0;
    const std::string text = moveToCoordinate(moves[i]);
    // The move is already made, so the score is the opponent's view: a negative number favours the
    // side that played it.
    if (probeTablebases(pos, 1, score))
      output(engine, "%s -> %d\n", text.c_str(), score);
    else
      output(engine, "%s -> %s\n", text.c_str(), TablebaseNoAnswerText);
    pos.unmakeMove();
  }
}
