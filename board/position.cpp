// The position record: key tables, game set-up, from-scratch state and the draw tests.
#include "board/position.h"

#include <cstring>

#include "board/keyrandom.h"
#include "board/tables.h"
#include "engine/settings.h"
#include "eval/piecevalues.h"
#include "search/searcher.h"

// Draws the random keys when a position is constructed, then sets up a game by filling the board
// and deriving the rest from it. newGame clears and fills the squares, rebuilds counts, bitboards
// and rotated occupancies, sets the castling rights and only then computes both keys. The draw
// tests read that state: material from the man counts, repetition from the hash keys in the undo
// ring.
const int32_t phaseUnits[14] = {0, 0, 0, 3, 3, 0, 0, 5, 5, 9, 9, 3, 3, 0};

Position::Position() {
  // Every field starts at zero (the global is zero-initialised anyway; a local copy is not).
  std::memset(static_cast<void*>(this), 0, sizeof(Position));
  // The drawing order is fixed: the opening book stores these keys.
  seedKeyRandom(9);
  for (int code = 1; code <= 12; ++code)
    for (int s = 0; s < 64; ++s) pieceSquareKeys[code][s] = nextKeyRandom();
  // Index 64 stands for no en passant square; its zero key lets computeHashKey XOR
  // epKeys[epSquare] without a test.
  epKeys[64] = 0;
  for (int s = 0; s < 64; ++s) epKeys[s] = nextKeyRandom();
  for (int i = 0; i < 16; ++i) castlingKeys[i] = nextKeyRandom();
}

void Position::setStartPosition() {
  static const uint32_t backRankBlack[8] = {8, 4, 12, 10, 6, 12, 4, 8};
  static const uint32_t backRankWhite[8] = {7, 3, 11, 9, 5, 11, 3, 7};
  for (int f = 0; f < 8; ++f) {
    board[f] = backRankBlack[f];
    board[8 + f] = BlackPawn;
    board[48 + f] = WhitePawn;
    board[56 + f] = backRankWhite[f];
  }
  sideToMove = White;
  halfmoveClock = 0;
  epSquare = NoSquare;
  kingSquare[0] = 60;
  kingSquare[1] = 4;
  kingStartSquare[0] = 60;
  kingStartSquare[1] = 4;
  rookStartSquare[0] = 56;
  rookStartSquare[1] = 63;
  rookStartSquare[2] = 0;
  rookStartSquare[3] = 7;
  pawnCount[0] = pawnCount[1] = 8;
  pieceCount[0] = pieceCount[1] = 8;
  // Two knights and two bishops give 12, two rooks 10, the queen 9: 31 a side.
  phase[0] = phase[1] = 31;
  initCastlingTables(56, 60, 63, 0, 4, 7);
}

void Position::rebuildDerivedState() {
  for (int i = 0; i < 2; ++i) material[i] = pawnCount[i] = pieceCount[i] = phase[i] = 0;
  occupiedWhite = occupiedBlack = 0;
  for (int c = 1; c <= 12; ++c)
    if (c != WhiteKing && c != BlackKing) pieceBitboards[c] = 0;
  for (int s = 0; s < 64; ++s) {
    const uint32_t c = board[s];
    if (c == 0) continue;
    if (c == WhiteKing) {
      kingSquare[0] = s;
    } else if (c == BlackKing) {
      kingSquare[1] = s;
    } else {
      material[c & 1] += pieceValues[c];
      phase[c & 1] += phaseUnits[c];
    }
    if (c == WhitePawn || c == BlackPawn)
      pawnCount[1 - (c & 1)] += 1;
    else
      pieceCount[1 - (c & 1)] += 1;
    if (c != WhiteKing && c != BlackKing) pieceBitboards[c] |= setMask[s];
    if (c & 1)
      occupiedWhite |= setMask[s];
    else
      occupiedBlack |= setMask[s];
  }
  const Bitboard all = occupiedWhite | occupiedBlack;
  occupiedRotated90 = rotateTo90(all);
  occupiedA1H8 = rotateToA1H8(all);
  occupiedA8H1 = rotateToA8H1(all);
}

uint64_t Position::computeHashKey() const {
  uint64_t key = 0;
  for (int s = 0; s < 64; ++s)
    if (board[s]) key ^= pieceSquareKeys[board[s]][s];
  key ^= castlingKeys[castlingRightsIndex(castling)] ^ epKeys[epSquare];
  // The side to move is the complement of the whole key, so the same men with the other side to
  // move never share a key.
  if (sideToMove == Black) key = ~key;
  return key;
}

uint64_t Position::computePawnKey() const {
  uint64_t key = 0;
  for (int s = 0; s < 64; ++s)
    if (board[s] == WhitePawn || board[s] == BlackPawn) key ^= pieceSquareKeys[board[s]][s];
  return key;
}

void Position::newGame() {
  for (int s = 0; s < 64; ++s) board[s] = 0;
  setStartPosition();
  rebuildDerivedState();
  std::memset(static_cast<void*>(undoStack), 0, sizeof(undoStack));
  ply = 0;
  setupPly = undoFloor = 0;
  castling = settings.gameVariant == Variant::NoCastle ? 0 : CastleAllRights;
  hashKey = computeHashKey();
  pawnKey = computePawnKey();
  timeControl.setDefault();  // cleared, then 40 moves in 30000 centiseconds for both sides
  searcher.gameResult = GameResult::None;
  bookGate = 0;
}

void Position::restrictCastlingToVariant() {
  // The rights the variant can play: none without castling; in standard chess those whose king
  // starts on e1 (e8) and whose rook starts on its corner; every right in Fischer random chess.
  uint32_t playable = CastleAllRights;
  if (settings.gameVariant == Variant::NoCastle) {
    playable = 0;
  } else if (settings.gameVariant == Variant::Normal) {
    static const struct {
      uint32_t right;
      int side, kingHome, rook, corner;  // side 0 White, 1 Black; rook: rookStartSquare index
    } wings[4] = {{CastleWhiteKing, 0, E1, 1, H1},
                  {CastleWhiteQueen, 0, E1, 0, A1},
                  {CastleBlackKing, 1, E8, 3, H8},
                  {CastleBlackQueen, 1, E8, 2, A8}};
    for (const auto& w : wings)
      if (kingStartSquare[w.side] != w.kingHome || rookStartSquare[w.rook] != w.corner)
        playable &= ~w.right;
  }
  const uint32_t kept = playable | CastledMarks;
  auto restrict = [&](uint32_t& word, uint64_t& key) {
    const uint32_t restricted = word & kept;
    key ^= castlingKeys[castlingRightsIndex(word)] ^ castlingKeys[castlingRightsIndex(restricted)];
    word = restricted;
  };
  // The game's earlier positions lose the rights too, so that a take-back brings none back;
  // their keys follow, so that the repetition test still finds them. Only the records still kept
  // are the game's; a record without a move holds no rights.
  for (int32_t i = oldestKeptPly(); i < ply; ++i) {
    UndoRecord& r = undoRecord(i);
    if (r.move != 0) restrict(r.castling, r.hashKey);
  }
  restrict(castling, hashKey);
  undoRecord(ply).castling = castling;
  undoRecord(ply).hashKey = hashKey;
}

bool Position::takeBackMove() {
  // Raised before the ply goes down: the records the ring overwrote since the last take-back
  // (by the game's moves and by searches beyond them) lie below it from now on.
  undoFloor = oldestKeptPly();
  if (ply <= setupPly) return true;  // at the set-up there is nothing to take back
  const int32_t back = ply - 1;
  if (back < undoFloor) return false;
  // Once records were lost, the position given back must still have all of its own history
  // that the repetition test reads (back to its last capture or pawn move, at most as far as a
  // game played up to it keeps), so that it stands as it stood when the game was there.
  if (undoFloor > setupPly) {
    const int32_t clock = undoRecord(back).halfmoveClock;
    if (back - (clock < KeptUndoRecords ? clock : KeptUndoRecords) < undoFloor) return false;
  }
  unmakeMove();
  return true;
}

bool Position::isInsufficientMaterial() const {
  const int32_t men = pieceCount[0] + pieceCount[1] + pawnCount[0] + pawnCount[1];
  if (men == 2) return true;
  if (men != 3) return false;
  int minors = 0;
  for (int s = 0; s < 64; ++s) {
    const uint32_t c = board[s];
    if (c == WhiteKnight || c == BlackKnight || c == WhiteBishop || c == BlackBishop) ++minors;
  }
  // The third man must be a minor piece; a lone pawn, rook or queen leaves the count at 0.
  return minors == 1;
}

void Position::countRepetitions(int32_t searchPlies, int32_t& inSearch, int32_t& inGame) const {
  inSearch = 0;
  inGame = 0;
  if (searchPlies != 0)
    inSearch = 1;
  else
    inGame = 1;
  const int32_t searchBound = ply - searchPlies + 1;
  // Records older than the oldest kept one are not looked at (they may have been overwritten).
  const int32_t oldest = oldestKeptPly();
  for (int32_t i = ply - 2; i >= 0 && i >= ply - halfmoveClock && i >= oldest; i -= 2) {
    if (undoRecord(i).hashKey != hashKey) continue;
    if (i > searchBound)
      ++inSearch;
    else
      ++inGame;
  }
}

// Changes only the squares and the side to move: s ^ 56 flips the rank, so a white pawn on 52
// becomes a black one on 12. Counts, bitboards, castling, en passant and keys stay as they were
// until the caller rebuilds them.
void Position::mirrorPosition() {
  uint32_t mirrored[64];
  for (int s = 0; s < 64; ++s) {
    uint32_t c = board[s];
    if (c != 0) c = (c & 1) ? c + 1 : c - 1;
    mirrored[s ^ 56] = c;
  }
  for (int s = 0; s < 64; ++s) board[s] = mirrored[s];
  sideToMove ^= 1;
}
