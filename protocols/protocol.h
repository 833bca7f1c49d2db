#pragma once
// The protocol family: the console mode, UCI and WinBoard each derive from Protocol.
#include <cstdint>

struct Engine;

class Protocol {
 public:
  explicit Protocol(Engine* engine) : engine(engine) {}
  // Each class's destructor writes its closing note through logMessage.
  virtual ~Protocol() { engine = nullptr; }
  // Handles one input line: a null-terminated text as read, its newline included.
  virtual void command(const char* line) = 0;
  // Reads and handles lines until the protocol is finished.
  virtual void run() = 0;

  Protocol(const Protocol&) = delete;
  Protocol& operator=(const Protocol&) = delete;

 protected:
  Engine* engine;  // the owning engine

  // The reading loop shared by the protocols: while finished is not set (tested before the
  // first read), read one line, copy it into the log, hand it to command().
  void readLoop(const uint8_t& finished);
};
