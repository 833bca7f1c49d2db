#pragma once
// Games longer than the undo ring for the take-back tests: 1. e4 e5, then both sides shuffling
// men back and forth, with a pair of pawn moves (which clears the halfmove clock) and a walk of
// the black king (which ends Black's castling rights) where a case puts them; and the table of
// take-back cases the protocol tests play on them. Moves in coordinates, as xboard sends them.
#include <string>
#include <vector>

#include "board/position.h"
#include "tests/support/text_words.h"

// The queen round d1-e2-f3 against the knight g8-f6: 12 plies a period, which does not divide
// the ring's size. The knights g1-f3 and b8-c6: 4 plies, which does.
constexpr const char* QueenRound = "d1e2 g8f6 e2f3 f6g8 f3d1 g8f6 d1e2 f6g8 e2f3 g8f6 f3d1 f6g8";
constexpr const char* KnightHops = "g1f3 b8c6 f3g1 c6b8";
// Other men's hops, played after take-backs in a game of knight hops.
constexpr const char* OtherHops = "b1c3 g8h6 c3b1 h6g8";
// The position after 1. e4 e5 as a set-up at move 1000.
constexpr const char* AfterE4E5AtMove1000 =
    "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1000";

struct LongGame {
  const char* cycle;  // the shuffle, White's move first
  int plies;          // all of the game's moves, 1. e4 e5 included
  int pawnPairAt;     // d2d3 at this (even) ply and d7d6 at the next; -1 none
  int kingWalkAt;     // Black's e8e7 at this (odd) ply and e7e8 two plies later; -1 none
};

// The plies moves of the shuffle cycle, from its first move on.
inline std::vector<std::string> cycleMoves(const char* cycle, int plies) {
  const std::vector<std::string> each = wordsOf(cycle);
  std::vector<std::string> moves;
  for (int i = 0; i < plies; ++i) moves.push_back(each[i % each.size()]);
  return moves;
}

inline std::vector<std::string> longGameMoves(const LongGame& game) {
  const std::vector<std::string> shuffle = cycleMoves(game.cycle, game.plies);
  std::vector<std::string> moves = {"e2e4", "e7e5"};
  size_t next = 0;
  while (static_cast<int>(moves.size()) < game.plies) {
    const int at = static_cast<int>(moves.size());
    if (at == game.pawnPairAt) {
      moves.insert(moves.end(), {"d2d3", "d7d6"});
      continue;
    }
    // The king's two steps stand in for two moves of Black's knight, which so stays in step.
    const std::string& hop = shuffle[next++];
    moves.push_back(at == game.kingWalkAt ? "e8e7" : at == game.kingWalkAt + 2 ? "e7e8" : hop);
  }
  moves.resize(game.plies);
  return moves;
}

// A game, the take-backs sent after it, optionally new moves and take-backs again, and the ply
// the game must stand at in the end. Once the ring has lost records, a take-back is made only
// when the position it gives back keeps its history since its last capture or pawn move; the
// first take-back raises the floor of the kept records to the game's ply - KeptUndoRecords.
struct TakeBackCase {
  const char* name;
  const char* command;  // "undo" or "remove"
  LongGame game;
  int takeBacks;         // lines of the command after the game
  const char* newCycle;  // shuffle played after them (nullptr: none)
  int newPlies;
  int moreTakeBacks;  // lines of the command after the new moves
  int endPly;         // where the game stands at the end
  bool refused;       // some take-back was refused

  // The oldest ply whose record is kept at the end: the first take-back raised the floor there.
  int oldestKept() const { return game.plies > KeptUndoRecords ? game.plies - KeptUndoRecords : 0; }
};

inline std::vector<TakeBackCase> takeBackCases() {
  const int ring = UndoStackSize;
  const int kept = KeptUndoRecords;
  std::vector<TakeBackCase> cases;
  for (const char* command : {"undo", "remove"}) {
    const int per = command[0] == 'u' ? 1 : 2;  // plies one line takes back
    const auto lines = [per](int plies) { return (plies + per - 1) / per; };
    // The game of the report: a queen round just past the ring, nearly all of it taken back.
    // The last pawn move lies below the records kept: nothing can be taken back.
    cases.push_back({"queen_round_just_past_the_ring",
                     command,
                     {QueenRound, ring + 8, -1, -1},
                     lines(ring + 4),
                     nullptr,
                     0,
                     0,
                     ring + 8,
                     true});
    // Back to the oldest kept record, right after a pawn move, with Black's rights lost later.
    cases.push_back({"knight_hops_just_past_the_ring",
                     command,
                     {KnightHops, ring + 6, ring + 4 - kept, ring + 6 - kept + 65},
                     lines(ring + 6),
                     nullptr,
                     0,
                     0,
                     ring + 6 - kept,
                     true});
    cases.push_back({"queen_round_thousands_of_plies",
                     command,
                     {QueenRound, 3000, 3000 - kept - 2, 3000 - kept + 101},
                     lines(3000),
                     nullptr,
                     0,
                     0,
                     3000 - kept,
                     true});
    cases.push_back({"knight_hops_four_rings",
                     command,
                     {KnightHops, 4 * ring, 4 * ring - kept - 2, 4 * ring - kept + 51},
                     lines(4 * ring),
                     nullptr,
                     0,
                     0,
                     4 * ring - kept,
                     true});
    // Back across the ring's wrap, not as far as the oldest kept record: a halfmove clock of 40
    // with repetitions of the shuffle in it.
    cases.push_back({"queen_round_back_across_the_wrap",
                     command,
                     {QueenRound, 3000, 3000 - kept + 10, 3000 - kept + 101},
                     lines(kept - 52),
                     nullptr,
                     0,
                     0,
                     3000 - kept + 52,
                     false});
    // Further back, the position before the pawn moves would have lost its history: the
    // take-backs stop after White's pawn move.
    cases.push_back({"queen_round_stops_at_the_pawn_move",
                     command,
                     {QueenRound, 3000, 3000 - kept + 10, 3000 - kept + 101},
                     lines(3000),
                     nullptr,
                     0,
                     0,
                     3000 - kept + 11,
                     true});
    // New moves after the take-backs do not make the records they overwrite count again.
    cases.push_back({"new_moves_after_taking_back",
                     command,
                     {KnightHops, 3000, 3000 - kept - 2, 3000 - kept + 101},
                     lines(3000),
                     OtherHops,
                     601,
                     lines(3000),
                     3000 - kept,
                     true});
  }
  return cases;
}
