#pragma once
// The console mode's test tools run in process: a fresh engine with its console protocol, a
// piped standard input for the dialogue and a temporary working folder for the reports.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "board/position.h"
#include "engine/engine.h"
#include "engine/settings.h"
#include "protocols/extra.h"
#include "tests/support/captured_log.h"
#include "tests/support/chess_text.h"
#include "tests/support/stdin_pipe.h"
#include "tests/support/temp_dir.h"

class ConsoleToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initBoardOnce();
    ASSERT_TRUE(input.ok());
    savedSettings = settings;
    here.reset(new WorkingFolder(dir.path()));
    engine = new Engine();
    tool = new ExtraProtocol(engine);
    engine->protocol = tool;  // owned by the engine from here on
    engine->protocolKind = ProtocolKind::Extra;
  }
  void TearDown() override {
    capture.reset();
    delete engine;
    engine = nullptr;
    here.reset();
    settings = savedSettings;
  }

  // Types the lines of the dialogue, hands the command line to the console protocol as its
  // reading loop would, and returns everything printed on standard output meanwhile.
  std::string runCommand(const std::string& commandLine, const std::string& typed) {
    if (!typed.empty()) input.write(typed);
    testing::internal::CaptureStdout();
    tool->command(commandLine.c_str());
    return testing::internal::GetCapturedStdout();
  }

  // A fixture of tests/data copied into the working folder under a name of the test's own.
  void copyFixture(const std::string& fixture, const std::string& name) {
    const std::string source = std::string(BRENVO_SOURCE_DIR) + "/tests/data/" + fixture;
    ASSERT_TRUE(fileExists(source)) << fixture;
    const std::string text = readWholeFile(source);
    ASSERT_TRUE(writeWholeFile(dir.file(name), text));
  }

  // The names in the working folder, sorted.
  std::vector<std::string> folderEntries(const std::string& sub = "") {
    return folderNames(dir.path() + (sub.empty() ? "" : "/" + sub));
  }

  // Open descriptors of this process.
  static int openDescriptors() {
    int count = 0;
    DIR* folder = opendir("/proc/self/fd");
    if (!folder) return -1;
    while (dirent* entry = readdir(folder))
      if (entry->d_name[0] != '.') ++count;
    closedir(folder);
    return count;
  }

  void openLog() {
    capture = std::make_unique<CapturedLog>(*engine);
    ASSERT_TRUE(engine->log->isOpen);
  }
  std::string logText() { return capture ? capture->textSinceStart() : ""; }

  // The start position, as every test tool leaves the board.
  static bool atStartPosition() {
    return position.positionToFen() == "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  }

  StdinPipe input;
  TempDir dir;
  std::unique_ptr<WorkingFolder> here;
  Settings savedSettings;
  ExtraProtocol* tool = nullptr;
  std::unique_ptr<CapturedLog> capture;  // the engine's log, once a test opens it
};

// The figures a run measures (times, node counts, rates, scores and depths) replaced by "#",
// so that the rest of a report can be compared byte for byte.
inline std::string withoutFigures(const std::string& report) {
  static const std::regex figures(
      "(Eval: |Depth: |Time: |Nodes: |TOTAL TIME: +|TOTAL NODES: +|NPS: +)-?[0-9.]+");
  return std::regex_replace(report, figures, "$1#");
}
