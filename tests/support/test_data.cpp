/*
 * Finds and reads the files of tests/data/, parses perft tables into records and rewrites castling
 * letters. The table reader goes through readTestData, so a file that cannot be opened arrives as
 * empty text with the failure already added, and the parse then yields no record.
 */
#include "tests/support/test_data.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

std::string testDataPath(const std::string& name) {
  return std::string(BRENVO_SOURCE_DIR) + "/tests/data/" + name;
}

std::string readTestData(const std::string& name) {
  const std::string path = testDataPath(name);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot open test data file " << path;
    return "";
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

uint64_t PerftRecord::countAt(int depth) const {
  for (const auto& [d, count] : counts)
    if (d == depth) return count;
  return 0;
}

std::vector<PerftRecord> readPerftData(const std::string& name) {
  std::vector<PerftRecord> out;
  std::istringstream in(readTestData(name));
  std::string line;
  while (std::getline(in, line)) {
    // rfind with position 0 matches only at the start of the line. An "id" line opens a record and
    // later lines fill the last one, so "epd" and "perft" lines before the first "id" are skipped.
    if (line.rfind("id ", 0) == 0) {
      out.push_back(PerftRecord{line.substr(3), "", {}});
    } else if (line.rfind("epd ", 0) == 0 && !out.empty()) {
      out.back().fen = line.substr(4);
    } else if (line.rfind("perft ", 0) == 0 && !out.empty()) {
      std::istringstream words(line.substr(6));
      int depth = 0;
      uint64_t count = 0;
      if (words >> depth >> count) {
        out.back().counts.emplace_back(depth, count);
      } else {
        ADD_FAILURE() << testDataPath(name) << ": unreadable line: " << line;
      }
    }
  }
  return out;
}

// For "4k3/8/8/8/8/8/8/R3K2R w HA -" White's king is found on file 4; H is file 7, to its right,
// and gives K, while A is file 0 and gives Q. Any fields after the fourth are dropped.
std::string rookFilesToKq(const std::string& fen) {
  std::istringstream words(fen);
  std::string placement, side, rights, ep;
  words >> placement >> side >> rights >> ep;
  int whiteKing = -1, blackKing = -1;
  int row = 0, file = 0;
  for (char c : placement) {
    if (c == '/') {
      ++row;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
    } else {
      // Placement starts at rank 8, so row 7 is White's back rank and row 0 is Black's.
      if (c == 'K' && row == 7) whiteKing = file;
      if (c == 'k' && row == 0) blackKing = file;
      ++file;
    }
  }
  bool K = false, Q = false, k = false, q = false;
  for (char c : rights) {
    if (c >= 'A' && c <= 'H') ((c - 'A') > whiteKing ? K : Q) = true;
    if (c >= 'a' && c <= 'h') ((c - 'a') > blackKing ? k : q) = true;
    if (c == 'K') K = true;
    if (c == 'Q') Q = true;
    if (c == 'k') k = true;
    if (c == 'q') q = true;
  }
  // Flags put the letters in the order KQkq whatever order they came in, and drop duplicates.
  std::string r;
  if (K) r += 'K';
  if (Q) r += 'Q';
  if (k) r += 'k';
  if (q) r += 'q';
  if (r.empty()) r = "-";
  return placement + " " + side + " " + r + " " + ep;
}
