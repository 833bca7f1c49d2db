#pragma once
// The opening book: a read-only file of 24-byte position records sorted by key, and the choice
// of a book move from the results and annotations stored for the positions a move reaches.
//
// File format (no header): records of
//   key         8 bytes  the position's hashKey, low 32 bits first
//   whiteWins   4 bytes
//   blackWins   4 bytes
//   draws       4 bytes
//   annotation  4 bytes  of the move that reached the position: 1 "!!", 2 "!", 4 "!?",
//                        8 "?!", 16 "?", 32 "??"; anything else none
// every field little-endian (least significant byte first), sorted by key as unsigned 64-bit
// numbers. Bytes of a partial last record are never read.
#include <cstdint>
#include <memory>
#include <string>

#include "board/types.h"
#include "book/bookstream.h"

struct Position;

constexpr int BookRecordSize = 24;

struct BookRecord {
  uint64_t key = 0;
  uint32_t whiteWins = 0;
  uint32_t blackWins = 0;
  uint32_t draws = 0;
  uint32_t annotation = 0;
};

// The record held by 24 bytes of the file, decoded byte by byte whatever the host's order.
BookRecord decodeBookRecord(const unsigned char* bytes);

// "!!" for 1, "!" for 2, "!?" for 4, "?!" for 8, "?" for 16, "??" for 32, " " otherwise.
const char* annotationText(uint32_t annotation);

class OpeningBook {
 public:
  OpeningBook();
  explicit OpeningBook(const std::string& fileName);
  // A book that reads through the given stream (tests).
  OpeningBook(const std::string& fileName, std::unique_ptr<BookStream> stream);
  ~OpeningBook();
  OpeningBook(const OpeningBook&) = delete;
  OpeningBook& operator=(const OpeningBook&) = delete;

  // (Re)opens the file for reading; the name is looked up ignoring case when it does not
  // exist as given. False when it cannot be opened (a folder of that name included).
  bool open();
  void close();

  // Looks up the position's hashKey by binary search over the file as it is now; true with
  // the record when found. Each step is one 24-byte read; a read that does not deliver a whole
  // record ends the lookup with false.
  bool findRecord(const Position& pos, BookRecord& record);

  // Opens the book once more; counts the legal moves of the position whose child is in the
  // book (a child that would occur a third time in the game is passed over) and sums the
  // children's results. Returns the sum of their games; every out is 0 when nothing is found
  // or the file cannot be opened.
  uint64_t sumChildRecords(Position& pos, uint32_t& bookMoves, uint64_t& whiteWins,
                           uint64_t& blackWins, uint64_t& draws);

  // The move to play from the book, also stored into move; 0 when the book offers none. Sets
  // the position's bookGate to 70 when some legal move would repeat a position a third time.
  // The position is left as it was.
  Move chooseBookMove(Move& move, Position& pos);

  const std::string& name() const { return fileName; }

 private:
  std::unique_ptr<BookStream> stream;
  std::string fileName;
};
