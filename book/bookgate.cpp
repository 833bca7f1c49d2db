#include "book/bookgate.h"

#include "board/position.h"

Move playBookMove(Position& pos) {
  (void)pos;
  return 0;
}
