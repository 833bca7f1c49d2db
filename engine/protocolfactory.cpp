// The protocol classes the driver can build. A protocol class is added here when it lands.
#include "engine/driver.h"
#include "protocols/extra.h"
#include "protocols/uci.h"

namespace {

Protocol* buildExtra(Engine* engine) { return new ExtraProtocol(engine); }
Protocol* buildUci(Engine* engine) { return new UCIProtocol(engine); }

// WB:  return new WBProtocol(engine) once protocols/wb lands.

}  // namespace

ProtocolFactory defaultProtocolFactory(ProtocolKind kind) {
  switch (kind) {
    case ProtocolKind::Extra:
      return buildExtra;
    case ProtocolKind::UCI:
      return buildUci;
    case ProtocolKind::WB:
      return nullptr;  // not built in yet
    default:
      return nullptr;
  }
}
