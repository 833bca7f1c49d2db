// The program entry: board tables and piece values, the engine, the console protocol, then the
// protocol driver, which never returns. Nothing is written to standard output here.
#include "board/tables.h"
#include "engine/engine.h"
#include "eval/piecevalues.h"
#include "protocols/extra.h"

int main() {
  initBoardTables();
  initPieceValues();
  engine = new Engine();
  engine->protocol = new ExtraProtocol(engine);
  engine->protocolKind = ProtocolKind::Extra;
  runProtocols();
}
