// declarations complete
#pragma once
// The position: one plain record holding the board, its incremental state, its hash keys with
// the key tables, the undo stack and the search's per-ply tables. It is copied whole (memcpy-safe:
// no pointers, no owned memory).
#include <cstdint>
#include <string>
#include <vector>

#include "board/types.h"

// Number of search plies the per-ply tables hold (check flags, killers, variation table).
constexpr int PlyTableSize = 128;

// The undo stack: 1024 records addressed by ply modulo UndoStackSize (a ring), so that no ply
// value can index outside it: a FEN full-move number up to 1023 starts ply at up to 2045, games
// grow it without bound and the search adds its plies. ply itself keeps counting, so printed move
// numbers stay right. Read and write the records through undoRecord(i).
constexpr int UndoStackSize = 1024;
constexpr int UndoStackMask = UndoStackSize - 1;
static_assert((UndoStackSize & UndoStackMask) == 0, "undo stack size must be a power of two");

// The game's records the ring still holds after a search: a search below the game's ply writes
// records up to PlyTableSize plies further (its per-ply tables bound its depth), plus the moves
// its legality tests make there and the expected reply a ponder search starts with; those land on
// the oldest slots. So of a game at ply p the records of plies p - KeptUndoRecords to p - 1 are
// kept; older ones may hold anything. Take-backs and every walk back through the records stop at
// oldestKeptPly().
constexpr int KeptUndoRecords = UndoStackSize - PlyTableSize - 2;

// XORed into hashKey and pawnKey by the null move.
constexpr uint64_t nullMoveKey = 0xFEDEFEDEFEDEFEDEull;

// Phase units by piece code (knights, bishops 3, rooks 5, queens 9, pawns and kings 0).
extern const int32_t phaseUnits[14];

// What makeMove pushes: the state before the move.
struct UndoRecord {
  Move move;
  uint32_t epSquare;
  uint32_t castling;
  int32_t halfmoveClock;
  uint64_t hashKey;
  uint64_t pawnKey;
  Bitboard occupiedRotated90;
  Bitboard occupiedA8H1;
  Bitboard occupiedA1H8;
};

struct Position {
  // ---- fields, in this order ----
  uint32_t sideToMove;  // 1 White, 0 Black
  uint32_t board[64];   // piece codes by square
  uint32_t epSquare;    // 64 = none
  uint32_t castling;    // rights bits 4-7, marks bits 0-3
  int32_t halfmoveClock;
  int32_t material[2];         // [0] Black, [1] White (colour index)
  int32_t pawnCount[2];        // [0] White, [1] Black
  int32_t pieceCount[2];       // [0] White, [1] Black (king included)
  int32_t phase[2];            // [0] Black, [1] White (colour index)
  int32_t kingStartSquare[2];  // [0] White, [1] Black; -1 none
  int32_t
      rookStartSquare[4];  // white queen side, white king side, black queen side, black king side
  int32_t ply;
  int32_t kingSquare[2];  // [0] White, [1] Black
  int32_t bookGate;
  uint32_t moveCount;
  int32_t history[14][64];
  uint8_t inCheckAtPly[PlyTableSize];
  Move pvTable[PlyTableSize][PlyTableSize];
  int32_t pvLength[PlyTableSize];
  uint64_t hashKey;
  uint64_t pawnKey;
  uint64_t pieceSquareKeys[13][64];
  uint64_t epKeys[65];
  uint64_t castlingKeys[16];
  Bitboard pieceBitboards[14];  // codes 1-4 and 7-12 kept; 0, 5, 6, 13 unused
  Bitboard occupiedRotated90;
  Bitboard occupiedA1H8;
  Bitboard occupiedA8H1;
  Bitboard occupiedWhite;
  Bitboard occupiedBlack;
  int32_t setupPly;   // ply at the game's set-up: 0 after newGame, the FEN set-up's own
  int32_t undoFloor;  // no record below it is read; see oldestKeptPly
  UndoRecord undoStack[UndoStackSize];
  Move killer1[PlyTableSize];
  Move killer2[PlyTableSize];

  // ---- set-up, keys and draw tests (board/position.cpp) ----
  Position();  // draws the key tables; everything else zero
  void setStartPosition();
  void rebuildDerivedState();
  uint64_t computeHashKey() const;
  uint64_t computePawnKey() const;
  void newGame();
  // After a change of the variant setting under a standing game: drops the castling rights the
  // variant cannot play (all without castling; in standard chess those whose king or rook does
  // not start on its standard square), in the position and in the game's earlier positions on
  // the undo stack, with their keys. No right is ever added.
  void restrictCastlingToVariant();
  bool isInsufficientMaterial() const;
  void countRepetitions(int32_t searchPlies, int32_t& inSearch, int32_t& inGame) const;
  void mirrorPosition();

  // The undo record of ply i (ring addressing; see UndoStackSize).
  UndoRecord& undoRecord(int32_t i) { return undoStack[i & UndoStackMask]; }
  const UndoRecord& undoRecord(int32_t i) const { return undoStack[i & UndoStackMask]; }
  // The oldest ply whose record still holds the game's (or the search's) own position; no walk
  // back through the records goes below it. undoFloor starts at the set-up's ply and is raised
  // by takeBackMove to what the ring keeps before the ply goes down, so that new moves after
  // take-backs never make the records they overwrote look kept again.
  int32_t oldestKeptPly() const {
    return ply - KeptUndoRecords > undoFloor ? ply - KeptUndoRecords : undoFloor;
  }
  // The interfaces' take-back of the game's last move (unmakeMove; nothing at the set-up).
  // False, with nothing changed, when the move's record is no longer kept, or the records since
  // the last capture or pawn move before it (its repetition history) are not all kept.
  bool takeBackMove();

  // ---- make and unmake (board/makemove.h: the inline common case; board/makemove.cpp) ----
  // The move must be one generated for this position (or passing isPseudoLegal): the common
  // case takes the mover and the captured man from the move word.
  inline void makeMove(const Move* moves, int32_t index);
  inline void unmakeMove();  // does nothing at ply 0
  void makeNullMove();
  void unmakeNullMove();
  void makeMoveHashOnly(const Move* moves, int32_t index);
  // The hash key the position has after the move (the one makeMove would give), the position
  // unchanged. Quiet moves and plain captures inline (board/makemove.h); promotions, en passant,
  // castling and double pushes (known by the pawn and the distance) by keyAfterSpecialMove.
  inline uint64_t hashKeyAfter(Move move) const;
  uint64_t keyAfterSpecialMove(Move move) const;
  void makeSpecialMove(Move move);    // promotions, en passant, castling (called by makeMove)
  void unmakeSpecialMove(Move move);  // their take-back (called by unmakeMove)

  // ---- attack queries and static exchange (board/attacks.cpp, attackers.h, see.cpp) ----
  bool isSquareAttacked(int square, uint8_t byWhite) const;
  inline Bitboard attackersTo(int square) const;
  bool isInCheck() const;
  bool isMoverInCheck();  // flips sideToMove around isInCheck and back
  bool isPinnedToWhiteKing(int square) const;
  bool isPinnedToBlackKing(int square) const;
  inline Bitboard addXrayAttackers(Bitboard attackers, int removedSquare, int targetSquare) const;
  int32_t staticExchange(uint32_t moverIsBlack, int targetSquare, int fromSquare,
                         uint32_t promotion) const;
  Bitboard bishopAttacks(int square) const;
  int32_t rookMobility(int square) const;
  int32_t bishopMobility(int square) const;

  // ---- move generation (board/movegen.cpp, board/evasions.cpp) ----
  // Each takes the first of 256 Move words; the count is left in moveCount.
  void generateCaptures(Move* list);
  void generateQuietMoves(Move* list);  // appends
  void generateAllMoves(Move* list);
  void generateQuietChecks(Move* list);  // appends
  void generateEvasions(Move* list);

  // ---- legality (board/legality.cpp) ----
  bool isLegalMove(Move move);
  uint32_t countLegalMoves(const Move* moves, int32_t count, int32_t& lastIndex);
  int32_t legalMoveCount();
  bool isPseudoLegal(Move move) const;

  // ---- FEN and diagram (board/fen.cpp) ----
  // False when the FEN is refused: the start position is set up instead. The messages of the
  // refusal go to standard output as "FEN error: " lines, or, when errors is given, there (each
  // followed by a line feed) and nowhere else.
  bool setFromFen(const char* text, std::string* errors = nullptr);
  void printBoard() const;
  std::string positionToFen() const;

  // ---- inline slider lookups over the current occupancy (see board/rotated.h) ----
  Bitboard occupied() const { return occupiedWhite | occupiedBlack; }
  inline Bitboard rookAttacksFrom(int square) const;
  inline Bitboard bishopAttacksFrom(int square) const;
  inline Bitboard queenAttacksFrom(int square) const;
};

// ---- move notation (board/notation.cpp) ----
// Upper-case letter of every piece code, both colours alike (index 0 and 13 'X').
extern const char pieceLetters[15];  // "XPPNNKKRRQQBBX"
std::string moveToCoordinate(Move move);
// In Fischer random chess moveToCoordinate writes castling as "O-O" / "O-O-O"; while this is
// set, as the king's square followed by its rook's start square in the global position (e1h1),
// the form UCI interfaces use.
extern bool castlingAsKingTakesRook;
std::string moveToSan(Position& pos, Move move);
bool checkMoveSyntax(const char* text);
Move parseCoordinateMove(Position& pos, const char* text);
void printLegalMoves(Position& pos);
bool parseSanMove(Position& pos, const char* text, Move& out);
// The legal moves a move text names, as test suites write their moves: the engine's own SAN
// (check, mate and annotation marks aside, castling with zeros or letters); failing that, SAN
// read leniently (no capture mark needed, more disambiguation than needed, "=" before the
// promotion letter or not) and coordinate or long algebraic text (e3f5, e7e8q, Ng1-f3, Nh6xf7).
struct MoveReading {
  std::vector<Move> moves;  // none for a text that names no legal move
  bool ownSan = false;      // the engine writes the text for each of them
};
MoveReading readMoveText(Position& pos, const std::string& text);
void printLegalEvasions(Position& pos);
void dumpMoveList(const Move* moves, const int32_t* scores, int32_t count);
void dumpMoveFields(Move move);
void parseMailboxMove(Position& pos, uint32_t& out, const char* text);
void squareName(int square, char out[3]);  // two characters and a terminating zero

// ---- FEN helpers and principal-variation text (board/fen.cpp, board/pvtext.cpp) ----
void dumpBitboard(Bitboard set);
void pvToText(Position& pos, std::string& text, int mode);  // mode 0 SAN, 1 coordinates

// The engine's one position (defined in engine/globals.cpp).
extern Position position;

#include "board/rotated.h"

inline Bitboard Position::rookAttacksFrom(int square) const {
  return rankLineAttacks(square, occupiedWhite | occupiedBlack) |
         fileLineAttacks(square, occupiedRotated90);
}
inline Bitboard Position::bishopAttacksFrom(int square) const {
  return diagA1H8LineAttacks(square, occupiedA1H8) | diagA8H1LineAttacks(square, occupiedA8H1);
}
inline Bitboard Position::queenAttacksFrom(int square) const {
  return rookAttacksFrom(square) | bishopAttacksFrom(square);
}

#include "board/attackers.h"
#include "board/makemove.h"
