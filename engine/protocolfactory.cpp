// The protocol classes the driver can build. A protocol class is added here when it lands.
#include "engine/driver.h"
#include "protocols/extra.h"
#include "protocols/wb.h"

namespace {

Protocol* buildExtra(Engine* engine) { return new ExtraProtocol(engine); }

// UCI: return new UCIProtocol(engine) once protocols/uci lands.
Protocol* buildWB(Engine* engine) { return new WBProtocol(engine); }

}  // namespace

ProtocolFactory defaultProtocolFactory(ProtocolKind kind) {
  switch (kind) {
    case ProtocolKind::Extra:
      return buildExtra;
    case ProtocolKind::UCI:
      return nullptr;  // not built in yet
    case ProtocolKind::WB:
      return buildWB;
    default:
      return nullptr;
  }
}
