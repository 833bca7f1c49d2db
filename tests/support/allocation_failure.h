#pragma once
// Table allocations that fail, run in a child process: under an address-space limit far below
// what they ask for, the engine must note the failure in its log, say it on standard error (and
// under UCI as an "info string"), and exit with code 1.
#include <functional>
#include <string>

#include "engine/engine.h"

// What a child process gave: its exit code (128 + the signal when a signal ended it), the text
// of its log, and what it wrote to standard output and to standard error.
struct ChildRun {
  int exitCode = -1;
  std::string log;
  std::string standardOutput;
  std::string standardError;
};

// Runs body in a child process with a log of its own (an engine of protocol kind made the global
// engine; the child inherits it), standard output and standard error caught. body is not
// expected to return; if it does, the child exits with code 98.
ChildRun runInChild(const std::function<void()>& body, ProtocolKind kind = ProtocolKind::Extra);

// setSizes runs first (in the child, before the limit), then allocate, which must not return;
// said is the line the engine must write to standard error (newline included). The test is
// skipped in sanitizer builds, where memory limits do not work.
void expectAllocationFailureExit(const std::function<void()>& setSizes,
                                 const std::function<void()>& allocate,
                                 const std::string& expectedLog, const std::string& said);
