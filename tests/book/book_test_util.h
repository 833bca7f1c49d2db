#pragma once
// Helpers of the book tests: streams that count and fail reads, and set-up of the engine's one
// position; the log is read through CapturedLog.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "board/position.h"
#include "book/bookrandom.h"
#include "book/bookstream.h"
#include "book/openingbook.h"
#include "engine/engine.h"
#include "engine/settings.h"
#include "search/searcher.h"
#include "tests/support/book_writer.h"
#include "tests/support/captured_log.h"
#include "tests/support/chess_text.h"
#include "tests/support/temp_dir.h"

// A file stream that counts its reads and can fail one of them, or act before one of them.
class ProbeStream : public BookStream {
 public:
  explicit ProbeStream(int failRead = 0) : failAt(failRead) {}
  bool open(const std::string& path) override {
    ++opens;
    return file.open(path);
  }
  void close() override { file.close(); }
  bool isOpen() const override { return file.isOpen(); }
  bool size(int64_t& bytes) override {
    if (!file.size(bytes)) return false;
    bytes += extraSize;
    return true;
  }
  bool readAt(int64_t offset, unsigned char* out, size_t count) override {
    ++reads;
    if (beforeRead) beforeRead(reads);
    if (reads == failAt) {
      // A failed read may leave anything in the buffer: here a record of all ones.
      for (size_t i = 0; i < count; ++i) out[i] = 0xFF;
      return false;
    }
    return file.readAt(offset, out, count);
  }

  int failAt;
  int64_t extraSize = 0;  // the size told is the file's plus this (a file that claims more)
  int reads = 0;
  int opens = 0;
  std::function<void(int)> beforeRead;

 private:
  FileBookStream file;
};

// The engine's position at the start of a new game, after the coordinate moves.
inline Position& newGameAfter(const std::string& moves) {
  initBoardOnce();
  settings.gameVariant = Variant::Normal;
  position.newGame();
  playCoordinateMoves(position, moves);
  return position;
}

// The engine's position set from a FEN (which also closes its book gate).
inline Position& positionFromFen(const char* fen) {
  initBoardOnce();
  settings.gameVariant = Variant::Normal;
  position.setFromFen(fen);
  return position;
}

// The book moves of the position in the book's own order (captures, then quiet moves), legal
// ones only.
inline std::vector<Move> legalBookOrder(Position& pos) {
  Move list[256];
  pos.generateCaptures(list);
  pos.generateQuietMoves(list);
  const int count = static_cast<int>(pos.moveCount);
  const bool inCheck = pos.isInCheck();
  std::vector<Move> out;
  for (int i = 0; i < count; ++i) {
    if (inCheck && Enroque(list[i]) != 0) continue;
    pos.makeMove(list, i);
    if (!pos.isMoverInCheck()) out.push_back(list[i]);
    pos.unmakeMove();
  }
  return out;
}

// The key of the child after the generated move with this coordinate text, legal or not.
inline uint64_t childKeyOfAnyMove(Position& pos, const std::string& text) {
  Move list[256];
  pos.generateCaptures(list);
  pos.generateQuietMoves(list);
  const int count = static_cast<int>(pos.moveCount);
  for (int i = 0; i < count; ++i) {
    if (moveToCoordinate(list[i]) != text) continue;
    pos.makeMove(list, i);
    uint64_t key = pos.hashKey;
    pos.unmakeMove();
    return key;
  }
  ADD_FAILURE() << "no generated move " << text;
  return 0;
}

inline uint64_t childKey(Position& pos, Move move) {
  pos.makeMove(&move, 0);
  uint64_t key = pos.hashKey;
  pos.unmakeMove();
  return key;
}

// Saves the settings and the searcher's fields the book touches, and puts them back.
class BookStateGuard {
 public:
  BookStateGuard()
      : savedSettings(settings),
        mode(searcher.mode),
        bookMove(searcher.bookMove),
        score(searcher.score),
        ponderMove(searcher.ponderMove) {}
  ~BookStateGuard() {
    settings = savedSettings;
    searcher.mode = mode;
    searcher.bookMove = bookMove;
    searcher.score = score;
    searcher.ponderMove = ponderMove;
  }

 private:
  Settings savedSettings;
  SearchMode mode;
  uint8_t bookMove;
  int32_t score;
  Move ponderMove;
};
