// Move notation: coordinate text (written and read), SAN (written), the move syntax test and the
// legal-move printers.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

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

std::string moveToCoordinate(Move move) {
  const uint32_t castle = Enroque(move);
  if (settings.gameVariant == Variant::FischerRandom && (castle == 1 || castle == 2)) {
    // The interfaces' form: the king's square, then its rook's start square (e1h1).
    const int wing = (Pieza(move) == BlackKing ? 2 : 0) + (castle == 1 ? 1 : 0);
    const int rook = position.rookStartSquare[wing];
    if (castlingAsKingTakesRook && rook >= 0 && rook < 64) {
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
    case WhiteKnight: case BlackKnight: result += 'n'; break;
    case WhiteBishop: case BlackBishop: result += 'b'; break;
    case WhiteRook: case BlackRook: result += 'r'; break;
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
                                 12 * static_cast<unsigned char>(rank) - 659) & 0xFF;
  };
  const uint32_t from = mailbox(text[0], text[1]);
  const uint32_t to = mailbox(text[2], text[3]);
  uint32_t content = 0;
  if (text[2] >= 'a' && text[2] <= 'h' && text[3] >= '1' && text[3] <= '8')
    content = pos.board[(text[2] - 'a') + 8 * (8 - (text[3] - '0'))];
  out = from | (to << 8) | (content << 16);
}
