#pragma once
// The files of tests/data/ and the perft tables kept there. A file a test needs and cannot open
// fails that test with its path: no test skips for missing data.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The path of a file under tests/data/ of the source tree ("perft/tricky.perft").
std::string testDataPath(const std::string& name);

// The whole text of a file under tests/data/; a file that cannot be read adds a test failure
// naming its path and gives an empty text.
std::string readTestData(const std::string& name);

// One block of a perft table: id, FEN (four fields), known counts by depth.
struct PerftRecord {
  std::string id;
  std::string fen;
  std::vector<std::pair<int, uint64_t>> counts;
  // The known count at depth, or 0 when the block has none.
  uint64_t countAt(int depth) const;
};

// The blocks of a perft table under tests/data/ ("perft/tricky.perft"); a missing file fails
// the test with its path (and gives no block).
std::vector<PerftRecord> readPerftData(const std::string& name);

// Fischer random castling letters (the castling rook's file, upper case White) turned into
// K Q k q: a rook file right of its king is the king side, left of it the queen side. Letters
// K Q k q stay as they are. Takes and gives the four FEN fields placement, side, castling,
// en passant.
std::string rookFilesToKq(const std::string& fen);
