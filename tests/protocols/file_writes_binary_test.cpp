// The brenvo program writing its files under a file-size limit, and several programs sharing the
// single log file. A write that the limit refuses fails as on a full disk: the EPD runner names
// the report it could not finish, the log ends, and the program goes on answering. Engines that
// append to one log file never cut into each other's lines.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

#ifdef BRENVO_SANITIZED
constexpr int WaitMs = 60000;
#else
constexpr int WaitMs = 10000;
#endif

const char* const SingleLog = "CreateLog: true\nLogInSingleFile: true\n";

// Reads lines until one begins with start (kept in found); every line read before it goes into
// skipped.
bool readUntil(ChildProcess& engine, const std::string& start,
               std::vector<std::string>* skipped = nullptr, std::string* found = nullptr) {
  std::string line;
  while (engine.readLine(line, WaitMs)) {
    if (line.compare(0, start.size(), start) == 0) {
      if (found) *found = line;
      return true;
    }
    if (skipped) skipped->push_back(line);
  }
  return false;
}

// Starts the program in folder under the xboard protocol, up to its feature line.
void startXboard(ChildProcess& engine, const std::string& folder) {
  ASSERT_TRUE(engine.start(BRENVO_BINARY, folder));
  ASSERT_TRUE(engine.send("xboard\nprotover 2\n"));
  ASSERT_TRUE(readUntil(engine, "feature ping=1"));
}

// Sends each engine "ping N" for N from its first number on, count times, all engines in
// rounds of a thousand (so that no pipe fills while the others run), and expects the pongs, in
// order and nothing else.
void pingAll(const std::vector<ChildProcess*>& engines, const std::vector<long>& firsts,
             long count) {
  constexpr long Round = 1000;
  for (long done = 0; done < count; done += Round) {
    const long size = std::min(Round, count - done);
    for (size_t e = 0; e < engines.size(); ++e) {
      std::string pings;
      for (long n = firsts[e] + done; n < firsts[e] + done + size; ++n)
        pings += "ping " + std::to_string(n) + "\n";
      ASSERT_TRUE(engines[e]->send(pings));
    }
    for (size_t e = 0; e < engines.size(); ++e) {
      for (long n = firsts[e] + done; n < firsts[e] + done + size; ++n) {
        std::string line;
        ASSERT_TRUE(engines[e]->readLine(line, WaitMs)) << "no pong " << n;
        ASSERT_EQ(line, "pong " + std::to_string(n));
      }
    }
  }
}

void quit(ChildProcess& engine) {
  ASSERT_TRUE(engine.send("quit\n"));
  EXPECT_EQ(engine.waitExit(WaitMs), 0);
}

off_t fileSize(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? status.st_size : -1;
}

// An EPD run whose results outgrow the limit goes on to its end, names the results file as
// incomplete (and only it: the lines not found fit), and the program ends as usual.
TEST(FileSizeLimit, EpdReportOverTheLimitIsNamedIncomplete) {
  constexpr rlim_t Limit = 2048;
  TempDir dir;
  std::string suite;
  for (int i = 0; i < 40; ++i)  // refused at once, each with a block in the results
    suite += "# note " + std::to_string(i) + ": no position in this line\n";
  suite += "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - am Ra8#; id \"the mate is to be avoided\";\n";
  ASSERT_TRUE(writeWholeFile(dir.file("suite.epd"), suite));

  ChildProcess engine;
  engine.limitFileSize(Limit);
  ASSERT_TRUE(engine.start(BRENVO_BINARY, dir.path()));
  ASSERT_TRUE(engine.send("epdtest\nsuite.epd\n1\n"));
  std::vector<std::string> lines;
  ASSERT_TRUE(readUntil(engine, "Partial results: 0/1", &lines));
  ASSERT_TRUE(readUntil(engine, "Total time                 -> "));
  std::string report;
  ASSERT_TRUE(readUntil(engine, "I couldn't write file ", nullptr, &report));
  EXPECT_EQ(report, "I couldn't write file suite-results.txt: its report is incomplete!");
  quit(engine);
  EXPECT_EQ(engine.readToEnd(WaitMs).find("I couldn't write file"), std::string::npos);

  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Line refused: not searched, not counted"), 40);
  EXPECT_EQ(fileSize(dir.file("suite-results.txt")), off_t(Limit));
  EXPECT_EQ(readWholeFile(dir.file("suite-notfound.epd")),
            "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - am Ra8#; id \"the mate is to be avoided\";\n");
}

// Under xboard with the single log on, the log outgrows the limit: the log ends there, and the
// program answers every ping, plays and ends on "quit" as usual.
TEST(FileSizeLimit, XboardGoesOnWhenTheSingleLogOutgrowsTheLimit) {
  constexpr rlim_t Limit = 16384;
  TempDir dir;
  ASSERT_TRUE(writeWholeFile(dir.file("brenvo.ini"), SingleLog));
  ChildProcess engine;
  engine.limitFileSize(Limit);
  startXboard(engine, dir.path());
  pingAll({&engine}, {1}, 3000);  // some 150,000 bytes of log
  ASSERT_TRUE(engine.send("new\nsd 3\ngo\n"));
  EXPECT_TRUE(readUntil(engine, "move "));
  ASSERT_TRUE(engine.send("ping 5000\n"));
  EXPECT_TRUE(readUntil(engine, "pong 5000"));
  quit(engine);

  const std::string log = readWholeFile(dir.file("brenvolog.txt"));
  EXPECT_EQ(log.size(), size_t(Limit));
  EXPECT_NE(log.find("## WB Received: ping 100\n\npong 100\n"), std::string::npos);
}

// Three engines in one folder, each answering 20,000 pings with the single log on: every line of
// the log is a whole line of one of them, each engine's lines all there.
TEST(SharedLog, EnginesInOneFolderKeepTheirLinesWhole) {
  constexpr long Pings = 20000;
  const std::vector<long> firsts = {100000, 200000, 300000};  // the pings tell the engines apart
  TempDir dir;
  ASSERT_TRUE(writeWholeFile(dir.file("brenvo.ini"), SingleLog));
  std::vector<std::unique_ptr<ChildProcess>> engines;
  std::vector<ChildProcess*> all;
  for (size_t e = 0; e < firsts.size(); ++e) {
    engines.push_back(std::make_unique<ChildProcess>());
    startXboard(*engines.back(), dir.path());
    all.push_back(engines.back().get());
  }
  pingAll(all, firsts, Pings);
  for (ChildProcess* engine : all) quit(*engine);

  // The three lines of each ping: its echo, its note and the pong; seen[e][kind][n - first].
  const std::regex pingLine("(ping|## WB Received: ping|pong) ([0-9]+)");
  std::vector<std::vector<std::vector<int>>> seen(
      firsts.size(), std::vector<std::vector<int>>(3, std::vector<int>(Pings, 0)));
  const std::string log = readWholeFile(dir.file("brenvolog.txt"));
  std::vector<std::string> spliced;
  size_t start = 0;
  for (size_t end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = log.substr(start, end - start);
    std::smatch parts;
    if (std::regex_match(line, parts, pingLine)) {
      const int kind = parts[1] == "ping" ? 0 : parts[1] == "pong" ? 2 : 1;
      const long n = std::stol(parts[2]);
      bool known = false;
      for (size_t e = 0; e < firsts.size(); ++e)
        if (n >= firsts[e] && n < firsts[e] + Pings) {
          ++seen[e][kind][size_t(n - firsts[e])];
          known = true;
        }
      if (!known) spliced.push_back(line);
    } else if ((line.find("ping") != std::string::npos || line.find("pong") != std::string::npos) &&
               line.rfind("feature ", 0) != 0) {
      spliced.push_back(line);
    }
  }
  EXPECT_EQ(start, log.size()) << "the log ends in a cut line";
  EXPECT_EQ(spliced.size(), 0u) << "first: " << (spliced.empty() ? "" : spliced.front());
  for (size_t e = 0; e < firsts.size(); ++e)
    for (int kind = 0; kind < 3; ++kind) {
      SCOPED_TRACE("engine " + std::to_string(e) + ", line kind " + std::to_string(kind));
      EXPECT_EQ(std::count(seen[e][kind].begin(), seen[e][kind].end(), 1), Pings);
    }
}

}  // namespace
