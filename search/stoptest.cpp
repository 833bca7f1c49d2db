// The stop test of the search: polls the input every few thousand nodes and tests the clock.
#include "engine/engine.h"
#include "search/searcher.h"

// checkStop (inline in the header) comes here once the node count has passed the poll mark.
bool Searcher::pollAndTestClock() {
  if (pollInput() && stop) return true;
  // The step goes onto the old mark, so the polls fall at fixed multiples of it.
  searchStats.nextPoll += mode == SearchMode::Ponder ? 5000 : 20000;

  if (timeControl.budget == 0 || maxDepth != 40 || mode == SearchMode::Ponder) return false;
  // The first two iterations take a few thousand nodes and are let run to their end, so that
  // the move comes from a search. Piece values far from the usual ones (every man worth the same
  // 2000, say) make almost every capture sequence worth a look, and then these iterations take
  // millions of nodes: once they alone have run past the whole budget, they stop too, without
  // the extension, and the root's best move so far is played.
  if (iteration < 3) {
    if (elapsedTime(startTime) <= timeControl.budget) return false;
    stop = 1;
    return true;
  }
  if (elapsedTime(startTime) < timeControl.budget) return false;

  // The budget is spent. Once per search, a root move that has just failed low may double it.
  if (mayExtendTime && rootFailLow) {
    logMessage(engine, "Intento extender el tiempo de búsqueda\n");
    logMessage(engine, "Tiempo usado: %ld\n", static_cast<long>(elapsedTime(startTime)));
    logMessage(engine, "Tiempo disponible: %lu\n",
               static_cast<unsigned long>(
                   static_cast<uint32_t>(timeControl.ownTime - elapsedTime(startTime))));
    if (timeControl.extendTime()) {
      mayExtendTime = 0;
      logMessage(engine, "Nuevo tiempo de búsqueda: %lu\n",
                 static_cast<unsigned long>(timeControl.budget));
      return false;
    }
    logMessage(engine, "Tiempo de búsqueda no extendido. Búsqueda terminada\n");
  }
  stop = 1;
  return true;
}
