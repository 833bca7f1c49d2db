// The protocol classes the driver can build. A protocol class is added here when it lands.
#include "engine/driver.h"
#include "protocols/extra.h"
#include "protocols/uci.h"
#include "protocols/wb.h"

namespace {

Protocol* buildExtra(Engine* engine) { return new ExtraProtocol(engine); }
Protocol* buildUci(Engine* engine) { return new UCIProtocol(engine); }
Protocol* buildWB(Engine* engine) { return new WBProtocol(engine); }

}  // namespace

ProtocolFactory defaultProtocolFactory(ProtocolKind kind) {
  switch (kind) {
    case ProtocolKind::Extra:
      return buildExtra;
    case ProtocolKind::UCI:
      return buildUci;
    case ProtocolKind::WB:
      return buildWB;
    default:
      return nullptr;
  }
}
