#pragma once
// The console mode: the protocol that runs when the program starts. It leaves with "uci" or
// "xboard", runs the test tools on "evaltest" and "epdtest", ends on "quit", and answers
// nothing else.
#include <cstdint>

#include "protocols/protocol.h"

class ExtraProtocol : public Protocol {
 public:
  explicit ExtraProtocol(Engine* engine);
  ~ExtraProtocol() override;
  void command(const char* line) override;
  void run() override;

 private:
  uint8_t finished = 0;  // set by "uci" and "xboard"
};
