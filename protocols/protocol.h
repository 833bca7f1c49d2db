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
  // The input has ended while a search runs (pollInput tells it once). The protocol decides
  // what that means for its search: this default ends the process at once with code 0. A
  // protocol that owes a reply stops the searches that have no limit as its stop command does
  // and lets the others run to their limit; after the reply its reading loop meets the end of
  // input and ends the process with code 0.
  virtual void inputEnded();

  Protocol(const Protocol&) = delete;
  Protocol& operator=(const Protocol&) = delete;

 protected:
  Engine* engine;  // the owning engine

  // The reading loop shared by the protocols: while finished is not set (tested before the
  // first read), read one line, copy it into the log, hand it to command().
  void readLoop(const uint8_t& finished);
};
