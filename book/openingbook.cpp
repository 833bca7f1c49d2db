/*
 * Picks a move by looking up, in a sorted file of results, the positions that the legal moves lead
 * to. chooseBookMove lets sumChildRecords count and total the matching children, then walks the
 * moves again to score them and adds a random share before taking the highest. Both walks make
 * moves on the caller's Position, look up the new hashKey with findRecord and unmake the move on
 * every path. findRecord needs an open stream, which both walks get from open.
 */
#include "book/openingbook.h"

#include "board/position.h"
#include "book/bookrandom.h"
#include "engine/engine.h"
#include "platform/pathlookup.h"

namespace {

// No size is passed to the generators, so this must hold the longest list of captures and quiet
// moves together.
constexpr int BookMoveListSize = 256;

uint32_t readLittle32(const unsigned char* bytes) {
  // Each byte is widened before its shift; a plain byte would become a signed int, and shifting it
  // by 24 could reach the sign bit.
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// The moves the book walks, in generator order: captures and promotions, then quiet moves.
int generateBookMoves(Position& pos, Move* list) {
  pos.generateCaptures(list);
  pos.generateQuietMoves(list);
  return static_cast<int>(pos.moveCount);
}

// Castling is generated with the quiet moves even in check, and the test after the move only
// asks whether the king stands attacked on its new square, so in check it is passed over.
bool skippedInCheck(Move move, bool inCheck) { return inCheck && Enroque(move) != 0; }

// The result of a book child for the side that moved into it, weighted by its annotation.
int64_t scoreOf(const BookRecord& record, bool whiteMoved) {
  const int64_t white = record.whiteWins, black = record.blackWins;
  // With 10 white wins, 4 black wins and 7 draws, White's move scores 3 + 6 = 9 and Black's 3 - 6
  // = -3; annotation 1 turns the 9 into 36, annotation 8 into 4.
  int64_t s = static_cast<int64_t>(record.draws / 2) + (whiteMoved ? white - black : black - white);
  switch (record.annotation) {
    case 1: return s * 4;
    case 2: return s * 3;
    case 4: return s * 2;
    case 8: return s / 2;
    case 16: return s / 3;
    case 32: return s / 4;
    default: return s;
  }
}

}  // namespace

BookRecord decodeBookRecord(const unsigned char* bytes) {
  BookRecord record;
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  record.key = static_cast<uint64_t>(readLittle32(bytes)) |
               static_cast<uint64_t>(readLittle32(bytes + 4)) << 32;
  record.whiteWins = readLittle32(bytes + 8);
  record.blackWins = readLittle32(bytes + 12);
  record.draws = readLittle32(bytes + 16);
  record.annotation = readLittle32(bytes + 20);
  return record;
}

const char* annotationText(uint32_t annotation) {
  switch (annotation) {
    case 1: return "!!";
    case 2: return "!";
    case 4: return "!?";
    case 8: return "?!";
    case 16: return "?";
    case 32: return "??";
    default: return " ";
  }
}

OpeningBook::OpeningBook() : OpeningBook(std::string()) {}

OpeningBook::OpeningBook(const std::string& fileName)
    : stream(new FileBookStream), fileName(fileName) {}

// Inside the parentheses both names mean the parameters. A null stream is accepted: open and
// findRecord then return false.
OpeningBook::OpeningBook(const std::string& fileName, std::unique_ptr<BookStream> stream)
    : stream(std::move(stream)), fileName(fileName) {}

OpeningBook::~OpeningBook() { close(); }

bool OpeningBook::open() {
  if (!stream) return false;
  // Runs even when nothing is open, so a BookStream must accept close in that state.
  stream->close();
  return stream->open(findPathIgnoringCase(fileName));
}

void OpeningBook::close() {
  if (stream && stream->isOpen()) stream->close();
}

bool OpeningBook::findRecord(const Position& pos, BookRecord& record) {
  if (!stream || !stream->isOpen()) return false;
  int64_t size = 0;
  if (!stream->size(size) || size < 0) return false;
  // Integer division drops a partial last record: 50 bytes give 2 records.
  const int64_t count = size / BookRecordSize;
  const uint64_t wanted = pos.hashKey;
  int64_t low = 0, high = count - 1;  // signed: an empty file gives high -1 and no read
  unsigned char bytes[BookRecordSize];
  while (low <= high) {
    const int64_t mid = low + (high - low) / 2;
    // A record that did not arrive whole is never compared.
    if (!stream->readAt(mid * BookRecordSize, bytes, BookRecordSize)) return false;
    const BookRecord read = decodeBookRecord(bytes);
    if (read.key == wanted) {
      record = read;
      return true;
    }
    if (read.key < wanted)
      low = mid + 1;
    else
      high = mid - 1;
  }
  return false;
}

uint64_t OpeningBook::sumChildRecords(Position& pos, uint32_t& bookMoves, uint64_t& whiteWins,
                                      uint64_t& blackWins, uint64_t& draws) {
  bookMoves = 0;
  whiteWins = blackWins = draws = 0;
  if (!open()) {
    logMessage(engine, "I can't open file %s!\n", fileName.c_str());
    return 0;
  }
  uint64_t total = 0;
  Move list[BookMoveListSize];
  const int count = generateBookMoves(pos, list);
  const bool inCheck = pos.isInCheck();
  BookRecord record;
  for (int i = 0; i < count; ++i) {
    if (skippedInCheck(list[i], inCheck)) continue;
    pos.makeMove(list, i);
    if (!pos.isMoverInCheck()) {
      int32_t inSearch = 0, inGame = 0;
      pos.countRepetitions(0, inSearch, inGame);
      if (inGame < 3 && findRecord(pos, record)) {
        ++bookMoves;
        // Widening the first operand makes the whole sum 64-bit, so three large 32-bit counts
        // cannot wrap.
        total += static_cast<uint64_t>(record.whiteWins) + record.blackWins + record.draws;
        whiteWins += record.whiteWins;
        blackWins += record.blackWins;
        draws += record.draws;
      }
    }
    pos.unmakeMove();
  }
  return total;
}

Move OpeningBook::chooseBookMove(Move& move, Position& pos) {
  move = 0;
  if (!open()) {
    logMessage(engine, "I can't open file %s!\n", fileName.c_str());
    return move;
  }
  BookRandom random;
  random.seed(bookSeed());

  Move list[BookMoveListSize];
  const int count = generateBookMoves(pos, list);

  uint32_t bookMoves = 0;
  uint64_t whiteWins = 0, blackWins = 0, draws = 0;
  // This reopens the stream and leaves it open for the findRecord calls below; list and count stay
  // usable because pos is back at the same position.
  const uint64_t total = sumChildRecords(pos, bookMoves, whiteWins, blackWins, draws);
  if (bookMoves == 0) {
    logMessage(engine, "This position don't have moves in the book\n");
    return move;
  }
  logMessage(engine, "This position has been played %lu times\n",
             static_cast<unsigned long>(total));
  logMessage(engine, "and there are %d possible moves in the book\n", static_cast<int>(bookMoves));

  Move candidates[BookMoveListSize];
  int64_t scores[BookMoveListSize];
  int candidateCount = 0;
  const bool inCheck = pos.isInCheck();
  BookRecord record;
  for (int i = 0; i < count; ++i) {
    if (skippedInCheck(list[i], inCheck)) continue;
    pos.makeMove(list, i);
    if (pos.isMoverInCheck()) {
      pos.unmakeMove();
      continue;
    }
    // Tested before the lookup, so a legal move that the book lacks can also end the choice here,
    // and candidates gathered so far are discarded.
    int32_t inSearch = 0, inGame = 0;
    pos.countRepetitions(0, inSearch, inGame);
    if (inGame >= 3) {
      // A book line that repeats a position a third time: no more book in this game.
      pos.bookGate = 70;
      pos.unmakeMove();
      move = 0;
      return move;
    }
    if (!findRecord(pos, record)) {
      pos.unmakeMove();
      continue;
    }
    // makeMove has already passed the turn, so Black to move means White made this move.
    const bool whiteMoved = pos.sideToMove == Black;
    const int64_t s = scoreOf(record, whiteMoved);
    logMessage(engine, "(%s%s) + %5u - %5u = %5u score %5ld\n", moveToCoordinate(list[i]).c_str(),
               annotationText(record.annotation), record.whiteWins, record.blackWins, record.draws,
               static_cast<long>(s));
    candidates[candidateCount] = list[i];
    scores[candidateCount] = s;
    ++candidateCount;
    pos.unmakeMove();
  }

  int64_t max = -32767;
  for (int i = 0; i < candidateCount; ++i)
    if (scores[i] > max) max = scores[i];

  // Strong candidates gain a random share of up to 1.2 times the best score; the others drop
  // to 0.
  for (int i = 0; i < candidateCount; ++i) {
    // With a best score of 300, a score of 20 gives exactly 300 and drops out, while 21 gives 315
    // and stays. If no score is positive, none passes and all become 0.
    if (15 * scores[i] > max) {
      const float r = static_cast<float>(random.next());
      const float jitter = r * 3.0518509e-5f * (static_cast<float>(max) * 1.2f);
      scores[i] += static_cast<int64_t>(jitter);
    } else {
      scores[i] = 0;
    }
  }

  int64_t best = -32767;
  for (int i = 0; i < candidateCount; ++i) {
    // The strict comparison keeps the earliest candidate on a tie, so when all scores are 0 the
    // first one in generator order is played.
    if (scores[i] > best) {
      best = scores[i];
      move = candidates[i];
    }
  }
  return move;
}
