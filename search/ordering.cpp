// Move ordering and the small helpers of the search: scoring, selection, the principal-variation
// table, history, killers and the extension cap.
#include "search/ordering.h"

#include <algorithm>

#include "board/position.h"
#include "search/searcher.h"

using namespace ordering;

// Fills scores for pickNextMove and exchange for the caller, both by the index of the move;
// quiesce later reads exchange to skip losing captures. The moves must not have been made yet,
// because the mover is looked up on the board.
void Searcher::orderMoves(const Move* moves, int32_t* scores, int32_t* exchange, int32_t count,
                          Move hashMove, int32_t ply) {
  Position& pos = *position;
  const uint32_t moverIsBlack = pos.sideToMove == Black ? 1u : 0u;

  for (int32_t i = 0; i < count; ++i) {
    const Move m = moves[i];
    if (Captura(m) != 0 || Promocion(m) != 0) {
      const int32_t s = pos.staticExchange(moverIsBlack, static_cast<int>(Destino(m)),
                                           static_cast<int>(Origen(m)), Promocion(m));
      exchange[i] = s;
      scores[i] = s >= 0 ? s + CaptureBonus : s;  // a losing capture ranks below quiet moves
    } else {
      exchange[i] = 0;
      scores[i] = 0;
    }
  }

  const Move killerA = pos.killer1[ply];
  const Move killerB = pos.killer2[ply];

  if (!followPV) {
    for (int32_t i = 0; i < count; ++i) {
      const Move m = moves[i];
      // History goes to captures too, on top of their exchange score.
      int32_t bonus = pos.history[pos.board[Origen(m)]][Destino(m)];
      if (m == hashMove) bonus += HashMoveBonus;
      if (m == killerA) {
        bonus += Killer1Bonus;
      } else if (m == killerB) {
        bonus += Killer2Bonus;
      }
      scores[i] += bonus;
    }
    return;
  }

  // Following the root's variation: the flag stays set only while this node holds its next move.
  followPV = 0;
  const Move pvMove = pos.pvTable[1][ply];
  // From the second iteration the root ranks moves by the nodes each took before, in place of
  // history and killers: 250000 nodes score 2500. searchRoot stores the counts by index, so
  // rootMoves must keep its order between iterations.
  const bool byRootNodes = ply == 1 && iteration >= 2;
  for (int32_t i = 0; i < count; ++i) {
    const Move m = moves[i];
    if (m == pvMove) {
      followPV = 1;
      scores[i] += HashMoveBonus;
    }
    if (m == hashMove) {
      scores[i] += HashMoveBonus;
    } else if (byRootNodes) {
      scores[i] += static_cast<int32_t>(rootMoveNodes[i] / 100u);
    } else {
      scores[i] += pos.history[pos.board[Origen(m)]][Destino(m)];
      if (m == killerA) {
        scores[i] += Killer1Bonus;
      } else if (m == killerB) {
        scores[i] += Killer2Bonus;
      }
    }
  }
}

// Selects one move per call and marks it taken in scores, so a cut-off saves sorting the rest.
// Equal scores go to the lower index.
Move Searcher::pickNextMove(Move& move, int32_t& index, const Move* moves, int32_t* scores,
                            int32_t count) {
  int32_t best = NoIndex;
  int32_t bestScore = TakenScore;
  for (int32_t i = 0; i < count; ++i) {
    if (scores[i] > bestScore) {
      bestScore = scores[i];
      best = i;
    }
  }
  // Also reached when count is 0; the returned 0 ends the callers' loops.
  if (best == NoIndex) {
    index = NoIndex;
    move = 0;
    return 0;
  }
  scores[best] = TakenScore;
  index = best;
  move = moves[best];
  return move;
}

// Puts the move in front of the child's line. Call it before a sibling is searched, which would
// overwrite row ply + 1. With ply 3 and a child length of 6, entries 4 and 5 are copied and the
// length becomes 6.
void Searcher::updatePv(int32_t ply, Move move) {
  Position& pos = *position;
  pos.pvTable[ply][ply] = move;
  const int32_t childLength = std::min(pos.pvLength[ply + 1], PlyTableSize);
  for (int32_t j = ply + 1; j < childLength; ++j) pos.pvTable[ply][j] = pos.pvTable[ply + 1][j];
  pos.pvLength[ply] = pos.pvLength[ply + 1];
}

// Needs the move taken back first, since the piece is read from its origin square. Depth counts 16
// per ply, so depth 80 adds 5.
void Searcher::updateHistory(Move move, int32_t depth) {
  Position& pos = *position;
  int32_t& counter = pos.history[pos.board[Origen(move)]][Destino(move)];
  // Saturating: an analysis of hours must not overflow the counter (or the scores built on it).
  int64_t value = static_cast<int64_t>(counter) + depth / 16;
  if (value > HistoryLimit) value = HistoryLimit;
  if (value < -HistoryLimit) value = -HistoryLimit;
  counter = static_cast<int32_t>(value);
}

void Searcher::updateKillers(Move move, int32_t ply) {
  Position& pos = *position;
  // Without this test a repeated killer would fill both slots and push out the second one.
  if (move == pos.killer1[ply]) return;
  pos.killer2[ply] = pos.killer1[ply];
  pos.killer1[ply] = move;
}

// Caps an extension at one ply (16), then fades it out between plies 2d and 4d so that extended
// lines end. In iteration 5 at ply 15, 16 becomes (20 - 15) * 16 / 10 = 8.
void Searcher::limitExtension(int32_t& extension, int32_t ply) {
  const int32_t d = static_cast<int32_t>(iteration);
  if (extension > 16) extension = 16;
  if (ply > 4 * d) {
    extension = 0;
  } else if (ply > 2 * d) {
    extension = (4 * d - ply) * extension / (2 * d);
  }
}
