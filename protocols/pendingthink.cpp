// Stand-in for the think routine until the search is part of the engine: no move.
#include "search/searcher.h"

__attribute__((weak)) void Searcher::think(Move& move, Position&) { move = 0; }
