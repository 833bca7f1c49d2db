#include "engine/engine.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "engine/driver.h"
#include "platform/console.h"
#include "protocols/protocol.h"

Engine* engine = nullptr;

Engine::Engine() {
  log = new Log(this);
  // Standard output unbuffered, SIGPIPE ignored, everything written so far flushed. Standard
  // input is read only by the platform's line reader, never through stdio.
  initConsole();
}

Engine::~Engine() {
  delete protocol;
  protocol = nullptr;
  if (log) {
    log->owner = nullptr;
    log->close();
    delete log;
    log = nullptr;
  }
}

namespace {

// Formats into a stack buffer, or into heap storage for a longer text.
class FormattedText {
 public:
  FormattedText(const char* format, va_list args) {
    va_list again;
    va_copy(again, args);
    int length = vsnprintf(small, sizeof small, format, args);
    if (length < 0) {
      small[0] = '\0';
      length = 0;
    } else if (size_t(length) >= sizeof small) {
      large.resize(size_t(length) + 1);
      vsnprintf(large.data(), large.size(), format, again);
    }
    va_end(again);
    size_ = size_t(length);
  }
  const char* data() const { return large.empty() ? small : large.data(); }
  size_t size() const { return size_; }

 private:
  char small[2048];
  std::vector<char> large;
  size_t size_;
};

bool logIsOpen(Engine* engine) {
  return engine && engine->log && engine->log->isOpen && engine->log->file >= 0;
}

}  // namespace

void output(Engine* engine, const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormattedText text(format, args);
  va_end(args);
  writeStdout(text.data(), text.size());
  if (logIsOpen(engine)) engine->log->writeRaw(text.data(), text.size());
}

void logMessage(Engine* engine, const char* format, ...) {
  if (!logIsOpen(engine)) return;
  va_list args;
  va_start(args, format);
  FormattedText text(format, args);
  va_end(args);
  engine->log->writeRaw("## ", 3);
  engine->log->writeRaw(text.data(), text.size());
}

void shutdownEngine(int32_t exitCode) {
  if (engine) {
    Engine* ending = engine;
    // The protocol's closing note still reaches the open log.
    delete ending->protocol;
    ending->protocol = nullptr;
    if (ending->log) {
      ending->log->owner = nullptr;
      ending->log->close();
      delete ending->log;
      ending->log = nullptr;
    }
    engine = nullptr;
    delete ending;
  }
  exit(exitCode);
}

std::string tableFailureText(const char* note, uint64_t bytes) {
  constexpr uint64_t Megabyte = 1048576;
  if (bytes != 0 && bytes % Megabyte == 0)
    return std::string(note) + " (" + std::to_string(bytes / Megabyte) + " MB)";
  return std::string(note) + " (" + std::to_string(bytes) + " bytes)";
}

void tableAllocationFailed(const char* note, uint64_t bytes) {
  logMessage(engine, "%s\n", note);
  const std::string said = tableFailureText(note, bytes) + "\n";
  writeStderr(said.data(), said.size());
  if (engine != nullptr && engine->protocolKind == ProtocolKind::UCI)
    output(engine, "info string %s", said.c_str());
  shutdownEngine(1);
}

void runProtocolTurn(Engine* engine) {
  engine->protocol->run();
  if (engine->requestedKind == ProtocolKind::None) return;

  // The old object goes first (its closing note comes before the new constructor's notes);
  // protocolKind keeps naming it while the new one is built.
  delete engine->protocol;
  engine->protocol = nullptr;

  ProtocolKind kind = engine->requestedKind;
  Protocol* next = createProtocol(kind, engine);
  if (!next) {
    // A kind without a class in this build: stay in the console mode.
    logMessage(engine, "Protocol %u is not available; console mode goes on\n",
               static_cast<unsigned>(kind));
    kind = ProtocolKind::Extra;
    next = createProtocol(kind, engine);
    if (!next) shutdownEngine(1);
  }
  engine->protocol = next;
  engine->protocolKind = kind;
  engine->requestedKind = ProtocolKind::None;
}

void runProtocols() {
  for (;;) runProtocolTurn(engine);
}

namespace {
ProtocolFactory installedFactories[4];
bool factoriesChanged[4];
}  // namespace

Protocol* createProtocol(ProtocolKind kind, Engine* engine) {
  unsigned index = static_cast<unsigned>(kind);
  if (index >= 4) return nullptr;
  ProtocolFactory factory =
      factoriesChanged[index] ? installedFactories[index] : defaultProtocolFactory(kind);
  return factory ? factory(engine) : nullptr;
}

void setProtocolFactory(ProtocolKind kind, ProtocolFactory factory) {
  unsigned index = static_cast<unsigned>(kind);
  if (index >= 4) return;
  installedFactories[index] = factory;
  factoriesChanged[index] = true;
}
