// Move notation: coordinate text (written and read), SAN (written), move texts of any common
// spelling (read), the move syntax test and the legal-move printers.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/position.h"
#include "engine/settings.h"

const char pieceLetters[15] = "XPPNNKKRRQQBBX";

namespace {

constexpr int MoveListSize = 256;

// The moves of the position as the notation sees them: the evasions when the side to move is
// in check, else captures followed by quiet moves. Returns the count.
int generateForNotation(Position& pos, Move* list) {
  if (pos.isInCheck())
    pos.generateEvasions(list);
  else
    pos.generateAllMoves(list);
  return static_cast<int>(pos.moveCount);
}

// Makes moves[index], asks whether the mover's king is attacked, takes the move back.
bool isLegalAfterMake(Position& pos, const Move* moves, int index) {
  pos.makeMove(moves, index);
  const bool illegal = pos.isMoverInCheck();
  pos.unmakeMove();
  return !illegal;
}

char fileLetter(int square) { return static_cast<char>('a' + fileOf(square)); }

bool isLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

void printLegal(Position& pos, bool evasionsOnly) {
  Move list[MoveListSize];
  int count = 0;
  if (evasionsOnly) {
    if (pos.isInCheck()) {
      pos.generateEvasions(list);
      count = static_cast<int>(pos.moveCount);
    }
  } else {
    count = generateForNotation(pos, list);
  }
  for (int i = 0; i < count; ++i) {
    if (!isLegalAfterMake(pos, list, i)) continue;
    std::fputs(moveToCoordinate(list[i]).c_str(), stdout);
    std::fputc(' ', stdout);
  }
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

void squareName(int square, char out[3]) {
  out[0] = static_cast<char>('a' + (square & 7));
  out[1] = static_cast<char>('0' + (8 - ((square >> 3) & 7)));
  out[2] = '\0';
}

bool castlingAsKingTakesRook = false;

namespace {

// The start square of the rook a castling move takes along, as the position records it; -1
// when it records none.
int castlingRookSquare(const Position& pos, Move move) {
  const int wing = (Pieza(move) == BlackKing ? 2 : 0) + (Enroque(move) == 1 ? 1 : 0);
  const int rook = pos.rookStartSquare[wing];
  return rook >= 0 && rook < 64 ? rook : -1;
}

}  // namespace

std::string moveToCoordinate(Move move) {
  const uint32_t castle = Enroque(move);
  if (settings.gameVariant == Variant::FischerRandom && (castle == 1 || castle == 2)) {
    // The interfaces' form: the king's square, then its rook's start square (e1h1).
    const int rook = castlingRookSquare(position, move);
    if (castlingAsKingTakesRook && rook >= 0) {
      char from[3], to[3];
      squareName(static_cast<int>(Origen(move)), from);
      squareName(rook, to);
      return std::string(from) + to;
    }
    return castle == 1 ? "O-O" : "O-O-O";
  }
  char text[8];
  char from[3], to[3];
  squareName(static_cast<int>(Origen(move)), from);
  squareName(static_cast<int>(Destino(move)), to);
  std::snprintf(text, sizeof text, "%s%s", from, to);
  std::string result = text;
  switch (Promocion(move)) {
    case 0: break;
    case WhiteKnight:
    case BlackKnight: result += 'n'; break;
    case WhiteBishop:
    case BlackBishop: result += 'b'; break;
    case WhiteRook:
    case BlackRook: result += 'r'; break;
    default: result += 'q'; break;
  }
  return result;
}

std::string moveToSan(Position& pos, Move move) {
  if (move == 0) return "xxxx";
  const int from = static_cast<int>(Origen(move));
  const int to = static_cast<int>(Destino(move));
  const uint32_t promotion = Promocion(move);
  const uint32_t castle = Enroque(move);
  const uint32_t piece = pos.board[from];
  char target[3];
  squareName(to, target);

  std::string san;
  if (piece == WhitePawn || piece == BlackPawn) {
    if (pos.board[to] == 0 && AlPaso(move) == 0) {
      san = target;
    } else {
      san += fileLetter(from);
      san += 'x';
      san += target;
    }
    if (promotion != 0) {
      san += '=';
      san += pieceLetters[promotion < 14 ? promotion : 13];
    }
  } else if (castle == 1) {
    san = "O-O";
  } else if (castle == 2) {
    san = "O-O-O";
  } else {
    // The first other man of the same kind that can legally go to the same square decides the
    // disambiguation: its file differs from ours, our file; else our rank.
    Move list[MoveListSize];
    const int count = generateForNotation(pos, list);
    int rivalFrom = -1;
    for (int i = 0; i < count; ++i) {
      const Move m = list[i];
      const int otherFrom = static_cast<int>(Origen(m));
      if (static_cast<int>(Destino(m)) != to || otherFrom == from) continue;
      if (pos.board[otherFrom] != piece) continue;
      if (!isLegalAfterMake(pos, list, i)) continue;
      rivalFrom = otherFrom;
      break;
    }
    san += pieceLetters[piece < 14 ? piece : 13];
    if (rivalFrom >= 0) {
      if (fileOf(rivalFrom) != fileOf(from))
        san += fileLetter(from);
      else
        san += static_cast<char>('0' + rankDigit(from));
    }
    if (pos.board[to] != 0) san += 'x';
    san += target;
  }

  // Check marks: make the move; a move that leaves the mover's king attacked is no move at all.
  const Move single[1] = {move};
  pos.makeMove(single, 0);
  if (pos.isMoverInCheck()) {
    pos.unmakeMove();
    return "xxxx";
  }
  if (pos.isInCheck()) {
    Move evasions[MoveListSize];
    pos.generateEvasions(evasions);
    const int count = static_cast<int>(pos.moveCount);
    bool escape = false;
    for (int i = 0; i < count && !escape; ++i) escape = isLegalAfterMake(pos, evasions, i);
    san += escape ? '+' : '#';
  }
  pos.unmakeMove();
  return san;
}

bool checkMoveSyntax(const char* text) {
  if (text == nullptr) return false;
  if (isLetter(text[0]) && isDigit(text[1]) && isLetter(text[2]) && isDigit(text[3])) {
    if (text[4] == '\0') return true;
    return isLetter(text[4]) && text[5] == '\0';
  }
  return settings.gameVariant == Variant::FischerRandom &&
         (std::strcmp(text, "O-O") == 0 || std::strcmp(text, "O-O-O") == 0);
}

Move parseCoordinateMove(Position& pos, const char* text) {
  if (!checkMoveSyntax(text)) return 0;
  Move list[MoveListSize];
  const int count = generateForNotation(pos, list);
  Move result = 0;
  for (int i = 0; i < count; ++i) {
    if (moveToCoordinate(list[i]) != text) continue;
    if (isLegalAfterMake(pos, list, i)) result = list[i];
  }
  return result;
}

void printLegalMoves(Position& pos) { printLegal(pos, false); }

void printLegalEvasions(Position& pos) { printLegal(pos, true); }

bool parseSanMove(Position& pos, const char* text, Move& out) {
  if (text == nullptr) return false;
  Move list[MoveListSize];
  pos.generateAllMoves(list);
  const int count = static_cast<int>(pos.moveCount);
  for (int i = 0; i < count; ++i) {
    if (moveToSan(pos, list[i]) != text) continue;
    if (!isLegalAfterMake(pos, list, i)) continue;
    out = list[i];
    return true;
  }
  return false;
}

namespace {

// A move text with its check, mate and annotation marks dropped.
std::string withoutMarks(std::string text) {
  while (!text.empty() && std::strchr("+#!?", text.back()) != nullptr) text.pop_back();
  return text;
}

// What a move text says of its move, read as SAN, coordinate or long algebraic text.
struct MovePattern {
  int castle = 0;      // 1 "O-O" / "0-0", 2 "O-O-O" / "0-0-0"; then nothing else is read
  char piece = 0;      // the upper-case piece letter written, 0 for none
  int fromFile = -1;   // 0-7 for a-h, -1 when not written
  int fromRank = -1;   // the rank digit 1-8, -1 when not written
  int to = -1;         // the destination square
  char promotion = 0;  // the upper-case promotion letter, 0 for none
};

bool isFileLetter(char c) { return c >= 'a' && c <= 'h'; }
bool isRankDigit(char c) { return c >= '1' && c <= '8'; }

// [piece] [from file] [from rank] [x or -] destination [[=] promotion letter], marks dropped.
bool readMovePattern(const std::string& written, MovePattern& p) {
  std::string text = withoutMarks(written);
  if (text == "O-O" || text == "0-0") {
    p.castle = 1;
    return true;
  }
  if (text == "O-O-O" || text == "0-0-0") {
    p.castle = 2;
    return true;
  }
  if (!text.empty() && std::strchr("KQRBNP", text.front()) != nullptr) {
    p.piece = text.front();
    text.erase(0, 1);
  }
  if (!text.empty() && std::strchr("QRBNqrbn", text.back()) != nullptr) {
    p.promotion = static_cast<char>(std::toupper(static_cast<unsigned char>(text.back())));
    text.pop_back();
    if (!text.empty() && text.back() == '=') text.pop_back();
  }
  const size_t size = text.size();
  if (size < 2 || !isFileLetter(text[size - 2]) || !isRankDigit(text[size - 1])) return false;
  p.to = (text[size - 2] - 'a') + 8 * ('8' - text[size - 1]);
  text.resize(size - 2);
  if (!text.empty() && (text.back() == 'x' || text.back() == '-')) text.pop_back();
  if (!text.empty() && isFileLetter(text.front())) {
    p.fromFile = text.front() - 'a';
    text.erase(0, 1);
  }
  if (!text.empty() && isRankDigit(text.front())) {
    p.fromRank = text.front() - '0';
    text.erase(0, 1);
  }
  return text.empty();
}

// Whether a legal move fits the pattern. The capture mark is not asked for, nor more
// disambiguation than the move needs. Without a piece letter the move is a pawn's, unless its
// whole from square is written (a coordinate move); a pawn written without its file moves
// along its file. Castling is also its king's move from its square to its destination or, in
// Fischer random chess, onto its rook's start square.
bool fitsPattern(const Position& pos, Move move, const MovePattern& p) {
  const uint32_t castle = Enroque(move);
  if (p.castle != 0) return castle == static_cast<uint32_t>(p.castle);
  const int from = static_cast<int>(Origen(move));
  const int to = static_cast<int>(Destino(move));
  const bool wholeFrom = p.fromFile >= 0 && p.fromRank >= 0;
  const char letter = pieceLetters[pos.board[from] < 14 ? pos.board[from] : 13];
  if (p.piece != 0 && p.piece != letter) return false;
  if (p.fromFile >= 0 && p.fromFile != fileOf(from)) return false;
  if (p.fromRank >= 0 && p.fromRank != rankDigit(from)) return false;
  if (castle == 1 || castle == 2) {
    const bool ontoRook =
        settings.gameVariant == Variant::FischerRandom && p.to == castlingRookSquare(pos, move);
    return wholeFrom && p.promotion == 0 && (p.to == to || ontoRook);
  }
  if (p.to != to) return false;
  if (p.piece == 0 && !wholeFrom && letter != 'P') return false;
  if (letter == 'P' && p.fromFile < 0 && fileOf(from) != fileOf(to)) return false;
  const uint32_t promotion = Promocion(move);
  if (p.promotion == 0) return promotion == 0;
  return promotion != 0 && pieceLetters[promotion < 14 ? promotion : 13] == p.promotion;
}

// A SAN text as compared with the engine's own: marks dropped, castling with zeros taken as
// castling with letters.
std::string comparableSan(const std::string& text) {
  const std::string bare = withoutMarks(text);
  if (bare == "0-0") return "O-O";
  if (bare == "0-0-0") return "O-O-O";
  return bare;
}

}  // namespace

MoveReading readMoveText(Position& pos, const std::string& text) {
  Move list[MoveListSize];
  const int count = generateForNotation(pos, list);
  std::vector<Move> legal;
  for (int i = 0; i < count; ++i)
    if (isLegalAfterMake(pos, list, i)) legal.push_back(list[i]);

  MoveReading reading;
  const std::string san = comparableSan(text);
  for (Move move : legal)
    if (comparableSan(moveToSan(pos, move)) == san) reading.moves.push_back(move);
  if (!reading.moves.empty()) {
    reading.ownSan = true;
    return reading;
  }
  MovePattern pattern;
  if (!readMovePattern(text, pattern)) return reading;
  for (Move move : legal)
    if (fitsPattern(pos, move, pattern)) reading.moves.push_back(move);
  return reading;
}

void dumpMoveList(const Move* moves, const int32_t* scores, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    std::printf("movs[%d] = %sordenado = %d\n", i, moveToCoordinate(moves[i]).c_str(), scores[i]);
  }
  std::fflush(stdout);
}

void dumpMoveFields(Move move) {
  std::printf("Origen:    %u\n", Origen(move));
  std::printf("Destino:   %u\n", Destino(move));
  std::printf("Pieza:     %u\n", Pieza(move));
  std::printf("Captura:   %u\n", Captura(move));
  std::printf("Promocion: %u\n", Promocion(move));
  std::printf("Enroque:   %u\n", Enroque(move));
  std::printf("AlPaso:    %u\n", AlPaso(move));
  std::printf("MovDobleP: %u\n", MovDobleP(move));
  std::fflush(stdout);
}

// The older 12 x 12 mailbox form: each square is its file character + 12 x its rank character
// - 659 (a1 = 26, h8 = 117). The board content at the destination is taken from our own board;
// characters that name no square give no content, and a text of fewer than four characters
// gives 0.
void parseMailboxMove(Position& pos, uint32_t& out, const char* text) {
  out = 0;
  if (text == nullptr) return;
  for (int i = 0; i < 4; ++i)
    if (text[i] == '\0') return;
  auto mailbox = [](char file, char rank) {
    return static_cast<uint32_t>(static_cast<unsigned char>(file) +
                                 12 * static_cast<unsigned char>(rank) - 659) &
           0xFF;
  };
  const uint32_t from = mailbox(text[0], text[1]);
  const uint32_t to = mailbox(text[2], text[3]);
  uint32_t content = 0;
  if (text[2] >= 'a' && text[2] <= 'h' && text[3] >= '1' && text[3] <= '8')
    content = pos.board[(text[2] - 'a') + 8 * (8 - (text[3] - '0'))];
  out = from | (to << 8) | (content << 16);
}
