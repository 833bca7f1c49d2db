// The quiescence search: stand pat on the static evaluation, then captures and promotions only,
// best exchange first, until the position is quiet.
#include "board/position.h"
#include "engine/settings.h"
#include "eval/evaluate.h"
#include "search/searchcontext.h"
#include "search/searcher.h"

using namespace searchContext;

int32_t Searcher::quiesce(int32_t alpha, int32_t beta, int32_t ply, bool checkRepetition) {
  Position& pos = *position;

  searchStats.nodes++;
  searchStats.qNodes++;
  if (checkStop()) return 0;

  pos.pvLength[ply] = ply;
  if (static_cast<uint32_t>(ply) > selDepth) selDepth = static_cast<uint32_t>(ply);

  if (checkRepetition) {
    int32_t inSearch = 0, inGame = 0;
    pos.countRepetitions(ply, inSearch, inGame);
    if (inSearch + inGame >= (ply > 2 ? 2 : 3)) return 0;
  }

  if (ply >= 64) return beta;

  // Stand pat.
  const int32_t standPat = evaluate(pos, alpha, beta);
  if (standPat > alpha) {
    if (standPat >= beta) return standPat;
    alpha = standPat;
  }

  Move moves[256];
  int32_t scores[256];
  int32_t exchange[256];
  pos.generateCaptures(moves);
  const int32_t count = static_cast<int32_t>(pos.moveCount);
  if (count == 0) return standPat;
  // Each child's stand pat first looks up its evaluation-cache entry: requested now, the loads
  // overlap the exchange evaluations of the ordering.
  for (int32_t i = 0; i < count; ++i) evalCache.prefetch(pos.hashKeyAfter(moves[i]));
  orderMoves(moves, scores, exchange, count, 0, ply);

  int32_t movesSearched = 0;
  Move move;
  int32_t index;
  while (pickNextMove(move, index, moves, scores, count) != 0) {
    if (exchange[index] < 0) {
      searchStats.seeCuts++;
      continue;
    }
    if (settings.deltaPrune && exchange[index] < alpha - standPat) {
      searchStats.deltaCuts++;
      continue;
    }
    pos.makeMove(moves, index);
    if (moverInCheck(pos)) {
      pos.unmakeMove();
      continue;
    }
    ++movesSearched;
    const int32_t v = -quiesce(-beta, -alpha, ply + 1, false);
    pos.unmakeMove();
    // A stopped child's score means nothing: every level returns 0 at once.
    if (stop) return 0;
    if (v >= beta) return v;
    if (v > alpha) {
      alpha = v;
      updatePv(ply, move);
    }
  }

  return movesSearched == 0 ? standPat : alpha;
}
