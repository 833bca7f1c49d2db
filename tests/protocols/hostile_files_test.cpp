// The brenvo program meeting files that are no regular files, and tablebase folders longer than
// the tablebase library can take, through its protocols: a FIFO in place of a file it opens is
// answered as a missing file is, without waiting on it; an over-long folder is left out with a
// note, and the other folders of the list still serve. Every wait has a timeout, so a program
// that blocks fails the test instead of hanging it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

#ifdef BRENVO_SANITIZED
constexpr int WaitMs = 40000;
#else
constexpr int WaitMs = 10000;
#endif

constexpr const char* KrkFen = "4k3/8/8/8/8/8/8/R3K3 w - - 0 1";

std::string tables() { return BRENVO_GAVIOTA_TABLES; }

void copyTable(const std::string& name, const std::string& folder) {
  ASSERT_TRUE(writeWholeFile(folder + "/" + name, readWholeFile(tables() + "/" + name)));
}

// One exchange: the text sent, then the lines read up to one that begins with awaited.
struct Step {
  std::string send;
  std::string awaited;
};

// What a run of the program gave: the awaited lines, every line read, and how it ended.
struct Session {
  std::vector<std::string> answers;
  std::vector<std::string> lines;
  std::string failure;  // the step that got no answer in time, or a bad exit
};

// Sends the steps to a running engine; false, with the failure noted, at a step left unanswered.
bool sendSteps(ChildProcess& engine, const std::vector<Step>& steps, Session& run) {
  for (const Step& step : steps) {
    engine.send(step.send);
    std::string line;
    bool answered = false;
    while (!answered && engine.readLine(line, WaitMs)) {
      run.lines.push_back(line);
      answered = line.compare(0, step.awaited.size(), step.awaited) == 0;
    }
    if (!answered) {
      run.failure = "no \"" + step.awaited + "\" after " + step.send.substr(0, 80);
      return false;
    }
    run.answers.push_back(line);
  }
  return true;
}

Session runSteps(const std::string& folder, const std::vector<Step>& steps) {
  Session run;
  ChildProcess engine;
  if (!engine.start(BRENVO_BINARY, folder)) {
    run.failure = "no start";
    return run;
  }
  if (!sendSteps(engine, steps, run)) return run;
  engine.send("quit\n");
  const int code = engine.waitExit(WaitMs);
  if (code != 0) run.failure = "exit code " + std::to_string(code);
  return run;
}

bool saidLine(const Session& run, const std::string& start) {
  for (const std::string& line : run.lines)
    if (line.compare(0, start.size(), start) == 0) return true;
  return false;
}

const Step uciStart = {"uci\n", "uciok"};
const Step uciReady = {"isready\n", "readyok"};
const Step wbStart = {"xboard\nprotover 2\n", "feature ping=1"};
const Step wbPing = {"ping 7\n", "pong 7"};

// Each file the program opens, as a FIFO: the program must answer as it does without the file.
TEST(HostileFiles, FifoIsAnsweredAsAMissingFile) {
  struct Case {
    const char* name;
    std::function<void(const TempDir&)> prepare;  // the folder as both runs have it
    const char* fifo;                             // made a FIFO, or left out
    std::vector<Step> steps;
    const char* fifoSays;  // a line only the FIFO run prints, or null
  };
  const auto tablesBeside = [](const std::string& sub) {
    return [sub](const TempDir& dir) {
      if (!sub.empty()) {
        ASSERT_EQ(mkdir(dir.file(sub).c_str(), 0755), 0);
      }
      copyTable("krk.gtb.cp4", sub.empty() ? dir.path() : dir.file(sub));
    };
  };
  const auto nothing = [](const TempDir&) {};
  const std::string krk = std::string("position fen ") + KrkFen + "\ngo depth 3\n";
  const std::string wbKrk = std::string("setboard ") + KrkFen + "\nsd 3\ngo\n";
  const Case cases[] = {
      {"book under UCI",
       nothing,
       "libro.bin",
       {uciStart, uciReady, {"position startpos\ngo depth 4\n", "bestmove"}, uciReady},
       nullptr},
      {"book under xboard",
       nothing,
       "libro.bin",
       {wbStart, {"new\nsd 4\ngo\n", "move "}, wbPing},
       nullptr},
      {"table file in a NalimovPath folder",
       tablesBeside("tb"),
       "tb/kqk.gtb.cp4",
       {uciStart,
        {"setoption name NalimovPath value tb\nisready\n", "readyok"},
        {krk, "bestmove"},
        uciReady},
       nullptr},
      {"table file in the working folder at start-up",
       tablesBeside(""),
       "kqk.gtb.cp4",
       {wbStart, {wbKrk, "move "}, wbPing},
       nullptr},
      {"table file in an EGTBDir: folder",
       [&](const TempDir& dir) {
         tablesBeside("tb")(dir);
         ASSERT_TRUE(writeWholeFile(dir.file("brenvo.ini"), "EGTBDir: tb\n"));
       },
       "tb/kqk.gtb.cp4",
       {wbStart, {wbKrk, "move "}, wbPing},
       nullptr},
      {"settings file",
       nothing,
       "brenvo.ini",
       {wbStart, {"new\nsd 3\ngo\n", "move "}, wbPing},
       nullptr},
      {"single log file",
       [](const TempDir& dir) {
         ASSERT_TRUE(
             writeWholeFile(dir.file("brenvo.ini"), "CreateLog: true\nLogInSingleFile: true\n"));
       },
       "brenvolog.txt",
       {wbStart, {"new\nsd 3\ngo\n", "move "}, wbPing},
       "I couldn't open file brenvolog.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir withFifo, without;
    c.prepare(withFifo);
    c.prepare(without);
    ASSERT_EQ(mkfifo(withFifo.file(c.fifo).c_str(), 0644), 0);
    const Session fifo = runSteps(withFifo.path(), c.steps);
    EXPECT_EQ(fifo.failure, "");
    const Session missing = runSteps(without.path(), c.steps);
    ASSERT_EQ(missing.failure, "");
    EXPECT_EQ(fifo.answers, missing.answers);
    if (c.fifoSays != nullptr) {
      EXPECT_TRUE(saidLine(fifo, c.fifoSays));
      EXPECT_FALSE(saidLine(missing, c.fifoSays));
    }
    struct stat status;
    EXPECT_TRUE(stat(withFifo.file(c.fifo).c_str(), &status) == 0 && S_ISFIFO(status.st_mode));
  }
}

// True when an info line counts tablebase hits.
bool probedTables(const Session& run) {
  for (const std::string& line : run.lines) {
    const size_t at = line.find(" tbhits ");
    if (line.compare(0, 5, "info ") == 0 && at != std::string::npos &&
        std::atol(line.c_str() + at + 8) > 0)
      return true;
  }
  return false;
}

// The folder "tb" with the krk table and a FIFO under kqk's name.
void prepareLinkedTables(const TempDir& dir) {
  ASSERT_EQ(mkdir(dir.file("tb").c_str(), 0755), 0);
  copyTable("krk.gtb.cp4", dir.file("tb"));
  ASSERT_EQ(mkfifo(dir.file("tb/kqk.gtb.cp4").c_str(), 0644), 0);
}

// "tb" as NalimovPath, then a search that probes its krk table.
std::vector<Step> linkedTableSteps() {
  return {uciStart,
          {"setoption name NalimovPath value tb\nisready\n", "readyok"},
          {std::string("position fen ") + KrkFen + "\ngo depth 3\n", "bestmove"},
          uciReady};
}

// The tablebase folder with a FIFO under a table's name reaches the library as a folder of links
// in a folder of the engine's own, made under TMPDIR. However the engine ends, by "quit" or by
// SIGTERM, SIGINT or SIGHUP, that folder goes with it; a signal still ends the engine as the
// signal does.
TEST(HostileFiles, TableLinkFolderGoesWithTheEngine) {
  const struct {
    const char* name;
    int signal;  // 0: "quit"
  } cases[] = {
      {"quit", 0},
      {"SIGTERM", SIGTERM},
      {"SIGINT", SIGINT},
      {"SIGHUP", SIGHUP},
  };
  const auto linkFolders = [](const TempDir& temporary) {
    std::vector<std::string> found;
    for (const std::string& name : folderNames(temporary.path()))
      if (name.rfind("brenvo-tables-", 0) == 0) found.push_back(name);
    return found;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir, temporary;
    prepareLinkedTables(dir);
    ChildProcess engine;
    engine.setEnvironment("TMPDIR", temporary.path());
    ASSERT_TRUE(engine.start(BRENVO_BINARY, dir.path()));
    Session run;
    ASSERT_TRUE(sendSteps(engine, linkedTableSteps(), run)) << run.failure;
    EXPECT_TRUE(probedTables(run));  // the table reached through the link serves
    const std::vector<std::string> made = linkFolders(temporary);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(folderNames(temporary.file(made[0]) + "/0"), std::vector<std::string>{"krk.gtb.cp4"});
    if (c.signal == 0) {
      engine.send("quit\n");
      EXPECT_EQ(engine.waitExit(WaitMs), 0);
    } else {
      ASSERT_EQ(kill(engine.pid(), c.signal), 0);
      engine.waitExit(WaitMs);
      EXPECT_EQ(engine.endSignal(), c.signal);
    }
    EXPECT_EQ(linkFolders(temporary), std::vector<std::string>{});
  }
}

// An empty TMPDIR, or one too long for the link folder's paths to stay within the library's
// folder limit, puts the link folder under /tmp: the tables still serve.
TEST(HostileFiles, TableLinkFolderWithoutAUsableTmpdirGoesUnderTmp) {
  for (const std::string& temporary : {std::string(), "/" + std::string(2000, 'a')}) {
    SCOPED_TRACE(temporary.size());
    TempDir dir;
    prepareLinkedTables(dir);
    ChildProcess engine;
    engine.setEnvironment("TMPDIR", temporary);
    ASSERT_TRUE(engine.start(BRENVO_BINARY, dir.path()));
    Session run;
    ASSERT_TRUE(sendSteps(engine, linkedTableSteps(), run)) << run.failure;
    EXPECT_TRUE(probedTables(run));
    engine.send("quit\n");
    EXPECT_EQ(engine.waitExit(WaitMs), 0);
  }
}

// The folder of "setoption name NalimovPath" reaches the library unless it is too long for it.
TEST(HostileFiles, OverlongNalimovPathFolderIsLeftOut) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.file("tb").c_str(), 0755), 0);
  copyTable("krk.gtb.cp4", dir.file("tb"));
  const std::string note = "info string Tablebase folder left out, longer than 1009 characters: /" +
                           std::string(39, 'a') + "...";
  for (const std::string& list :
       {"/" + std::string(4200, 'a'), "/" + std::string(4200, 'a') + ";tb"}) {
    SCOPED_TRACE(list.size());
    const Session run = runSteps(
        dir.path(), {uciStart,
                     {"setoption name NalimovPath value " + list + "\n" + "isready\n", "readyok"},
                     {std::string("position fen ") + KrkFen + "\ngo depth 3\n", "bestmove"}});
    ASSERT_EQ(run.failure, "");
    EXPECT_TRUE(saidLine(run, note));
    EXPECT_EQ(probedTables(run), list.back() == 'b');  // the other folder still serves
  }
  // A folder at the limit reaches the library without a note.
  const Session run =
      runSteps(dir.path(),
               {uciStart,
                {"setoption name NalimovPath value /" + std::string(1008, 'a') + ";tb\nisready\n",
                 "readyok"},
                {std::string("position fen ") + KrkFen + "\ngo depth 3\n", "bestmove"}});
  ASSERT_EQ(run.failure, "");
  EXPECT_FALSE(saidLine(run, "info string"));
  EXPECT_TRUE(probedTables(run));
}

// The same for "EGTBDir:" in the settings file under xboard, where the log carries the note.
TEST(HostileFiles, OverlongEgtbDirFolderIsLeftOut) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.file("tb").c_str(), 0755), 0);
  copyTable("krk.gtb.cp4", dir.file("tb"));
  const std::string folder = "/" + std::string(4080, 'a');
  ASSERT_TRUE(writeWholeFile(dir.file("brenvo.ini"),
                             "CreateLog: true\nLogInSingleFile: true\n"
                             "EGTBDir: " +
                                 folder + ";tb\n"));
  const Session run = runSteps(
      dir.path(), {wbStart, {std::string("setboard ") + KrkFen + "\ntbrep\n", "a1a7 -> "}});
  ASSERT_EQ(run.failure, "");
  EXPECT_EQ(run.answers.back(), "a1a7 -> -32744");  // the table of the other folder answers
  const std::string log = readWholeFile(dir.file("brenvolog.txt"));
  EXPECT_NE(log.find("## Tablebase folder left out, longer than 1009 characters: " + folder + "\n"),
            std::string::npos);
}

}  // namespace
