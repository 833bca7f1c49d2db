#pragma once
// The engine object, the protocol driver and the small console services every subsystem uses.
#include <cstdint>
#include <deque>
#include <string>

#include "engine/log.h"

class Protocol;

enum class ProtocolKind : uint32_t {
  None = 0,
  Extra = 1,  // console mode
  UCI = 2,
  WB = 3,  // WinBoard / xboard
};

struct Engine {
  ProtocolKind protocolKind = ProtocolKind::None;   // the protocol object now running
  ProtocolKind requestedKind = ProtocolKind::None;  // asked for by a command handler
  Log* log = nullptr;                               // owned
  Protocol* protocol = nullptr;                     // the current protocol object, owned

  // Makes the log, sets up standard output (unbuffered, SIGPIPE ignored).
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
};

// The one engine object, created by main; null before.
extern Engine* engine;

// Global texts.
extern const std::string versionText;  // the version number alone
extern const std::string engineName;   // "Brenvo " and the version
extern const std::string infoText;     // "Beta"

// A reply to the interface: printf-style text to standard output, flushed at once, and copied
// into the log while it is open. Outside text (input, file contents) only ever goes in as a
// "%s" argument, never as the format.
void output(Engine* engine, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A note into the log only ("## " and the text) while it is open; otherwise nothing.
void logMessage(Engine* engine, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Orderly end of the process: deletes the protocol object (its closing note still reaches the
// log), closes the log, frees the engine, exits with exitCode. Never returns.
[[noreturn]] void shutdownEngine(int32_t exitCode);

// A table that cannot be had ends the engine, and says why first: note (the log's note, without
// its newline) goes into the log as ever; then the note with the size asked for (tableFailureText)
// goes to standard error, and under UCI to the interface as an "info string" as well, so that
// an interface that sees the engine go knows the reason; then shutdownEngine(1).
[[noreturn]] void tableAllocationFailed(const char* note, uint64_t bytes);
// note and the size: "Problem creating main hash table! (1024 MB)", in whole megabytes when the
// size is a multiple of one, else in bytes ("I couldn't allocate EGTB cache (16 bytes)").
std::string tableFailureText(const char* note, uint64_t bytes);

// The protocol driver: runs the current protocol, switches protocols on request. Never returns.
[[noreturn]] void runProtocols();
// One turn of the driver: the current protocol's run, then the switch when one was requested.
void runProtocolTurn(Engine* engine);

// Splits a command line at blanks into a null-terminated array of newly allocated words;
// null when memory runs out. freeTokens frees every word and the array (null is accepted).
char** tokenize(const char* line);
void freeTokens(char** tokens);
// Number of words in a tokenize array.
int tokenCount(char* const* tokens);

// Non-zero when a whole input line is waiting (or input has ended); never blocks.
uint32_t inputAvailable();

// When input is waiting: reads one line, copies it into the log and hands it to the current
// protocol's command; returns true. Returns false when nothing was waiting. Called by the
// search's stop test. When the input has ended (every line taken), the first call tells the
// current protocol through Protocol::inputEnded and returns true; later calls return false,
// so the search goes on as the protocol decided.
bool pollInput();

// Blocking read of the next input line like readInputLine, but at the end of input (or on a
// read error) it returns false instead of ending the process. For a loop inside a command
// that still owes its reply (such as UCI's held bestmove).
bool tryReadInputLine(std::string& line);
// True when the input has ended and no line is left to read.
bool inputHasEnded();
// Puts lines already read back in front of the input, in their order: the reading loop and
// pollInput take them again (without copying them into the log a second time).
void unreadInputLines(const std::deque<std::string>& lines);

// Blocking read of the next input line into line (newline kept, a CR before it dropped),
// copied into the log exactly as read. End of input or a read error ends the process through
// shutdownEngine(0). Every reading loop of the protocols and tools uses this.
void readInputLine(std::string& line);

// Console extras that no command reaches.
// A framed block of lines around engineName, through output.
void printBanner(Engine* engine);
// Moves the terminal cursor of standard output to column, row (0-based); nothing when
// standard output is not a terminal.
void moveCursor(uint16_t column, uint16_t row);
// The cursor row of standard output. Asking a terminal would mean reading its answer from
// standard input, which only the line reader reads, so this answers 0.
int16_t cursorRow();
