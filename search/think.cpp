// think: the entry point of a search. Book move, ponder set-up, root list, the only move, time
// allotment, iterative deepening with aspiration windows over the root search, the expected
// reply, and the move to play.
#include <cstring>
#include <string>

#include "board/position.h"
#include "book/bookgate.h"
#include "engine/engine.h"
#include "engine/settings.h"
#include "eval/piecevalues.h"
#include "search/searchcontext.h"
#include "search/searcher.h"
#include "search/transposition.h"

using namespace searchContext;

namespace {

// The iterations a search may run: the iteration records hold 0 to 40.
constexpr uint32_t MaxIterations = 40;

// Whether the move leaves the mover's king safe in the position.
bool legalHere(Position& pos, Move move) {
  pos.makeMove(&move, 0);
  const bool legal = !moverInCheck(pos);
  pos.unmakeMove();
  return legal;
}

}  // namespace

void Searcher::think(Move& result, Position& given) {
  // A fresh search: counters, flags and the result cleared.
  if (&given != position) *position = given;
  Position& pos = *position;
  searchStats.clear();
  bookMove = 0;
  lazyMargin = 0;
  mayExtendTime = 1;
  stop = 0;
  result = 0;
  // A result left by an earlier search must not cut this one short: "set" means set now.
  gameResult = GameResult::None;
  rootCandidate = 0;

  // The opening book.
  const Move fromBook = playBookMove(pos);
  if (fromBook != 0) {
    result = fromBook;
    return;
  }

  // Pondering on the expected reply (UCI sends the position with it already played).
  if (mode == SearchMode::Ponder && !underUci() && pos.isLegalMove(ponderMove)) {
    output(engine, "Hint: %s\n", moveToSan(pos, ponderMove).c_str());
    const Move expected = ponderMove;
    pos.makeMove(&expected, 0);
  }

  // Whether the root is in check.
  const bool inCheck = pos.isInCheck();
  pos.inCheckAtPly[1] = inCheck ? 1 : 0;

  // The root list (UCI may have given it already).
  if (!(underUci() && rootMoveCount != 0)) {
    std::memset(rootMoves, 0, sizeof(rootMoves));
    if (inCheck) {
      pos.generateEvasions(rootMoves);
    } else {
      pos.generateCaptures(rootMoves);
      pos.generateQuietMoves(rootMoves);
    }
    rootMoveCount = pos.moveCount;
  }

  // The legal root moves and the last of them.
  int32_t lastLegal = 0;
  if (inCheck) {
    legalRootMoves = rootMoveCount;
    lastLegal = static_cast<int32_t>(rootMoveCount) - 1;
  } else {
    legalRootMoves = pos.countLegalMoves(rootMoves, static_cast<int32_t>(rootMoveCount), lastLegal);
  }

  // An only move is played at once.
  if (legalRootMoves == 1 && mode != SearchMode::Ponder) {
    ponderMove = 0;
    result = rootMoves[lastLegal];
    return;
  }

  // No legal move: the game is over.
  if (legalRootMoves == 0) {
    ponderMove = 0;
    if (mode != SearchMode::Ponder) {
      if (inCheck) {
        gameResult = pos.sideToMove == White ? GameResult::BlackMates : GameResult::WhiteMates;
      } else {
        gameResult = GameResult::Stalemate;
      }
    }
    return;
  }

  // Time: a budget for a timed search, none for a depth limit or an analysis.
  if (mode != SearchMode::Analyse && maxDepth == 40) {
    if (underWinBoard() && timeControl.type == TimeControlType::MovesPerPeriod) {
      timeControl.updateMovesToGo(pos.ply);
    } else {
      timeControl.movesToGo = 0;
    }
    timeControl.budget = timeControl.allotTime();
    if (mode != SearchMode::Ponder) {
      output(engine, "## (Think) Left time: %u Thinking time: %u\n", timeControl.ownTime,
             timeControl.budget);
    }
  } else {
    timeControl.budget = 0;
  }

  // A new age for the table; the per-search ordering tables and the principal variation
  // start empty.
  transpositionTable.nextAge();
  std::memset(pos.pvTable, 0, sizeof(pos.pvTable));
  std::memset(pos.pvLength, 0, sizeof(pos.pvLength));
  std::memset(rootMoveNodes, 0, sizeof(rootMoveNodes));
  std::memset(pos.history, 0, sizeof(pos.history));
  std::memset(pos.killer1, 0, sizeof(pos.killer1));
  std::memset(pos.killer2, 0, sizeof(pos.killer2));
  score = 0;

  // Progress of the iterations from the third on: a bound or an accepted iteration.
  auto reportBound = [&](int32_t value, int bound) {
    if (iteration < 3) return;
    if (underUci()) {
      postUciInfo(value, 0, bound);
    } else if (post) {
      postThinking(value, 0, bound, false, false, 0.0f);
    }
  };

  // Iterative deepening; never past the iteration records, nor past the depth cap.
  uint32_t lastIteration = maxDepth < MaxIterations ? maxDepth : MaxIterations;
  if (depthCap != 0 && depthCap < lastIteration) lastIteration = depthCap;
  const int32_t window = settings.aspirationWindow;

  uint32_t d = 1;
  for (; d <= lastIteration; ++d) {
    iteration = d;
    const int32_t depth = static_cast<int32_t>(16 * d + 8);

    // The full window at the first iteration, the aspiration window around the last score
    // after it.
    rootFailLow = 0;
    int32_t alpha = -MateScore, beta = MateScore;
    if (d > 1) {
      alpha = score - window;
      beta = score + window;
    }
    int32_t v = searchRoot(alpha, beta, depth, 1);
    int32_t last = v;
    if (gameResult != GameResult::None) break;

    if (v <= alpha && !stop) {
      // Fail low: is the best move as bad as that, or was the window too high?
      searchStats.aspirationResearches++;
      rootFailLow = 1;
      reportBound(v, 2);
      const int32_t w = searchRoot(-MateScore - 1, v + 1, depth, 1);
      last = w;
      if (!stop) rootFailLow = 0;
      if (gameResult != GameResult::None) break;
      if (w >= v + 1 && !stop) {
        searchStats.aspirationResearches++;
        rootFailLow = 0;
        reportBound(w, 1);
        last = searchRoot(-MateScore, MateScore, depth, 1);
        if (gameResult != GameResult::None) break;
      }
    } else if (v >= beta && !stop) {
      // Fail high: the move is taken at once; the re-search confirms its score.
      searchStats.aspirationResearches++;
      rootFailLow = 0;
      score = v;
      result = bestMove;
      reportBound(v, 1);
      const int32_t w = searchRoot(v - 1, MateScore + 1, depth, 1);
      last = w;
      if (gameResult != GameResult::None) break;
      if (w <= v - 1 && !stop) {
        searchStats.aspirationResearches++;
        rootFailLow = 1;
        reportBound(w, 2);
        last = searchRoot(-MateScore, MateScore, depth, 1);
        if (!stop) rootFailLow = 0;
        if (gameResult != GameResult::None) break;
      }
    }

    // Accept the iteration (also an interrupted one whose first move was searched).
    if (bestMove != 0 && !rootFailLow) {
      score = last;
      result = bestMove;
      nodesAtIteration[d] = searchStats.nodes;
      const float branching =
          nodesAtIteration[d - 1] == 0
              ? 0.0f
              : static_cast<float>(static_cast<double>(nodesAtIteration[d]) /
                                   static_cast<double>(nodesAtIteration[d - 1]));
      if (!stop && d >= 3) {
        if (underUci()) {
          postUciInfo(score, 0, 0);
        } else if (post) {
          postThinking(score, 1, 0, false, false, branching);
        }
      }
      if (score > 9000 && MateScore - score < static_cast<int32_t>(d)) break;
    }

    // A stopped search goes no deeper.
    if (stop) break;

    // Past two thirds of the budget no new iteration is begun.
    if (timeControl.budget != 0 && timeControl.type != TimeControlType::FixedPerMove &&
        mode != SearchMode::Ponder && mode != SearchMode::Analyse &&
        3ull * elapsedTime(startTime) > 2ull * timeControl.budget && d >= 3) {
      break;
    }
  }
  // A search that ran every iteration it was allowed ends with the last one searched.
  if (d > lastIteration) iteration = lastIteration;

  // Never "no move" while the root has a legal one; only a WinBoard root draw answers with
  // its result alone.
  const bool winBoardRootDraw =
      underWinBoard() &&
      (gameResult == GameResult::Repetition || gameResult == GameResult::InsufficientMaterial ||
       gameResult == GameResult::FiftyMoves);
  if (result == 0 && !winBoardRootDraw) {
    result = rootCandidate;
    for (uint32_t i = 0; result == 0 && i < rootMoveCount; ++i) {
      if (inCheck || legalHere(pos, rootMoves[i])) result = rootMoves[i];
    }
  }

  // The expected reply, kept only when it is legal after the move.
  ponderMove = 0;
  if (mode != SearchMode::Ponder && ponderEnabled && iteration > 2 && score > -MateBound &&
      score < MateBound && result != 0) {
    const Move played = result;
    pos.makeMove(&played, 0);
    const Move reply = transpositionTable.storedMove(pos);
    if (reply != 0 && pos.isLegalMove(reply)) {
      ponderMove = reply;
      logMessage(engine, "Ponder move: %s - Current score: %d\n", moveToCoordinate(reply).c_str(),
                 score);
    }
    pos.unmakeMove();
  }

  // A move that mates at once ends the game.
  if (score == MateScore - 2 && mode != SearchMode::Ponder) {
    ponderMove = 0;
    gameResult = pos.sideToMove == White ? GameResult::WhiteMates : GameResult::BlackMates;
  }

  // The statistics block goes into the log (UCI sends none).
  if (!underUci()) searchStats.printStatistics(pos, 0);
}
