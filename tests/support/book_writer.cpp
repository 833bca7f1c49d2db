/*
 * Turns literal keys or played moves into book records and serialises them. Moves are played on a
 * position to obtain its hashKey, and every record then goes through add. Nothing is ordered until
 * output: write takes its data from bytes, which encodes the sorted copy, so records may be added
 * in any order, even after an earlier write. An illegal move is recorded as a test failure and
 * play stops there.
 */
#include "tests/support/book_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>

#include "board/position.h"
#include "tests/support/chess_text.h"

namespace {

// Shifting keeps the result independent of the host's byte order: 0x01020304 is appended as 04 03
// 02 01.
void putLittle32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::string encodeBookRecord(const BookWriterRecord& record) {
  std::string out;
  putLittle32(out, static_cast<uint32_t>(record.key));
  putLittle32(out, static_cast<uint32_t>(record.key >> 32));
  putLittle32(out, record.whiteWins);
  putLittle32(out, record.blackWins);
  putLittle32(out, record.draws);
  putLittle32(out, record.annotation);
  return out;
}

int playCoordinateMoves(Position& pos, const std::string& moves) {
  std::istringstream words(moves);
  std::string word;
  int made = 0;
  while (words >> word) {
    const Move move = parseCoordinateMove(pos, word.c_str());
    EXPECT_NE(move, 0u) << "not a legal move: " << word << " after " << made << " moves";
    // The later words assume this move was played, so they are dropped; pos keeps the moves made
    // so far.
    if (move == 0) break;
    pos.makeMove(&move, 0);
    ++made;
  }
  return made;
}

uint64_t keyAfterMoves(const std::string& moves) {
  initBoardOnce();
  std::unique_ptr<Position> pos(new Position());
  pos->newGame();
  playCoordinateMoves(*pos, moves);
  return pos->hashKey;
}

BookWriter& BookWriter::add(uint64_t key, uint32_t whiteWins, uint32_t blackWins, uint32_t draws,
                            uint32_t annotation) {
  // Erasing first keeps the keys unique, so the sort meets no ties and the order in the file is
  // fully determined.
  records.erase(std::remove_if(records.begin(), records.end(),
                               [key](const BookWriterRecord& r) { return r.key == key; }),
                records.end());
  records.push_back({key, whiteWins, blackWins, draws, annotation});
  return *this;
}

BookWriter& BookWriter::addLine(const std::string& moves, uint32_t whiteWins, uint32_t blackWins,
                                uint32_t draws, uint32_t annotation) {
  return add(keyAfterMoves(moves), whiteWins, blackWins, draws, annotation);
}

BookWriter& BookWriter::addChild(Position& pos, const char* move, uint32_t whiteWins,
                                 uint32_t blackWins, uint32_t draws, uint32_t annotation) {
  const Move found = parseCoordinateMove(pos, move);
  EXPECT_NE(found, 0u) << "not a legal move: " << move;
  if (found == 0) return *this;
  pos.makeMove(&found, 0);
  // Read between makeMove and unmakeMove, while pos still stands on the child position.
  const uint64_t key = pos.hashKey;
  pos.unmakeMove();
  return add(key, whiteWins, blackWins, draws, annotation);
}

std::vector<BookWriterRecord> BookWriter::sorted() const {
  std::vector<BookWriterRecord> out = records;
  std::sort(out.begin(), out.end(),
            [](const BookWriterRecord& a, const BookWriterRecord& b) { return a.key < b.key; });
  return out;
}

std::string BookWriter::bytes() const {
  std::string out;
  for (const BookWriterRecord& record : sorted()) out += encodeBookRecord(record);
  return out;
}

bool BookWriter::write(const std::string& path) const {
  const std::string data = bytes();
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = fwrite(data.data(), 1, data.size(), file) == data.size();
  // fclose is evaluated first so the file is closed even after a short write; it also flushes, so
  // a write error may show only here.
  return fclose(file) == 0 && ok;
}
