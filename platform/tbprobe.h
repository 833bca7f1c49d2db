#pragma once
// The tablebase probing code as the engine sees it: the few operations the probe and the
// start-up call, behind one small interface so that a test can put a scripted stand-in in place
// of the real tables. The real one (gaviotaProbing) is a thin layer over Debian's Gaviota
// tablebase library, reading Gaviota files of compression scheme 4 (*.gtb.cp4) of 3 to 5 men.
//
// Value scale of probeTableValue: 0 draw; 32767 no answer; any other positive v: the side to move
// mates in 32767 - v moves; any negative v: the side to move is mated in v + 32766 moves.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Largest table id (ids run 1 ... TablebaseMaxId; 0 is no table).
constexpr int32_t TablebaseMaxId = 145;

// The no-answer value of probeTableValue.
constexpr int32_t TablebaseNoAnswer = 32767;

// The en-passant value that means no en-passant square.
constexpr uint32_t TablebaseNoEnPassant = 127;

// The longest folder the library is handed. It joins a folder, "/", a table's file name and
// ".gtb.cp4" in a buffer of its own, with tb_MAXPATHLEN as its declared path length; a longer
// folder is left out of the registration (foldersLeftOut) and never reaches the library.
constexpr size_t TablebaseFolderLimit = 1009;

// What the probe reads about a table before it computes an index.
struct TableDescriptor {
  bool symmetric = false;               // both sides hold the same material
  bool registered[2] = {false, false};  // a file is registered for side 0 / side 1 to move
};

class TablebaseProbing {
 public:
  virtual ~TablebaseProbing() = default;

  // Drops every earlier registration and registers the tables of the folder list (folders
  // separated by "," or ";"; an empty list or piece is the working folder). Result: the largest
  // number of men, kings included, of a registered table; 0 when none. A table file that is no
  // regular file (a FIFO, a device, a folder) counts as missing and is never opened.
  virtual int32_t registerTablebases(const char* folders) = 0;
  // The folders of the last registerTablebases that were left out because they are longer
  // than TablebaseFolderLimit (as found on the disk, in list order).
  virtual std::vector<std::string> foldersLeftOut() const { return {}; }
  // Sizes the decoder cache. Non-zero: a cache is in use. 0 for fewer than 32 bytes, and for 0
  // bytes (the cache is then off).
  virtual int32_t setTablebaseCache(void* buffer, uint32_t bytes) = 0;
  // counts: White's pawns, knights, bishops, rooks, queens, then Black's. Positive id: the
  // table's first side is White's material; negative: the colours are exchanged; 0: no table.
  virtual int32_t findTableByMaterial(const uint32_t counts[10]) = 0;
  // The descriptor of table id (1 ... TablebaseMaxId).
  virtual const TableDescriptor& tableDescriptor(int32_t id) = 0;
  // The index calculator of table id (positive) for side to move side (0 first side, 1 second):
  // lists of 16 slots (slot 3 * type + k, type 0 pawn ... 4 queen, slot 15 the king; squares
  // a1 = 0 ... h8 = 63), the en-passant square in that numbering or 127, and the invert flag (1:
  // the first list holds Black's men).
  virtual uint64_t tableIndex(int32_t id, uint32_t side, const uint32_t* firstList,
                              const uint32_t* secondList, uint32_t enPassant, uint32_t invert) = 0;
  // The stored value of the position at index in table id (positive) for side to move side.
  virtual int32_t probeTableValue(int32_t id, uint32_t side, uint64_t index) = 0;
};

// The probing layer over the Gaviota library (one instance for the whole run).
TablebaseProbing& gaviotaProbing();
