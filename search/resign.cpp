// The resignation test the WinBoard game loop applies after the engine's move.
#include "board/position.h"
#include "engine/settings.h"
#include "search/searcher.h"

bool Searcher::shouldResign() {
  return score <= settings.resignValue && !position->isInCheck() &&
         timeControl.opponentTime >= 20000 && iteration >= 6 && score >= -32267;
}
