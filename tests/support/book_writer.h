#pragma once
// Small opening books written by tests: records given by literal keys or by the positions that
// moves reach, sorted by unsigned key and written byte by byte in the book's little-endian
// format (key low 32 bits first, every field least significant byte first).
#include <cstdint>
#include <string>
#include <vector>

#include "board/types.h"

struct Position;

struct BookWriterRecord {
  uint64_t key;
  uint32_t whiteWins;
  uint32_t blackWins;
  uint32_t draws;
  uint32_t annotation;
};

// The 24 bytes of one record.
std::string encodeBookRecord(const BookWriterRecord& record);

// Plays coordinate moves ("e2e4 e7e5", blank-separated) on pos with makeMove; every move must
// be legal (a test failure is recorded otherwise). Returns the number of moves made.
int playCoordinateMoves(Position& pos, const std::string& moves);

// The hashKey of the position that the moves reach from a new game (of the current variant).
uint64_t keyAfterMoves(const std::string& moves);

class BookWriter {
 public:
  // A record with a literal key; a key added again replaces the earlier record.
  BookWriter& add(uint64_t key, uint32_t whiteWins, uint32_t blackWins, uint32_t draws,
                  uint32_t annotation = 0);
  // The position the moves reach from a new game ("" for the start position itself).
  BookWriter& addLine(const std::string& moves, uint32_t whiteWins, uint32_t blackWins,
                      uint32_t draws, uint32_t annotation = 0);
  // The position the coordinate move reaches from pos (pos is left as it was).
  BookWriter& addChild(Position& pos, const char* move, uint32_t whiteWins, uint32_t blackWins,
                       uint32_t draws, uint32_t annotation = 0);

  // The records in file order: ascending unsigned keys.
  std::vector<BookWriterRecord> sorted() const;
  // The whole file.
  std::string bytes() const;
  // Writes the file (created or truncated); false on failure.
  bool write(const std::string& path) const;
  size_t size() const { return records.size(); }

 private:
  std::vector<BookWriterRecord> records;
};
