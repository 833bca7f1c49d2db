#pragma once
// Helpers of the tablebase tests: the Debian table folder, fresh registrations, and probes of a
// FEN through the global tablebases; their log notes are read through CapturedLog.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "board/position.h"
#include "engine/engine.h"
#include "tablebases/tablebaseaccess.h"
#include "tests/support/captured_log.h"
#include "tests/support/chess_text.h"
#include "tests/support/temp_dir.h"

// The gtb4 folder of the installed gaviotatb package (found when the build was configured).
inline std::string debianTables() { return BRENVO_GAVIOTA_TABLES; }

inline const char* const debianTableNames[] = {"kbk", "knk", "kpk", "kqk", "krk"};

// Registers folderList anew (the stored list is cleared first, so the registration always runs)
// with a cache of bytes.
inline void registerFolders(const std::string& folderList, uint32_t bytes = 1048576) {
  tablebases.folders.clear();
  tablebases.initTablebases(folderList, bytes);
}

// Registers the Debian tables, failing the test with the path when they are missing.
inline void registerDebianTables() {
  ASSERT_TRUE(fileExists(debianTables() + "/kqk.gtb.cp4"))
      << "the Debian tablebases (package gaviotatb) are missing: " << debianTables();
  registerFolders(debianTables());
  ASSERT_EQ(tablebases.maxMen, 3u) << debianTables();
}

// Copies the Debian scheme-4 tables into folder.
inline void copyDebianTables(const std::string& folder) {
  for (const char* name : debianTableNames) {
    const std::string file = std::string(name) + ".gtb.cp4";
    const std::string bytes = readWholeFile(debianTables() + "/" + file);
    ASSERT_FALSE(bytes.empty()) << debianTables() + "/" + file;
    ASSERT_TRUE(writeWholeFile(folder + "/" + file, bytes));
  }
}

struct ProbeResult {
  bool answered;
  int32_t score;
};

// Probes the position of fen at ply; score stays at the marker 123456 when unanswered.
inline ProbeResult probeFen(const char* fen, int32_t ply) {
  initBoardOnce();
  position.setFromFen(fen);
  int32_t score = 123456;
  const bool answered = tablebases.probeTablebases(position, ply, score);
  return {answered, score};
}
