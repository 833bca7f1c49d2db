// The root search of one iteration: every root move best first as a principal-variation search,
// the root's best move and score, progress lines, the fail-low mark for the time extension, the
// node count of each root move for the next iteration's order, and the end of the game at the
// root.
#include <cstring>
#include <string>

#include "board/position.h"
#include "engine/settings.h"
#include "search/searchcontext.h"
#include "search/searcher.h"
#include "search/transposition.h"

using namespace searchContext;

namespace {

void copyMoveText(char (&buffer)[256], const std::string& text) {
  const size_t length = text.size() < sizeof(buffer) - 1 ? text.size() : sizeof(buffer) - 1;
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}

}  // namespace

int32_t Searcher::searchRoot(int32_t alpha, int32_t beta, int32_t depth, int32_t ply) {
  Position& pos = *position;

  // The root is on the principal variation.
  followPV = 1;
  pos.pvLength[ply] = ply;
  int32_t best = -MateScore;
  int32_t movesSearched = 0;
  bestMove = 0;

  // Under WinBoard a third occurrence or too little material ends the game here.
  if (underWinBoard()) {
    int32_t inSearch = 0, inGame = 0;
    pos.countRepetitions(0, inSearch, inGame);
    const bool repeated = inGame >= 3;
    if (repeated || pos.isInsufficientMaterial()) {
      if (mode != SearchMode::Ponder) {
        gameResult = repeated ? GameResult::Repetition : GameResult::InsufficientMaterial;
      }
      pos.pvLength[ply] = 0;
      bestMove = 0;
      return 0;
    }
  }

  // The hash move and the mate-threat flag; no cut-off at the root.
  Move hashMove = 0;
  bool mateThreat = false;
  {
    int32_t hashScore = 0;
    bool allowNull = true;
    transpositionTable.probe(pos.hashKey, ply, beta, depth, hashMove, hashScore, mateThreat,
                             allowNull);
  }

  // A root in check searches one ply deeper.
  const bool inCheck = pos.inCheckAtPly[ply] != 0;
  if (inCheck) {
    depth += settings.checkExtension;
    searchStats.extCheck++;
  }

  // The root moves left to search, and their order.
  rootMovesTotal = rootMovesLeft = legalRootMoves;
  selDepth = 1;
  int32_t scores[256];
  int32_t exchange[256];
  const int32_t count = static_cast<int32_t>(rootMoveCount);
  orderMoves(rootMoves, scores, exchange, count, hashMove, ply);

  // Each root move in turn, best first.
  Move move;
  int32_t index;
  while (pickNextMove(move, index, rootMoves, scores, count) != 0) {
    if (underWinBoard()) {
      copyMoveText(currentMoveText, moveToSan(pos, move));
    } else {
      copyMoveText(currentMoveText, moveToCoordinate(move));
    }

    pos.makeMove(rootMoves, index);
    if (!inCheck && moverInCheck(pos)) {
      pos.unmakeMove();
      continue;
    }
    if (rootCandidate == 0) rootCandidate = move;

    const uint64_t nodesBefore = searchStats.nodes;
    int32_t extension = 0;
    if (pos.isInCheck()) {
      pos.inCheckAtPly[ply + 1] = 1;
      extension += settings.checkExtension;
      searchStats.extCheck++;
    } else {
      pos.inCheckAtPly[ply + 1] = 0;
    }
    if (pawnOnSeventh(pos, Destino(move))) {
      extension += settings.pawnPushExtension;
      searchStats.extPawnPush++;
    }

    rootMovesLeft -= 1;

    // Progress before the move is searched.
    if (underUci()) {
      if (iteration >= 3 && elapsedTime(startTime) >= (mode == SearchMode::Analyse ? 100u : 500u)) {
        postUciInfo(best, rootMovesTotal - rootMovesLeft == 1 ? 3 : 1, 0);
      }
    } else if (post && iteration >= 7 && mode == SearchMode::Analyse) {
      postThinking(best, 0, 0, true, true, 0.0f);
    }

    const int32_t newDepth = depth + extension - 16;
    int32_t v;
    if (movesSearched == 0 || iteration == 1) {
      v = newDepth < 16 ? -quiesce(-beta, -alpha, ply + 1, true)
                        : -search(-beta, -alpha, newDepth, ply + 1, true, false);
      if (!stop && iteration >= 3 && v <= alpha) rootFailLow = 1;
    } else {
      v = newDepth < 16 ? -quiesce(-alpha - 1, -alpha, ply + 1, true)
                        : -search(-alpha - 1, -alpha, newDepth, ply + 1, true, false);
      if (v > alpha && v < beta && !stop) {
        v = newDepth < 16 ? -quiesce(-beta, -alpha, ply + 1, true)
                          : -search(-beta, -alpha, newDepth, ply + 1, true, false);
        if (v > alpha && !stop) {
          rootFailLow = 0;
          bestMove = move;
          best = v;
        }
      }
    }

    pos.unmakeMove();
    if (stop) {
      if (movesSearched == 0) bestMove = 0;
      return best;
    }

    if (v > best) {
      best = v;
      bestMove = move;
    }
    ++movesSearched;
    if (bestMove != 0) rootCandidate = bestMove;

    if (v > alpha) {
      if (Captura(move) == 0) {
        updateKillers(move, ply);
        updateHistory(move, depth);
      }
      bestMove = move;
      best = alpha = v;
      rootCandidate = move;
      transpositionTable.store(pos.hashKey, ply, v, LowerBound, move, mateThreat, depth);
      updatePv(ply, move);
      if (v >= beta) return v;
      if (iteration >= 3) {
        if (underUci()) {
          postUciInfo(v, 0, 0);
        } else if (post) {
          postThinking(v, 0, 0, false, false, 0.0f);
        }
      }
    }

    rootMoveNodes[index] = static_cast<uint32_t>(searchStats.nodes - nodesBefore);
  }

  // No legal move: mate or stalemate.
  if (movesSearched == 0) {
    if (mode != SearchMode::Ponder) {
      if (inCheck) {
        gameResult = pos.sideToMove == White ? GameResult::BlackMates : GameResult::WhiteMates;
      } else {
        gameResult = GameResult::Stalemate;
      }
      return best;
    }
  }

  // Draws that the rules declare once the moves are known.
  if (mode != SearchMode::Ponder) {
    bool drawn = false;
    if (pos.halfmoveClock > 100) {
      gameResult = GameResult::FiftyMoves;
      drawn = true;
    } else if (pos.isInsufficientMaterial()) {
      gameResult = GameResult::InsufficientMaterial;
      drawn = true;
    }
    if (drawn) {
      pos.pvLength[ply] = 0;
      bestMove = 0;
      return 0;
    }
  }

  return best;
}
