// FEN set-up, the FEN writer, the board diagram and the bitboard dump.
#include <cstdio>
#include <cstring>
#include <string>

#include "board/position.h"
#include "board/tables.h"
#include "engine/engine.h"
#include "engine/settings.h"

namespace {

// Piece code of a FEN letter, 0 for any other character.
uint32_t codeOfFenLetter(char c) {
  switch (c) {
    case 'P': return WhitePawn;
    case 'p': return BlackPawn;
    case 'N': return WhiteKnight;
    case 'n': return BlackKnight;
    case 'K': return WhiteKing;
    case 'k': return BlackKing;
    case 'R': return WhiteRook;
    case 'r': return BlackRook;
    case 'Q': return WhiteQueen;
    case 'q': return BlackQueen;
    case 'B': return WhiteBishop;
    case 'b': return BlackBishop;
    default: return 0;
  }
}

// FEN letter of a piece code (index = code).
const char fenLetters[] = " PpNnKkRrQqBb";

bool endsField(char c) { return c == '\0' || c == ' ' || c == '\n'; }

const char* skipBlanks(const char* p) {
  while (*p == ' ') ++p;
  return p;
}

const char* skipField(const char* p) {
  while (!endsField(*p)) ++p;
  return p;
}

// Reads a field's leading decimal number the way "%d" would (optional sign, then digits).
// False when it starts with no number. Values too large for the checks below are capped.
bool readNumber(const char* p, int32_t& value) {
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  if (*p < '0' || *p > '9') return false;
  int64_t v = 0;
  while (*p >= '0' && *p <= '9') {
    if (v < 100000000) v = v * 10 + (*p - '0');
    ++p;
  }
  value = static_cast<int32_t>(negative ? -v : v);
  return true;
}

// One "FEN error: " line, straight to standard output (not logged), flushed at once; or, when
// the caller collects the messages, the message and a line feed added to them.
void fenError(const char* message, std::string* errors) {
  if (errors) {
    *errors += message;
    *errors += '\n';
    return;
  }
  std::fputs("FEN error: ", stdout);
  std::fputs(message, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Whether a man of the given colour (1 White, 0 Black) attacks the square, from the mailbox
// alone. Only the set-up uses it, before the bitboards are trusted.
bool mailboxAttacked(const uint32_t* board, int square, uint32_t byWhite) {
  const int row = rowOf(square);
  const int file = fileOf(square);
  auto pieceAt = [&](int r, int f) -> uint32_t {
    if (r < 0 || r > 7 || f < 0 || f > 7) return 0xFF;  // off the board
    return board[r * 8 + f];
  };
  auto own = [&](uint32_t code, uint32_t white, uint32_t black) {
    return code == (byWhite ? white : black);
  };
  // Pawns: a white pawn attacks toward rank 8 (lower rows), a black one toward rank 1.
  const int pawnRow = byWhite ? row + 1 : row - 1;
  for (int df = -1; df <= 1; df += 2) {
    if (own(pieceAt(pawnRow, file + df), WhitePawn, BlackPawn)) return true;
  }
  static const int knightSteps[8][2] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2},
                                        {1, -2},  {1, 2},  {2, -1},  {2, 1}};
  for (const auto& s : knightSteps) {
    if (own(pieceAt(row + s[0], file + s[1]), WhiteKnight, BlackKnight)) return true;
  }
  for (int dr = -1; dr <= 1; ++dr) {
    for (int df = -1; df <= 1; ++df) {
      if (dr == 0 && df == 0) continue;
      if (own(pieceAt(row + dr, file + df), WhiteKing, BlackKing)) return true;
      const bool diagonal = dr != 0 && df != 0;
      for (int r = row + dr, f = file + df;; r += dr, f += df) {
        const uint32_t code = pieceAt(r, f);
        if (code == 0) continue;
        if (code == 0xFF) break;
        if (own(code, WhiteQueen, BlackQueen)) return true;
        if (diagonal ? own(code, WhiteBishop, BlackBishop) : own(code, WhiteRook, BlackRook))
          return true;
        break;
      }
    }
  }
  return false;
}

}  // namespace

bool Position::setFromFen(const char* text, std::string* errors) {
  if (text == nullptr) text = "";
  newGame();
  std::memset(board, 0, sizeof board);
  std::memset(undoStack, 0, sizeof undoStack);
  ply = 0;
  kingSquare[0] = kingSquare[1] = -1;
  kingStartSquare[0] = kingStartSquare[1] = -1;
  for (int32_t& s : rookStartSquare) s = -1;

  // Placement. The index never writes past h1: a field that describes more than 64 squares is
  // refused below. So is a field that is not eight ranks of eight squares each, written with
  // piece letters, digits 1 to 8 and '/' (the men would stand shifted from their squares); it is
  // still read here as far as it goes, for the checks below.
  const char* p = skipBlanks(text);
  const bool placementGiven = !endsField(*p);
  int index = 0;
  bool pastH1 = false;
  int kings[2] = {0, 0};    // [0] White, [1] Black
  char wrongCharacter = 0;  // the first that is no piece letter, digit 1 to 8 or '/'
  int ranks = 1, rankSquares = 0;
  bool rankNotEight = false;
  for (; !endsField(*p); ++p) {
    const char c = *p;
    if (c == '/') {
      if (rankSquares != 8) rankNotEight = true;
      if (ranks < 9) ++ranks;
      rankSquares = 0;
      continue;
    }
    if (c >= '1' && c <= '8') {
      rankSquares += c - '0';
    } else if (codeOfFenLetter(c) != 0) {
      ++rankSquares;
    } else if (wrongCharacter == 0) {
      wrongCharacter = c;
    }
    if (rankSquares > 9) rankSquares = 9;  // too many already; the count stays small
    if (c >= '0' && c <= '9') {
      index += c - '0';
      if (index > 64) {
        pastH1 = true;
        index = 65;
      }
      continue;
    }
    const uint32_t code = codeOfFenLetter(c);
    if (code == 0) continue;
    if (index >= 64) {
      pastH1 = true;
      index = 65;
      continue;
    }
    board[index] = code;
    if (code == WhiteKing) {
      kingStartSquare[0] = index;
      ++kings[0];
    } else if (code == BlackKing) {
      kingStartSquare[1] = index;
      ++kings[1];
    }
    ++index;
  }

  // Side to move.
  p = skipBlanks(p);
  sideToMove = White;
  ply = 0;
  if (*p == 'w') {
    ++p;
  } else if (*p == 'b') {
    sideToMove = Black;
    ply = 1;
    ++p;
  }

  // Castling flags; the castling word itself is set after the rook start squares are known.
  // Besides K Q k q, a file letter (A-H White, a-h Black) names the castling rook by its file,
  // as interfaces write Fischer random positions; those letters are settled below, once the
  // kings are known.
  p = skipBlanks(p);
  uint32_t flags = 0;
  uint8_t rookFiles[2] = {0, 0};  // [0] White, [1] Black: bit f for the file letter f
  for (; !endsField(*p); ++p) {
    switch (*p) {
      case 'K': flags |= CastleWhiteKing; break;
      case 'Q': flags |= CastleWhiteQueen; break;
      case 'k': flags |= CastleBlackKing; break;
      case 'q': flags |= CastleBlackQueen; break;
      default:
        if (*p >= 'A' && *p <= 'H') rookFiles[0] |= uint8_t(1u << (*p - 'A'));
        if (*p >= 'a' && *p <= 'h') rookFiles[1] |= uint8_t(1u << (*p - 'a'));
        break;
    }
  }

  // En-passant square: "-", or a square a1..h8; anything else (a missing field included) is none.
  p = skipBlanks(p);
  epSquare = NoSquare;
  if (*p != '-' && *p >= 'a' && *p <= 'h' && p[1] >= '1' && p[1] <= '8') {
    epSquare = static_cast<uint32_t>((p[0] - 'a') + 8 * (8 - (p[1] - '0')));
  }
  p = skipField(p);

  // Halfmove clock, 0..100.
  p = skipBlanks(p);
  if (*p != '\0' && *p != '\n') {
    int32_t value = 0;
    halfmoveClock = (readNumber(p, value) && value >= 0 && value <= 100) ? value : 0;
    p = skipBlanks(skipField(p));
    // Fullmove number, 1..1023; it sets ply.
    if (*p != '\0' && *p != '\n' && readNumber(p, value) && value >= 1 && value <= 1023) {
      ply = 2 * value - (sideToMove == White ? 2 : 1);
    }
  }

  // Checks. Each failure prints its line (or hands it to the caller); all of them run.
  bool failed = false;
  auto fail = [&](const char* message) {
    fenError(message, errors);
    failed = true;
  };
  if (rankSquares != 8 || ranks != 8) rankNotEight = true;
  // One line for a placement that is not well formed; an empty text has no placement to speak
  // of and fails on its kings alone.
  if (pastH1) {
    fail("The placement runs past h1");
  } else if (wrongCharacter != 0) {
    char message[64];
    const unsigned char c = static_cast<unsigned char>(wrongCharacter);
    if (c > ' ' && c < 127)
      std::snprintf(message, sizeof message, "There is a wrong character in the placement: %c",
                    wrongCharacter);
    else
      std::snprintf(message, sizeof message, "There is a wrong character in the placement: code %u",
                    c);
    fail(message);
  } else if (placementGiven && rankNotEight) {
    fail("The placement isn't eight ranks of eight squares");
  }
  if (kings[0] == 0) fail("There isn't white king");
  if (kings[1] == 0) fail("There isn't black king");
  if (kings[0] > 1) fail("There is more than one white king");
  if (kings[1] > 1) fail("There is more than one black king");

  rebuildDerivedState();

  for (int s = 0; s < 64; ++s) {
    if (board[s] == WhitePawn && (rowOf(s) == 0 || rowOf(s) == 7))
      fail(rowOf(s) == 0 ? "There is a white pawn at rank 8" : "There is a white pawn at rank 1");
  }
  for (int s = 0; s < 64; ++s) {
    if (board[s] == BlackPawn && (rowOf(s) == 0 || rowOf(s) == 7))
      fail(rowOf(s) == 0 ? "There is a black pawn at rank 8" : "There is a black pawn at rank 1");
  }
  int men[2] = {0, 0};  // [0] White, [1] Black, kings not counted
  for (int s = 0; s < 64; ++s) {
    const uint32_t c = board[s];
    if (c != 0 && c != WhiteKing && c != BlackKing) ++men[1 - colourOf(c)];
  }
  if (men[0] > 15) fail("total pieces and pawns per side must be < 16");
  if (men[1] > 15) fail("total pieces and pawns per side must be < 16");

  // The side that has just moved must not have left its king attacked: the generators would
  // produce a king capture.
  if (kings[0] == 1 && kings[1] == 1) {
    const int notToMoveKing = kingSquare[sideToMove == White ? 1 : 0];
    if (mailboxAttacked(board, notToMoveKing, sideToMove)) fail("The side not to move is in check");
  }

  // The en-passant square stands only where the side not to move has just made a double step:
  // empty, on the right rank, with that side's pawn just beyond it and the square the pawn
  // came from empty too.
  if (epSquare != NoSquare) {
    const int e = static_cast<int>(epSquare);
    const bool fits =
        sideToMove == White
            ? (rowOf(e) == 2 && board[e] == 0 && board[e + 8] == BlackPawn && board[e - 8] == 0)
            : (rowOf(e) == 5 && board[e] == 0 && board[e - 8] == WhitePawn && board[e + 8] == 0);
    if (!fits) epSquare = NoSquare;
  }

  // Rook start squares: on the king's rank, the outermost rook on each side of the king, the
  // one K Q k q name in Fischer random chess (X-FEN writes a file letter, read below, only for a
  // rook that is not the outermost).
  const bool fischerRandom = settings.gameVariant == Variant::FischerRandom;
  for (int side = 0; side < 2; ++side) {  // 0 White, 1 Black
    const int king = kingSquare[side];
    const int backRow = side == 0 ? 7 : 0;
    const uint32_t rook = side == 0 ? WhiteRook : BlackRook;
    if (king < 0 || rowOf(king) != backRow) continue;
    for (int f = 0; f < 8; ++f) {
      const int s = backRow * 8 + f;
      if (board[s] != rook) continue;
      if (f <= fileOf(king)) {
        if (rookStartSquare[2 * side] < 0) rookStartSquare[2 * side] = s;
      } else {
        rookStartSquare[2 * side + 1] = s;
      }
    }
    if (!fischerRandom) {
      // In standard chess the castling rook always comes from its corner, so only a rook
      // there can carry a right.
      const int queenCorner = backRow * 8, kingCorner = backRow * 8 + 7;
      rookStartSquare[2 * side] = board[queenCorner] == rook ? queenCorner : -1;
      rookStartSquare[2 * side + 1] = board[kingCorner] == rook ? kingCorner : -1;
    }
    // A file letter gives the right of the wing on its side of the king, with the rook on that
    // file as the wing's start rook; a file without an own rook on the back rank adds nothing.
    // In standard chess only the corner rook can be named.
    for (int f = 0; f < 8; ++f) {
      if (!(rookFiles[side] >> f & 1) || f == fileOf(king)) continue;
      const int s = backRow * 8 + f;
      if (board[s] != rook) continue;
      const bool kingSide = f > fileOf(king);
      if (!fischerRandom && f != (kingSide ? 7 : 0)) continue;
      rookStartSquare[2 * side + (kingSide ? 1 : 0)] = s;
      flags |= side == 0 ? (kingSide ? CastleWhiteKing : CastleWhiteQueen)
                         : (kingSide ? CastleBlackKing : CastleBlackQueen);
    }
  }

  // Castling word.
  castling = 0;
  if (settings.gameVariant != Variant::NoCastle) {
    struct Wing {
      uint32_t flag;
      int rookIndex;
      int kingIndex;
      int kingStart;  // the king's square in standard chess
      const char* noRook;
      const char* kingOffStart;
    };
    static const Wing wings[4] = {
        {CastleWhiteKing, 1, 0, E1, "WCK flag is set, but there isn't white kingside rook",
         "WCK flag is set, but the white king isn't on e1"},
        {CastleBlackKing, 3, 1, E8, "BCK flag is set, but there isn't black kingside rook",
         "BCK flag is set, but the black king isn't on e8"},
        {CastleWhiteQueen, 0, 0, E1, "WCQ flag is set, but there isn't white queenside rook",
         "WCQ flag is set, but the white king isn't on e1"},
        {CastleBlackQueen, 2, 1, E8, "BCQ flag is set, but there isn't black queenside rook",
         "BCQ flag is set, but the black king isn't on e8"},
    };
    for (const Wing& w : wings) {
      if (!(flags & w.flag)) continue;
      if (rookStartSquare[w.rookIndex] < 0) {
        fail(w.noRook);
      } else if (!fischerRandom && kingSquare[w.kingIndex] != w.kingStart) {
        // In standard chess the king castles only from e1 (e8); from anywhere else the
        // generators would write a castling that is no move of chess (from f1 a second word
        // for the king's step to g1).
        fail(w.kingOffStart);
      } else {
        castling |= w.flag;
      }
    }
  }

  if (failed) newGame();

  hashKey = computeHashKey();
  pawnKey = computePawnKey();
  undoRecord(ply).hashKey = hashKey;
  setupPly = undoFloor = ply;
  bookGate = 70;
  initCastlingTables(rookStartSquare[0], kingStartSquare[0], rookStartSquare[1], rookStartSquare[2],
                     kingStartSquare[1], rookStartSquare[3]);
  return !failed;
}

std::string Position::positionToFen() const {
  std::string fen;
  for (int row = 0; row < 8; ++row) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const uint32_t code = board[row * 8 + file];
      if (code == 0 || code > 12) {
        ++empty;
        continue;
      }
      if (empty > 0) fen += static_cast<char>('0' + empty);
      empty = 0;
      fen += fenLetters[code];
    }
    if (empty > 0) fen += static_cast<char>('0' + empty);
    if (row < 7) fen += '/';
  }
  fen += sideToMove == White ? " w " : " b ";
  if ((castling & CastleAllRights) == 0) {
    fen += '-';
  } else {
    if (castling & CastleWhiteKing) fen += 'K';
    if (castling & CastleWhiteQueen) fen += 'Q';
    if (castling & CastleBlackKing) fen += 'k';
    if (castling & CastleBlackQueen) fen += 'q';
  }
  fen += ' ';
  if (epSquare < 64) {
    fen += static_cast<char>('a' + fileOf(static_cast<int>(epSquare)));
    fen += static_cast<char>('0' + rankDigit(static_cast<int>(epSquare)));
  } else {
    fen += '-';
  }
  char numbers[32];
  const int32_t fullmove = sideToMove == White ? (ply + 2) / 2 : (ply + 1) / 2;
  std::snprintf(numbers, sizeof numbers, " %d %d", halfmoveClock, fullmove);
  fen += numbers;
  return fen;
}

void Position::printBoard() const {
  // A file's mark on the two file lines: "#" where a side's castling king or rook starts and
  // that side keeps the right.
  auto markFile = [&](int file, int king, int kingRook, int queenRook, uint32_t kingRight,
                      uint32_t queenRight) -> char {
    auto on = [&](int square) { return square >= 0 && fileOf(square) == file; };
    if (on(king) && (castling & (kingRight | queenRight))) return '#';
    if (on(kingRook) && (castling & kingRight)) return '#';
    if (on(queenRook) && (castling & queenRight)) return '#';
    return static_cast<char>('a' + file);
  };
  static const char separator[] = "   +---+---+---+---+---+---+---+---+\n";
  std::string text = "\n     ";
  for (int file = 0; file < 8; ++file) {
    text += markFile(file, kingStartSquare[1], rookStartSquare[3], rookStartSquare[2],
                     CastleBlackKing, CastleBlackQueen);
    text += "   ";
  }
  text += '\n';
  text += separator;
  for (int row = 0; row < 8; ++row) {
    const char digit = static_cast<char>('0' + (8 - row));
    text += ' ';
    text += digit;
    text += " |";
    for (int file = 0; file < 8; ++file) {
      const uint32_t code = board[row * 8 + file];
      if (code == 0 || code > 12) {
        text += ((row + file) & 1) ? " . |" : "   |";
      } else if (code & 1) {
        text += ' ';
        text += pieceLetters[code];
        text += " |";
      } else {
        text += '=';
        text += pieceLetters[code];
        text += "=|";
      }
    }
    text += ' ';
    text += digit;
    if ((row == 1 && sideToMove == Black) || (row == 6 && sideToMove == White)) text += "   #";
    text += '\n';
    text += separator;
  }
  text += "     ";
  for (int file = 0; file < 8; ++file) {
    text += markFile(file, kingStartSquare[0], rookStartSquare[1], rookStartSquare[0],
                     CastleWhiteKing, CastleWhiteQueen);
    text += "   ";
  }
  text += "\n\n";
  output(engine, "%s", text.c_str());
}

void dumpBitboard(Bitboard set) {
  char line[10];
  for (int row = 0; row < 8; ++row) {
    for (int file = 0; file < 8; ++file) line[file] = ((set >> (row * 8 + file)) & 1) ? 'X' : '.';
    line[8] = '\n';
    line[9] = '\0';
    std::fputs(line, stdout);
  }
  std::fputc('\n', stdout);
  std::fflush(stdout);
}
