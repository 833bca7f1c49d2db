// The recursive principal-variation alpha-beta search below the root: null move, internal
// iterative deepening, extensions, futility pruning and razoring, tablebase probes and the draw
// rules.
#include "board/position.h"
#include "engine/settings.h"
#include "eval/piecevalues.h"
#include "search/searchcontext.h"
#include "search/searcher.h"
#include "search/transposition.h"
#include "tablebases/tablebaseaccess.h"

using namespace searchContext;

namespace {

// Whether the probe may look at this node. At plies 1 and 2 always; deeper only when the move
// that led to the node captured or promoted, so that the first node of a new material balance is
// the one probed. A null move's record (move 0) opens no gate.
inline bool tablebaseGateOpen(const Position& pos, int32_t ply) {
  if (ply <= 2) return true;
  const Move led = pos.undoRecord(pos.ply - 1).move;
  return (Captura(led) | Promocion(led)) != 0;
}

}  // namespace

int32_t Searcher::search(int32_t alpha, int32_t beta, int32_t depth, int32_t ply, bool allowNull,
                         bool parentRecaptured) {
  Position& pos = *position;

  // Count the node; the stop test may end the search here.
  searchStats.nodes++;
  if (checkStop()) return 0;

  // Per-node state.
  pos.inCheckAtPly[ply + 1] = 0;
  const bool inCheck = pos.inCheckAtPly[ply] != 0;
  pos.pvLength[ply] = ply;
  int32_t movesSearched = 0;
  bool mateThreat = false;
  Move hashMove = 0;
  Move bestMove = 0;

  // The recursion never goes past ply 40.
  if (ply >= 40) return alpha;

  // Node limit (never in the first iteration).
  if (nodeLimit != 0 && searchStats.nodes >= nodeLimit && iteration >= 2) {
    stop = 1;
    return 0;
  }

  // Progress line of a long analysis.
  if ((searchStats.nodes & 0xFFFFFu) == 0 && mode == SearchMode::Analyse && iteration >= 3 &&
      underUci()) {
    postUciInfo(0, 2, 0);
  }

  // Repetition: one earlier occurrence beyond ply 2, two at plies 1 and 2.
  {
    int32_t inSearch = 0, inGame = 0;
    pos.countRepetitions(ply, inSearch, inGame);
    if (inSearch + inGame >= (ply > 2 ? 2 : 3)) return 0;
  }

  // Tablebases, within the nominal depth of the iteration.
  if (ply <= static_cast<int32_t>(iteration) &&
      static_cast<uint32_t>(menCount(pos)) <= tablebases.maxMen && tablebaseGateOpen(pos, ply)) {
    int32_t tbScore = 0;
    if (tablebases.probeTablebases(pos, ply, tbScore)) {
      if (tbScore != 0) return tbScore;
      const int32_t own = pos.material[pos.sideToMove & 1];
      const int32_t other = pos.material[(pos.sideToMove & 1) ^ 1];
      return own > other ? 1 : (own < other ? -1 : 0);
    }
  }

  // Too few men to mate.
  if (menCount(pos) < 4 && pos.isInsufficientMaterial()) return 0;

  // Transposition table: a bound that settles the node ends it.
  {
    int32_t hashScore = 0;
    const int32_t found = transpositionTable.probe(pos.hashKey, ply, beta, depth, hashMove,
                                                   hashScore, mateThreat, allowNull);
    if ((found == UpperBound && hashScore <= alpha) || (found == LowerBound && hashScore >= beta) ||
        found == Exact) {
      return hashScore;
    }
  }

  const int32_t entryAlpha = alpha;
  const uint32_t side = pos.sideToMove & 1;

  // Null move.
  if (settings.nullMove && allowNull && !inCheck && !mateThreat &&
      !(pos.phase[side] <= 5 && depth >= 112)) {
    int32_t reduction;
    if (depth > 96 && pos.phase[side] > 8) {
      reduction = settings.nullMoveMax;
      searchStats.nullTriesMax++;
    } else {
      reduction = settings.nullMoveMin;
      searchStats.nullTriesMin++;
    }
    const int32_t nullDepth = depth - reduction - 16;
    pos.makeNullMove();
    prefetchChildEntries(pos, nullDepth);
    const int32_t v = nullDepth < 16 ? -quiesce(-beta, 1 - beta, ply + 1, true)
                                     : -search(-beta, 1 - beta, nullDepth, ply + 1, false, false);
    pos.unmakeNullMove();
    if (stop) return 0;
    if (v >= beta) {
      if (reduction == settings.nullMoveMax) {
        searchStats.nullCutsMax++;
      } else {
        searchStats.nullCutsMin++;
      }
      transpositionTable.store(pos.hashKey, ply, v, LowerBound, 0, false, depth);
      return v;
    }
    if (v < -MateBound) mateThreat = true;
  }

  // Internal iterative deepening: no hash move on the principal variation.
  if (settings.iid && hashMove == 0 && followPV && depth >= 48 && allowNull) {
    searchStats.iidSearches++;
    const int32_t v = search(alpha, beta, depth - 32, ply, true, false);
    if (stop) return 0;
    if (v <= alpha) {
      searchStats.iidSearches++;
      search(-MateScore, beta, depth - 32, ply, true, false);
      if (stop) return 0;
    }
    hashMove = pos.pvTable[ply][ply];
  }

  // The moves, ordered.
  Move moves[256];
  int32_t scores[256];
  int32_t exchange[256];
  if (inCheck) {
    pos.generateEvasions(moves);
  } else {
    pos.generateAllMoves(moves);
  }
  const int32_t count = static_cast<int32_t>(pos.moveCount);
  if (count == 0) return inCheck ? ply - MateScore : 0;
  orderMoves(moves, scores, exchange, count, hashMove, ply);

  const Move ledHere = pos.undoRecord(pos.ply - 1).move;
  const bool futilityNode = settings.futility && ply > 4 && !inCheck;

  // Best first: each legal move with its extensions, the first with the full window.
  Move move;
  int32_t index;
  while (pickNextMove(move, index, moves, scores, count) != 0) {
    pos.makeMove(moves, index);
    prefetchChildEntries(pos, depth - 16);
    if (!inCheck && moverInCheck(pos)) {
      searchStats.nodes++;
      pos.unmakeMove();
      continue;
    }

    // Extensions.
    int32_t extension = 0;
    bool recaptured = false;
    if (pos.isInCheck()) {
      pos.inCheckAtPly[ply + 1] = 1;
      extension += settings.checkExtension;
      searchStats.extCheck++;
    } else {
      pos.inCheckAtPly[ply + 1] = 0;
    }
    if (mateThreat) {
      extension += settings.mateThreatExtension;
      searchStats.extMateThreat++;
    }
    if ((extension == 0 && !parentRecaptured && Captura(move) != 0 &&
         Destino(move) == Destino(ledHere) &&
         pieceValues[Captura(move)] == pieceValues[Captura(ledHere)]) ||
        Promocion(move) != 0) {
      extension += settings.recaptureExtension;
      searchStats.extRecapture++;
      recaptured = true;
    }
    if (pawnOnSeventh(pos, Destino(move))) {
      extension += settings.pawnPushExtension;
      searchStats.extPawnPush++;
    }
    if (Captura(move) != 0 && Captura(move) != WhitePawn && Captura(move) != BlackPawn &&
        pos.pieceCount[0] + pos.pieceCount[1] == 2) {
      extension += settings.pawnEndingExtension;
      searchStats.extPawnEnding++;
    }
    if (movesSearched == 0 && inCheck && count == 1) {
      extension += settings.oneReplyExtension;
      searchStats.extOneReply++;
    }
    limitExtension(extension, ply);

    int32_t v;
    if (movesSearched == 0) {
      const int32_t newDepth = depth + extension - 16;
      v = newDepth < 16 ? -quiesce(-beta, -alpha, ply + 1, true)
                        : -search(-beta, -alpha, newDepth, ply + 1, true, recaptured);
      searchStats.fullWindowSearches++;
    } else {
      bool futile = false;
      if (futilityNode && extension == 0 && alpha < MateBound && alpha > -MateBound) {
        const int32_t balance = pos.material[side] - pos.material[side ^ 1];
        if (depth < 48 && balance + 301 <= alpha) {
          searchStats.futilityCuts++;
          futile = true;
        } else if (depth >= 48 && depth <= 80 && balance + 901 <= alpha) {
          searchStats.razorReductions++;
          extension = -16;
        }
      }
      const int32_t newDepth = depth + extension - 16;
      v = (futile || newDepth < 16)
              ? -quiesce(-alpha - 1, -alpha, ply + 1, true)
              : -search(-alpha - 1, -alpha, newDepth, ply + 1, true, recaptured);
      searchStats.scoutSearches++;
      if (v > alpha && v < beta && !stop) {
        searchStats.pvsResearches++;
        v = newDepth < 16 ? -quiesce(-beta, -alpha, ply + 1, true)
                          : -search(-beta, -alpha, newDepth, ply + 1, true, recaptured);
      }
    }

    pos.unmakeMove();
    ++movesSearched;
    if (stop) return 0;

    if (v >= beta) {
      if (Captura(move) == 0) {
        updateHistory(move, depth);
        updateKillers(move, ply);
      }
      transpositionTable.store(pos.hashKey, ply, v, LowerBound, move, mateThreat, depth);
      if (movesSearched == 1) searchStats.firstMoveFailHighs++;
      searchStats.failHighs++;
      return v;
    }
    if (v > alpha) {
      alpha = v;
      bestMove = move;
      updatePv(ply, move);
    }
  }

  // Every move was illegal: mate or stalemate.
  if (movesSearched == 0) return inCheck ? ply - MateScore : 0;

  // Draw rules that need the moves searched first (a mated side stays mated).
  if (pos.halfmoveClock > 100) return 0;
  if (menCount(pos) < 4 && pos.isInsufficientMaterial()) return 0;

  // The node's result goes into the table: exact when a move raised alpha.
  transpositionTable.store(pos.hashKey, ply, alpha, alpha > entryAlpha ? Exact : UpperBound,
                           bestMove, mateThreat, depth);
  return alpha;
}
