#pragma once
// The WinBoard (xboard) protocol, version 2: the command handler for every search mode and the
// game loop that decides between thinking, pondering, analysing and reading the next line.
#include <cstdint>
#include <deque>
#include <string>

#include "engine/settings.h"
#include "protocols/protocol.h"

class WBProtocol : public Protocol {
 public:
  // Sends "feature done=0", reads the settings file, opens the log, allocates the hash tables,
  // starts the tablebases and a new game.
  explicit WBProtocol(Engine* engine);
  ~WBProtocol() override;
  void command(const char* line) override;
  void run() override;
  void inputEnded() override;

  uint8_t finished = 0;                  // set by "uci"; run returns when it is set
  int32_t protover = 1;                  // the version "protover" gave
  int32_t engineColour = 0;              // 1 White, 0 Black (side-to-move coding)
  int32_t resignCount = 0;               // engine moves after which the resign test held
  uint8_t forceMode = 0;                 // the engine plays neither side
  uint8_t gameOver = 0;                  // a result was received or announced
  char strMovDuranteBusqueda[256] = {};  // the opponent's move received while pondering

  // Beyond the classic fields: the state the loop needs to follow the interface exactly.
  uint8_t analysing = 0;                   // "analyze" until "exit"
  uint8_t illegalPosition = 0;             // the last "setboard" was refused: no search, no moves
  uint32_t depthCap = 0;                   // "sd": no iteration beyond it; 0 none
  Variant startVariant = Variant::Normal;  // the variant "new" puts back
  // Lines that arrived while a search was being stopped; handled by the loop, in order, as soon
  // as the search has returned (and, after pondering, the expected move has been taken back).
  std::deque<std::string> deferred;

  // One pass of the loop: decide, search or read one line. Exposed for the tests.
  void step();

 private:
  // Handlers of the four modes; words holds at least one word.
  void idleCommand(const char* line, char** words, int count);
  void thinkingCommand(const char* line, char** words, int count);
  void ponderingCommand(const char* line, char** words, int count);
  void analysingCommand(const char* line, char** words, int count);
  // "post", "nopost", "hard", "easy": act in every mode; true when the word was one of them.
  bool switchCommand(const char* word);
  // Keeps a line for the loop and stops the search; every later line waits behind it.
  void defer(const char* line);
  void stopSearch();
  // The loop's next pass starts a search on the engine's own move.
  bool willThink() const;

  void feature();
  void setLevel(char** words, int count);
  void setBoard(char** words, int count);
  void userMove(const char* text);
  void setSideToMove(uint32_t side);
  void takeBack(int moves);  // "undo" one move, "remove" two
  void newGame();

  // The loop's searches.
  void think();
  void ponder();
  void analyse();
  void announceMoveAndResult(uint32_t move);
  void endPonder();
  void answerPending();
  void readLine();
  void prepareClock();

  uint8_t suppressMove = 0;      // "force" or "result" arrived while thinking
  uint8_t exitRequested = 0;     // "exit" arrived while analysing
  uint8_t stoppedForLine = 0;    // a line the idle table acts on stopped the search
  uint8_t waitForLine = 0;       // the last think gave no move and no result
  uint8_t analysisFinished = 0;  // the last analysis ended by itself
  uint64_t finishedKey = 0;      // the position it ended on
  int32_t finishedPly = 0;
  std::string overlongPonderMove;        // a move text too long for strMovDuranteBusqueda
  std::deque<std::string> pendingPings;  // "ping" received while thinking
};

// Text helpers of the command handler, exposed for the tests.
// A decimal integer from the word's leading digits (optional sign); no number reads as 0;
// held within the 32-bit range.
int32_t wbInteger(const char* word);
// "level" BASE: minutes, or minutes:seconds; whatever follows is ignored. Centiseconds.
uint32_t wbBaseCentiseconds(const char* word);
// Seconds with an optional fraction ("12", "0.5"), as centiseconds; negative reads as 0.
uint32_t wbSecondsCentiseconds(const char* word);
