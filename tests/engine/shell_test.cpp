// The engine shell in process: the reading loop over a piped standard input, pollInput, the
// console protocol's commands, the protocol driver's switching and the orderly exit.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/driver.h"
#include "engine/engine.h"
#include "engine/settings.h"
#include "platform/input.h"
#include "protocols/extra.h"
#include "protocols/protocol.h"
#include "tests/support/captured_log.h"
#include "tests/support/stdin_pipe.h"
#include "tests/support/temp_dir.h"

namespace {

using testing::ExitedWithCode;

// What the stand-in protocols saw.
std::vector<std::string> received;
std::vector<ProtocolKind> kindWhileConstructing;

// A small protocol in place of the ones not built yet: records its lines, ends its run on
// "end", asks for the console mode on "back" and for WinBoard on "xboard".
class StandInProtocol : public Protocol {
 public:
  explicit StandInProtocol(Engine* engine) : Protocol(engine) {
    kindWhileConstructing.push_back(engine->protocolKind);
    logMessage(engine, "StandIn support started\n");
  }
  ~StandInProtocol() override { logMessage(engine, "StandIn support closed\n"); }
  void command(const char* line) override {
    received.push_back(line);
    char** words = tokenize(line);
    logMessage(engine, "StandIn Received: %s\n", line);
    if (words && words[0]) {
      if (strcmp(words[0], "end") == 0) finished = 1;
      if (strcmp(words[0], "back") == 0) {
        finished = 1;
        engine->requestedKind = ProtocolKind::Extra;
      }
      if (strcmp(words[0], "xboard") == 0) {
        finished = 1;
        engine->requestedKind = ProtocolKind::WB;
      }
      if (strcmp(words[0], "quit") == 0) {
        freeTokens(words);
        shutdownEngine(0);
      }
    }
    freeTokens(words);
  }
  void run() override { readLoop(finished); }

  uint8_t finished = 0;
};

Protocol* buildStandIn(Engine* engine) { return new StandInProtocol(engine); }

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(input.ok());
    savedSettings = settings;
    here.reset(new WorkingFolder(dir.path()));
    received.clear();
    kindWhileConstructing.clear();
    engine = new Engine();
  }
  void TearDown() override {
    capture.reset();
    delete engine;
    engine = nullptr;
    for (ProtocolKind kind : {ProtocolKind::Extra, ProtocolKind::UCI, ProtocolKind::WB})
      setProtocolFactory(kind, defaultProtocolFactory(kind));
    here.reset();
    settings = savedSettings;
  }
  void openLog() {
    capture = std::make_unique<CapturedLog>(*engine);
    ASSERT_TRUE(engine->log->isOpen);
  }
  // The log so far.
  std::string logBody() { return capture ? capture->textSinceStart() : ""; }
  void startWith(Protocol* protocol, ProtocolKind kind) {
    engine->protocol = protocol;
    engine->protocolKind = kind;
  }
  // Nothing is waiting on fd 0 itself (what comes next comes from the reader's buffer).
  static bool pipeIsEmpty() {
    pollfd request{0, POLLIN, 0};
    return poll(&request, 1, 0) == 0;
  }

  StdinPipe input;
  TempDir dir;
  std::unique_ptr<WorkingFolder> here;
  Settings savedSettings;
  std::unique_ptr<CapturedLog> capture;  // the engine's log, once a test opens it
};

TEST_F(ShellTest, ReadingLoopHandsOutWholeLines) {
  auto* standIn = new StandInProtocol(engine);
  startWith(standIn, ProtocolKind::UCI);
  std::string longLine = "position startpos moves";
  while (longLine.size() < 10000) longLine += " e2e4";
  longLine += "\n";

  input.write("one\ntwo\nthree\npar");  // several lines in one write, the last one half
  std::thread later([this, &longLine] {
    usleep(50 * 1000);
    input.write("tial\ncrlf\r\n");  // completes it, with a Windows line end after
    input.write(longLine + "end\n");
  });
  standIn->run();
  later.join();
  const std::vector<std::string> expected = {"one\n",  "two\n",  "three\n", "partial\n",
                                             "crlf\n", longLine, "end\n"};
  EXPECT_EQ(received, expected);
  EXPECT_EQ(received[5].size(), longLine.size());  // 10,000 characters in one line, not split
}

// The console constructor sizes the hash tables first (default sizes), in this order.
const char* const kTableNotes =
    "## Allocated 65536 hash entries = 1048576 bytes\n"
    "## Allocated 65536 ehash entries = 1048576 bytes\n"
    "## Allocated 8192 phash entries = 589824 bytes\n"
    // The tablebases: the default empty folder list, the working folder holding no tables.
    "## Checking for endgame tablebases in \n"
    "## The Endgames Tablebases were don't found\n";

TEST_F(ShellTest, InputLinesGoIntoTheLogExactlyAsRead) {
  openLog();
  startWith(new ExtraProtocol(engine), ProtocolKind::Extra);
  input.write("50% %s %n\nuci\n");
  engine->protocol->run();  // "uci" ends the console mode's run
  EXPECT_EQ(logBody(), std::string(kTableNotes) +
                           "## Extra support started\n"
                           "## Conected with pipe\n"
                           "50% %s %n\n"
                           "## Extra Received: 50% %s %n\n\n"
                           "uci\n"
                           "## Extra Received: uci\n\n");
  EXPECT_EQ(engine->requestedKind, ProtocolKind::UCI);
}

TEST_F(ShellTest, OverlongLineIsCutAndNotedInTheLog) {
  openLog();
  std::string line(LineReader::maxLineLength + 10, 'm');
  std::thread writer([this, &line] { input.write(line + "\n"); });
  std::string got;
  readInputLine(got);
  writer.join();
  EXPECT_EQ(got.size(), LineReader::maxLineLength + 1);
  std::string body = logBody();
  const std::string note = "m\n## Input line too long: 10 characters dropped\n";
  ASSERT_GE(body.size(), note.size());
  EXPECT_EQ(body.substr(body.size() - note.size()), note);
}

TEST_F(ShellTest, EndOfInputEndsTheReadingLoopWithCodeZero) {
  startWith(new ExtraProtocol(engine), ProtocolKind::Extra);
  input.write("evaltest\n");
  input.closeWriter();
  EXPECT_EXIT(engine->protocol->run(), ExitedWithCode(0), "");
}

TEST_F(ShellTest, EndOfInputDuringASearchEndsWithCodeZero) {
  startWith(new StandInProtocol(engine), ProtocolKind::UCI);
  input.closeWriter();
  EXPECT_EXIT(pollInput(), ExitedWithCode(0), "");
}

TEST_F(ShellTest, PollInputFindsASecondLineAlreadyBuffered) {
  openLog();
  startWith(new StandInProtocol(engine), ProtocolKind::UCI);
  EXPECT_EQ(inputAvailable(), 0u);
  EXPECT_FALSE(pollInput());
  input.write("go infinite\nstop\n");  // both in one write
  std::string line;
  readInputLine(line);  // the loop takes the first; the reader has the second too
  EXPECT_EQ(line, "go infinite\n");
  ASSERT_TRUE(pipeIsEmpty());       // no new input arrives ...
  EXPECT_NE(inputAvailable(), 0u);  // ... and still the second line is seen
  EXPECT_TRUE(pollInput());
  EXPECT_EQ(received, std::vector<std::string>{"stop\n"});
  EXPECT_EQ(inputAvailable(), 0u);
  EXPECT_FALSE(pollInput());
  // pollInput copies its line into the log before the handler's note.
  EXPECT_EQ(logBody(),
            "## StandIn support started\n"
            "go infinite\n"
            "stop\n"
            "## StandIn Received: stop\n\n");
}

TEST_F(ShellTest, PollInputWaitsForAWholeLine) {
  startWith(new StandInProtocol(engine), ProtocolKind::UCI);
  input.write("sto");
  EXPECT_FALSE(pollInput());  // half a line: not yet, and no blocking
  input.write("p\n");
  EXPECT_TRUE(pollInput());
  EXPECT_EQ(received, std::vector<std::string>{"stop\n"});
}

TEST_F(ShellTest, QuitExitsWithZeroAndTheClosingNoteIsTheLastLogLine) {
  openLog();
  startWith(new ExtraProtocol(engine), ProtocolKind::Extra);
  input.write("Quit\n\n   \nquit extra\n");
  EXPECT_EXIT(runProtocols(), ExitedWithCode(0), "");
  std::string body = logBody();
  // "Quit" and the blank lines were read and did nothing; "quit" ended the run.
  EXPECT_NE(body.find("Quit\n## Extra Received: Quit\n\n\n## Extra Received: \n\n"),
            std::string::npos);
  const std::string last = "quit extra\n## Extra Received: quit extra\n\n## Extra support closed\n";
  ASSERT_GE(body.size(), last.size());
  EXPECT_EQ(body.substr(body.size() - last.size()), last);
}

TEST_F(ShellTest, ShutdownClosesTheLogAfterTheProtocolsNote) {
  openLog();
  startWith(new StandInProtocol(engine), ProtocolKind::UCI);
  EXPECT_EXIT(shutdownEngine(1), ExitedWithCode(1), "");
  EXPECT_EQ(logBody(), "## StandIn support started\n## StandIn support closed\n");
  // A log closed before the exit is not closed a second time.
  engine->log->close();
  EXPECT_EXIT(shutdownEngine(0), ExitedWithCode(0), "");
}

TEST_F(ShellTest, ConsoleCommands) {
  auto* console = new ExtraProtocol(engine);
  startWith(console, ProtocolKind::Extra);
  struct Case {
    const char* line;
    ProtocolKind requested;
  };
  const Case cases[] = {
      {"Quit\n", ProtocolKind::None},  // case-sensitive: ignored
      {"\n", ProtocolKind::None},      // blank lines do nothing
      {"    \n", ProtocolKind::None},
      {"   ", ProtocolKind::None},
      {"hello world\n", ProtocolKind::None},
      {" uci\n", ProtocolKind::UCI},  // leading blanks are no word
      {"uci extra words\n", ProtocolKind::UCI},
      {"xboard\n", ProtocolKind::WB},
      {"xboard protover 2\n", ProtocolKind::WB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    engine->requestedKind = ProtocolKind::None;
    console->command(c.line);
    EXPECT_EQ(engine->requestedKind, c.requested);
  }
}

void* noMemory(size_t) { return nullptr; }

TEST_F(ShellTest, LineIsIgnoredWhenTokenizeRunsOutOfMemory) {
  auto* console = new ExtraProtocol(engine);
  startWith(console, ProtocolKind::Extra);
  void* (*saved)(size_t) = tokenAllocator;
  tokenAllocator = noMemory;
  console->command("uci\n");
  console->command("quit\n");  // would end this test process if it were acted on
  tokenAllocator = saved;
  EXPECT_EQ(engine->requestedKind, ProtocolKind::None);
  console->command("uci\n");
  EXPECT_EQ(engine->requestedKind, ProtocolKind::UCI);
}

TEST_F(ShellTest, DriverDeletesTheOldProtocolBuildsTheNewOneThenSetsTheKind) {
  openLog();
  setProtocolFactory(ProtocolKind::UCI, buildStandIn);
  setProtocolFactory(ProtocolKind::WB, buildStandIn);
  Protocol* console = new ExtraProtocol(engine);
  startWith(console, ProtocolKind::Extra);
  input.write("\n   \nuci extra words\nxboard\n");

  runProtocolTurn(engine);
  EXPECT_EQ(engine->protocolKind, ProtocolKind::UCI);
  EXPECT_EQ(engine->requestedKind, ProtocolKind::None);
  ASSERT_NE(engine->protocol, nullptr);
  EXPECT_NE(dynamic_cast<StandInProtocol*>(engine->protocol), nullptr);
  // While the new object was built, the kind still named the console mode.
  EXPECT_EQ(kindWhileConstructing, std::vector<ProtocolKind>{ProtocolKind::Extra});

  runProtocolTurn(engine);  // the stand-in asks for WB
  EXPECT_EQ(engine->protocolKind, ProtocolKind::WB);
  EXPECT_EQ(kindWhileConstructing,
            (std::vector<ProtocolKind>{ProtocolKind::Extra, ProtocolKind::UCI}));

  std::string body = logBody();
  size_t consoleClosed = body.find("## Extra support closed\n");
  size_t firstStarted = body.find("## StandIn support started\n");
  size_t firstClosed = body.find("## StandIn support closed\n");
  size_t secondStarted = body.find("## StandIn support started\n", firstStarted + 1);
  ASSERT_NE(consoleClosed, std::string::npos);
  EXPECT_LT(consoleClosed, firstStarted);
  EXPECT_LT(firstStarted, firstClosed);
  EXPECT_LT(firstClosed, secondStarted);
  EXPECT_NE(secondStarted, std::string::npos);
}

TEST_F(ShellTest, DriverRunsTheSameProtocolAgainWithoutARequest) {
  auto* standIn = new StandInProtocol(engine);
  startWith(standIn, ProtocolKind::UCI);
  input.write("end\n");
  runProtocolTurn(engine);  // run returned without asking for another protocol
  EXPECT_EQ(engine->protocol, standIn);
  EXPECT_EQ(engine->protocolKind, ProtocolKind::UCI);
}

TEST_F(ShellTest, RequestForAProtocolNotBuiltInKeepsTheConsoleMode) {
  openLog();
  setProtocolFactory(ProtocolKind::UCI, nullptr);
  startWith(new ExtraProtocol(engine), ProtocolKind::Extra);
  input.write("uci\n");
  runProtocolTurn(engine);
  EXPECT_EQ(engine->protocolKind, ProtocolKind::Extra);
  EXPECT_EQ(engine->requestedKind, ProtocolKind::None);
  EXPECT_NE(dynamic_cast<ExtraProtocol*>(engine->protocol), nullptr);
  EXPECT_NE(logBody().find(std::string("## Extra support closed\n"
                                       "## Protocol 2 is not available; console mode goes on\n") +
                           kTableNotes + "## Extra support started\n"),
            std::string::npos);
}

TEST_F(ShellTest, ClosedOutputPipeDoesNotKillTheEngine) {
  struct sigaction current;
  ASSERT_EQ(sigaction(SIGPIPE, nullptr, &current), 0);
  EXPECT_EQ(current.sa_handler, SIG_IGN);
  // A reply to an interface that has gone: a write error, not a SIGPIPE death.
  EXPECT_EXIT(
      {
        int ends[2];
        if (pipe(ends) != 0) _exit(2);
        close(ends[0]);
        dup2(ends[1], 1);
        output(engine, "bestmove e2e4\n");
        _exit(7);
      },
      ExitedWithCode(7), "");
}

TEST_F(ShellTest, BannerFramesTheEngineName) {
  testing::internal::CaptureStdout();
  printBanner(engine);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "+----------------------------------------+\n"
            "|                                        |\n"
            "|               Brenvo 1.0               |\n"
            "|                                        |\n"
            "+----------------------------------------+\n");
  EXPECT_EQ(cursorRow(), 0);
}

}  // namespace
