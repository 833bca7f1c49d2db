// PENDING: stand-ins until the search lands (weak, so the real definitions replace them).
#include "search/searcher.h"
__attribute__((weak)) void Searcher::think(Move& move, Position&) { move = 0; }
__attribute__((weak)) bool Searcher::shouldResign() { return false; }
__attribute__((weak)) void Searcher::postStatus() {}
