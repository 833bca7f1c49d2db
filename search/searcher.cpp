/*
 * Starts the searcher idle, with its clock running from construction.
 */
#include "search/searcher.h"

Searcher::Searcher() {
  startTime = currentTime();
  // The :: is needed: plain position names the member.
  position = &::position;
  mode = SearchMode::Idle;
  ponderEnabled = 1;
  post = 1;
}
