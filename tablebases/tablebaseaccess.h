#pragma once
// The engine's access to the endgame tablebases: start-up over a folder list, the decoder cache,
// the probe the search calls, and the "tbrep" report. One global instance, tablebases.
#include <cstdint>
#include <string>

#include "board/types.h"
#include "platform/tbprobe.h"

struct Position;

struct TablebaseAccess {
  // ---- fields, in this order ----
  uint32_t maxMen = 0;      // largest number of men (kings included) a registered table covers
  std::string folders;      // the folder list last registered
  uint32_t cacheBytes = 0;  // size of the cache buffer last handed to the probing code
  uint64_t probes = 0;      // probes since the program started; never reset
  uint64_t hits = 0;        // probes that gave an answer; never reset
  char* cache = nullptr;    // the decoder cache buffer (owned, kept until the process ends)
  // The probing code every call goes through (the Gaviota layer unless a test swaps it).
  TablebaseProbing* probing = &gaviotaProbing();

  TablebaseAccess() = default;
  TablebaseAccess(const TablebaseAccess&) = delete;
  TablebaseAccess& operator=(const TablebaseAccess&) = delete;

  // Registers the tables of the folder list (unless the same non-empty list is in use), then
  // sizes the cache to bytes when tables were found. Notes go to the log.
  void initTablebases(std::string folderList, uint32_t bytes);
  // Resizes the cache buffer and hands it to the probing code; nothing when no table is
  // registered. A refused non-zero size ends the process through tableAllocationFailed (exit code
  // 1).
  void allocateCache(uint32_t bytes);
  // The tablebase score of the position from the side to move's view, mate distances counted
  // from ply. False (score untouched) when the tables give no answer. Allocates nothing.
  bool probeTablebases(Position& pos, int32_t ply, int32_t& score);
  // The WinBoard "tbrep" report: "move -> score" for every legal move, through output.
  void reportTablebaseMoves(Position& pos);

  // Puts another probing code in place (tests); gives back the one that was in use.
  TablebaseProbing* setProbing(TablebaseProbing* replacement);
};

extern TablebaseAccess tablebases;

// Enters the squares of set into list at slots 3 * type + k (k = 0, 1, 2), in the probing
// code's numbering (a1 = 0), lowest engine square first, and gives back in count how many men
// the set holds. At most three are written, so a count above 3 leaves slots past the type's
// three untouched (the caller then has no table for the material).
void fillPieceList(uint32_t& count, uint32_t* list, uint32_t type, Bitboard set);

// The line "tbrep" prints for a move whose probe gives no answer (after "move -> ").
extern const char* const TablebaseNoAnswerText;
