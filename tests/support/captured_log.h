#pragma once
// What the engine writes into its log, caught in a temporary file for the life of an object.
#include <cstdio>
#include <memory>
#include <string>

#include "engine/engine.h"

// Sends an engine's log into a new temporary file for the life of the object and gives back the
// text written there since it started.
//
// Made without an engine, it builds an engine of its own (of the protocol kind given, with no
// protocol object yet) and makes it the global engine; at the end it deletes that engine (the
// protocol object given to it as well, whose closing notes still reach the log) and puts the
// previous global engine back. Made for an existing engine, it leaves the global engine alone and
// at the end puts that engine's previous log file and open state back; that engine must outlive
// the object.
//
// The text stays readable after the log was closed, and it includes what a child process forked
// while the object lives wrote into the log (the log's buffer is written out before every fork,
// so the child does not write the parent's text again).
class CapturedLog {
 public:
  explicit CapturedLog(ProtocolKind kind = ProtocolKind::None);
  explicit CapturedLog(Engine& target);
  ~CapturedLog();
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;

  // False when no temporary file could be made (the log then writes nothing).
  bool ok() const { return file_ >= 0; }
  // The engine whose log is caught.
  Engine& engine() const { return *target_; }

  // Everything written into the log since the object started.
  std::string textSinceStart() const;
  // What was written since the last call of takeNewText (since the start for the first call).
  std::string takeNewText();

 private:
  void attach();

  std::unique_ptr<Engine> own_;  // the engine built here, or none
  Engine* target_;
  Engine* previousGlobal_ = nullptr;
  int previousFile_ = -1;
  bool previousOpen_ = false;
  int file_ = -1;     // the temporary file handed to the log
  int reader_ = -1;   // a descriptor of its own on that file, for reading
  size_t taken_ = 0;  // bytes already given out by takeNewText
};
