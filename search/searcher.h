#pragma once
// The search's engine-wide state: the searcher, the counters of the running search and the clock
// record, with their enumerations and the clock operations.
#include <cstdint>

#include "board/types.h"
#include "platform/clock.h"

struct Position;
extern Position position;  // the one board record (board/position.h)

// What the searcher is doing; an odd value means a search is running.
enum class SearchMode : uint32_t { Idle = 0, Think = 1, Ponder = 3, Analyse = 5 };

constexpr bool isSearching(SearchMode mode) { return (static_cast<uint32_t>(mode) & 1u) != 0; }

// End of the game as found by the search or the WinBoard loop.
enum class GameResult : uint32_t {
  None = 0,
  Stalemate = 1,
  BlackMates = 2,
  WhiteMates = 3,
  FiftyMoves = 4,
  Repetition = 5,
  InsufficientMaterial = 6,
};

// Kind of time control; 0 (None) after a UCI "go" without "movetime".
enum class TimeControlType : uint32_t {
  None = 0,
  BaseIncrement = 1,
  MovesPerPeriod = 2,
  SuddenDeath = 3,
  FixedPerMove = 4,
};

// Counters of one search, cleared at the start of every search. All are 32-bit except the node
// count and the poll mark, which run in 64 bits so that a long analysis (past 2^32 nodes) keeps
// polling its input.
struct SearchStats {
  uint32_t ttStores = 0;
  uint32_t ttProbes = 0;
  uint32_t ttHits = 0;
  uint32_t evalCacheStores = 0;
  uint32_t evalCacheProbes = 0;
  uint32_t evalCacheHits = 0;
  uint32_t pawnHashStores = 0;
  uint32_t pawnHashProbes = 0;
  uint32_t pawnHashHits = 0;
  uint32_t nullTriesMin = 0;
  uint32_t nullTriesMax = 0;
  uint32_t nullCutsMin = 0;
  uint32_t nullCutsMax = 0;
  uint32_t seeCuts = 0;
  uint32_t aspirationResearches = 0;
  uint32_t iidSearches = 0;
  uint32_t futilityCuts = 0;
  uint32_t razorReductions = 0;
  uint32_t deltaCuts = 0;
  uint32_t qsearchChecks = 0;    // never raised
  uint32_t qsearchEvasions = 0;  // never raised
  uint32_t extCheck = 0;
  uint32_t extOneReply = 0;
  uint32_t extMateThreat = 0;
  uint32_t extRecapture = 0;
  uint32_t extPawnPush = 0;
  uint32_t extPawnEnding = 0;
  uint32_t fullEvals = 0;
  uint32_t lazyEvals = 0;
  uint32_t firstMoveFailHighs = 0;
  uint32_t failHighs = 0;
  uint32_t scoutSearches = 0;
  uint32_t pvsResearches = 0;
  uint32_t fullWindowSearches = 0;
  uint64_t nodes = 0;     // 64-bit: see above
  uint32_t qNodes = 0;
  uint64_t nextPoll = 0;  // node count at which the stop test next polls the input; not a statistic

  // Every counter to 0, nextPoll included.
  void clear();
  // Adds every counter but nextPoll of the other record to this one (32-bit counters wrap at 2^32).
  void add(SearchStats other);
  // Writes the statistics block into the log (kind 0; no other kind is requested).
  void printStatistics(Position& pos, int kind);
};

// The clock record; all times in centiseconds.
struct TimeControl {
  TimeControlType type = TimeControlType::None;
  uint32_t budget = 0;  // thinking time for the current move; 0 = no time limit
  uint32_t movesToGo = 0;
  uint32_t ownTime = 0;
  uint32_t opponentTime = 0;
  uint32_t ownBase = 0;
  uint32_t opponentBase = 0;
  uint32_t ownIncrement = 0;
  uint32_t opponentIncrement = 0;
  uint32_t movesPerPeriod = 0;  // 0 = not a moves-per-period control
  uint32_t fixedTime = 0;       // 0 = none
  // The ply at which the game was set up (WinBoard "new", "setboard" or "level"): periods of a
  // moves-per-period control count from there. clear() keeps it.
  int32_t periodStartPly = 0;

  // Every field 0 (type None), periodStartPly kept.
  void clear();
  // The clock of a new game: 40 moves in 5 minutes for both sides.
  void setDefault();
  // The setters; each first clears the whole record. Times in centiseconds.
  void setMovesPerPeriod(uint32_t moves, uint32_t baseCentiseconds);
  void setBaseIncrement(uint32_t baseCentiseconds, uint32_t incrementCentiseconds);
  void setSuddenDeath(uint32_t baseCentiseconds);
  void setFixedTime(uint32_t centiseconds);

  // movesToGo from the position's ply (moves-per-period controls), counting the moves made
  // since periodStartPly.
  void updateMovesToGo(int32_t ply);
  // The thinking time for one move; the caller stores it in budget.
  uint32_t allotTime() const;
  // Doubles budget when enough time is left; false when it is not.
  bool extendTime();
};

// The one search object. Fields are read and written directly by the search, the protocols, the
// EPD runner and perft.
struct Searcher {
  Move rootMoves[256] = {};
  SearchMode mode = SearchMode::Idle;
  uint32_t rootMoveCount = 0;  // 0 makes think generate the root moves
  uint32_t selDepth = 0;
  uint32_t iteration = 0;
  uint32_t maxDepth = 0;  // 40 marks a timed search
  GameResult gameResult = GameResult::None;
  Move ponderMove = 0;
  uint64_t hashPonder = 0;
  int32_t score = 0;
  uint8_t post = 1;
  uint8_t bookMove = 0;
  char currentMoveText[256] = {};
  uint32_t nodeLimit = 0;
  uint32_t startTime = 0;
  Position* position = nullptr;  // always the global position
  Move bestMove = 0;
  uint32_t legalRootMoves = 0;
  uint32_t rootMovesTotal = 0;
  uint32_t rootMovesLeft = 0;
  int32_t perftDepth = 0;
  uint8_t ponderEnabled = 1;
  uint8_t stop = 0;
  uint64_t perftCounts[16] = {};  // 64-bit: perft counts pass 2^32
  uint64_t nodesAtIteration[41] = {};  // node counts (SearchStats::nodes) are 64-bit
  uint32_t rootMoveNodes[256] = {};
  uint8_t mayExtendTime = 0;
  uint8_t rootFailLow = 0;
  uint8_t followPV = 0;
  // 0 none; otherwise think runs no iteration beyond it, also in a timed search (the time rules
  // stay as they are).
  uint32_t depthCap = 0;
  // The best root move found so far in this search, else the root move begun: what think answers
  // when no iteration was accepted but the root has legal moves.
  Move rootCandidate = 0;

  // Start values: start time now, the global position, idle, post and ponder on.
  Searcher();

  // The stop test, called at every node of the search: polls the input every 20000 nodes
  // (5000 while pondering) and tests the clock. True when the search must return at once.
  // Between polls it costs one comparison.
  bool checkStop();
  // The part of the stop test past that comparison (search/stoptest.cpp).
  bool pollAndTestClock();

  // Operations of the other search files (declared here so every part sees one record).
  void think(Move& move, Position& pos);
  bool shouldResign();
  int32_t searchRoot(int32_t alpha, int32_t beta, int32_t depth, int32_t ply);
  int32_t search(int32_t alpha, int32_t beta, int32_t depth, int32_t ply, bool allowNull,
                 bool parentRecaptured);
  int32_t quiesce(int32_t alpha, int32_t beta, int32_t ply, bool checkRepetition);
  void postUciInfo(int32_t score, int kind, int bound);
  void postThinking(int32_t score, int iterationDone, int bound, bool noMainLine, bool statusLine,
                    float branchingFactor);
  void postStatus();
  void runPerft(Position& pos, int32_t depth);
  void countPerftNodes(int32_t ply);
  // Divide: the perft count split by root move.
  void runDivide(Position& pos, int32_t depth);
  uint64_t countDivideNodes(int32_t ply);
  // Move ordering and search helpers (search/ordering.cpp; tt's edit). They work on the tables
  // of *position (pvTable, pvLength, history, killer1, killer2).
  void orderMoves(const Move* moves, int32_t* scores, int32_t* exchange, int32_t count,
                  Move hashMove, int32_t ply);
  Move pickNextMove(Move& move, int32_t& index, const Move* moves, int32_t* scores,
                    int32_t count);
  void updatePv(int32_t ply, Move move);
  void updateHistory(Move move, int32_t depth);
  void updateKillers(Move move, int32_t ply);
  void limitExtension(int32_t& extension, int32_t ply);
};

extern Searcher searcher;
extern SearchStats searchStats;
extern TimeControl timeControl;

inline bool Searcher::checkStop() {
  if (searchStats.nodes <= searchStats.nextPoll) return false;
  return pollAndTestClock();
}

// The centisecond clock is currentTime() and the time since a start elapsedTime(start), both in
// platform/clock.h. Stores the current centisecond time into the field.
void startClock(uint32_t& field);
