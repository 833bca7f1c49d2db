#pragma once
// Helpers of the move generation, evasion, legality and perft tests: a variant for the life of
// an object, move texts, and perft counts by the engine's own counter.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "board/position.h"
#include "board/tables.h"
#include "engine/settings.h"
#include "eval/piecevalues.h"
#include "search/searcher.h"
#include "tests/support/chess_text.h"
#include "tests/support/position_setup.h"
#include "tests/support/test_data.h"

namespace movegen_test {

using ::placementOf;
using ::sq;
using ::squareText;

// Selects a variant for the life of the object.
struct VariantScope {
  Variant saved;
  explicit VariantScope(Variant v) : saved(settings.gameVariant) { settings.gameVariant = v; }
  ~VariantScope() { settings.gameVariant = saved; }
};

// "e2e4" from the move word's squares (no promotion letter; tests check promotions by field).
inline std::string squares(Move m) { return squareText(Origen(m)) + squareText(Destino(m)); }

inline std::vector<std::string> squaresOf(const Move* list, uint32_t count) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < count; ++i) out.push_back(squares(list[i]));
  return out;
}

// Perft leaves of the given depth (1..15) by the engine's own counter, without the report.
inline uint64_t perftOf(Position& p, int depth) {
  if (searcher.position != &p) *searcher.position = p;
  for (auto& c : searcher.perftCounts) c = 0;
  searcher.perftDepth = depth + 1;
  searcher.countPerftNodes(1);
  return searcher.perftCounts[depth];
}

}  // namespace movegen_test


namespace movegen_test {

using ::PerftRecord;
using ::readPerftData;
using ::rookFilesToKq;

}  // namespace movegen_test
