#include "book/bookgate.h"

#include <string>

#include "board/position.h"
#include "book/openingbook.h"
#include "engine/engine.h"
#include "engine/settings.h"
#include "search/searcher.h"

Move playBookMove(Position& pos) {
  if (!settings.ownBook) return 0;
  if (searcher.mode == SearchMode::Analyse || searcher.mode == SearchMode::Ponder) return 0;
  if (pos.bookGate >= 60) return 0;

  // The book lives for this one consultation: the file is opened now and closed on return.
  OpeningBook book(std::string(settings.bookFile));
  Move move = 0;
  book.chooseBookMove(move, pos);
  if (move == 0) return 0;

  const std::string san = moveToSan(pos, move);
  if (engine && engine->protocolKind == ProtocolKind::WB)
    output(engine, "0 1 0 0 %s (Book move)\n", san.c_str());
  searcher.bookMove = 1;
  searcher.score = 0;
  searcher.ponderMove = 0;
  return move;
}
