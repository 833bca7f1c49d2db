// The brenvo program under the xboard protocol, driven through pipes the way xboard drives it:
// whole exchanges with exact lines, the engine's moves checked by stockfish.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/position.h"
#include "engine/settings.h"
#include "platform/clock.h"
#include "tests/support/chess_text.h"
#include "tests/support/child_process.h"
#include "tests/support/long_games.h"
#include "tests/support/stockfish.h"
#include "tests/support/temp_dir.h"

namespace {

// Talks to the engine program over pipes and compares what it prints with exact or classified
// lines. A test begins with start(), which does the handshake, then sends commands and reads the
// answers in order through expectLine(), nextMove() and linesFor(). A line once read is gone, so
// the order of these calls matters, and "ping" with its "pong" marks the point up to which
// commands have been handled. Legality is judged by a second process, the referee, while the
// global position in the test's own process only serves to translate notation and is overwritten
// freely.
const char* const FeatureLine =
    "feature ping=1 setboard=1 usermove=1 draw=0 ics=1 name=1 sigint=0 sigterm=0 "
    "myname=\"Brenvo 1.0\" variants=\"normal,fischerandom,nocastle\" done=1";

// A thinking line: ply (with an optional "." or "&"), score, time and nodes, then the line.
bool isThinking(const std::string& line) {
  // Parses with one cursor, at, that the two lambdas move forward. " 3. -25 120 4567 e4" passes:
  // ply 3, the dot, score -25, time 120, nodes 4567, then a blank.
  size_t at = 0;
  auto blanks = [&] {
    const size_t from = at;
    while (at < line.size() && line[at] == ' ') ++at;
    return at > from;
  };
  // The digits are counted from behind the sign, so a lone "-" is not a number.
  auto number = [&](bool sign) {
    if (sign && at < line.size() && line[at] == '-') ++at;
    const size_t from = at;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
    return at > from;
  };
  blanks();
  if (!number(true)) return false;
  if (at < line.size() && (line[at] == '.' || line[at] == '&')) ++at;
  // Only the first of the three fields, the score, may be negative; a minus before time or nodes
  // makes the line fail.
  for (int field = 0; field < 3; ++field)
    if (!blanks() || !number(field == 0)) return false;
  // The node count must end the line or be followed by a blank, so "4567x" is refused.
  return at == line.size() || line[at] == ' ';
}

// Lines an interface accepts besides the replies a test waits for.
bool isBackgroundLine(const std::string& line) {
  // The '#' case lets through the "## (Think)" time lines, which come even after "nopost".
  return line.empty() || line.rfind("Hint: ", 0) == 0 || line[0] == '#' || isThinking(line);
}

// CPU time (user + system, clock ticks) of a process, from /proc.
long cpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The second field is the program name in parentheses and may itself hold blanks or a ')', so
  // the fields are counted from the last ')'. Without one, as when the file could not be read, the
  // result is -1.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  // Skipping ") " leaves the text at field 3, so i is the field number as proc counts it: 14 is
  // user time and 15 is system time.
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return utime + stime;
}

class WBBinary : public ::testing::Test {
 protected:
  // The board set-up must come before a test uses the global position in this process; the engine
  // under test is another process and does not share it.
  static void SetUpTestSuite() { initBoardOnce(); }
  void SetUp() override { settings = Settings(); }

  // The ini file has to be in the folder before the program starts there. An empty ini writes no
  // file. The two feature lines are read here, so that the first line a test reads belongs to its
  // own commands.
  void start(const std::string& ini = "") {
    if (!ini.empty()) {
      ASSERT_TRUE(writeWholeFile(dir.file("brenvo.ini"), ini));
    }
    ASSERT_TRUE(engine.start(BRENVO_BINARY, dir.path()));
    send("xboard\nprotover 2\n");
    std::string line;
    ASSERT_TRUE(engine.readLine(line, 5000));
    ASSERT_EQ(line, "feature done=0");
    ASSERT_TRUE(engine.readLine(line, 5000));
    ASSERT_EQ(line, FeatureLine);
  }
  // The fatal assertion needs a void function and leaves only this helper; the calling test goes
  // on after it.
  void send(const std::string& text) { ASSERT_TRUE(engine.send(text)); }

  // Reads lines until one equal to wanted (or starting with it when prefix); every line read
  // before it goes into skipped. False on timeout.
  bool expectLine(const std::string& wanted, int timeoutMs, std::vector<std::string>* skipped,
                  bool prefix = false, std::string* found = nullptr) {
    // The timeout applies to each line anew, not to the whole wait, so an engine that keeps
    // printing can hold this loop longer than timeoutMs. The wanted line itself never goes into
    // skipped.
    std::string line;
    while (engine.readLine(line, timeoutMs)) {
      if (line == wanted || (prefix && line.rfind(wanted, 0) == 0)) {
        if (found) *found = line;
        return true;
      }
      if (skipped) skipped->push_back(line);
    }
    return false;
  }
  // The next "move X" line; every other line must be a background line. Empty on timeout.
  std::string nextMove(int timeoutMs, std::vector<std::string>* others = nullptr) {
    // A line that is neither a move nor background, such as "pong 1" or "Illegal move: e2e4",
    // fails the test but does not end the wait. Read an outstanding pong with expectLine() before
    // calling this.
    std::string line;
    while (engine.readLine(line, timeoutMs)) {
      if (line.rfind("move ", 0) == 0) return line.substr(5);
      if (others) others->push_back(line);
      EXPECT_TRUE(isBackgroundLine(line)) << line;
    }
    return "";
  }
  // Everything within waitMs, as lines.
  std::vector<std::string> linesFor(int waitMs) {
    std::vector<std::string> out;
    std::istringstream in(engine.readFor(waitMs));
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
  }
  static bool anyStartsWith(const std::vector<std::string>& lines, const std::string& start) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.rfind(start, 0) == 0; });
  }

  // Starts the referee on first use, so tests that check no move need no second process. A referee
  // that fails to start or to answer gives false, the same as an illegal move.
  bool legalFor(const std::string& positionCommand, const std::string& move) {
    if (!referee.running() && !referee.start()) return false;
    std::vector<std::string> moves;
    if (!referee.legalMoves(positionCommand, moves)) return false;
    return std::find(moves.begin(), moves.end(), move) != moves.end();
  }
  // A SAN move of the engine's lines in coordinates, read with the engine's own notation.
  static std::string sanToCoordinate(const std::string& fen, const std::string& san) {
    // Replaces the global position. A caller that had moves on it must set it up again afterwards.
    position.setFromFen(fen.c_str());
    Move move = 0;
    if (!parseSanMove(position, san.c_str(), move)) return "";
    return moveToCoordinate(move);
  }
  // The first move of a thinking line that reads as SAN in the position.
  static std::string firstThinkingMove(const std::string& fen, const std::string& line) {
    std::istringstream in(line);
    std::string word;
    // The reading is done in the loop condition: it drops the ply, score, time and nodes words.
    for (int i = 0; i < 4 && in >> word; ++i) {
    }
    // Marks around a move are stripped first, so "<Nf3>" is tried as "Nf3". Words that do not read
    // as a move in this position are passed over.
    while (in >> word) {
      std::string san;
      for (char c : word)
        if (c != '<' && c != '>' && c != '!' && c != '?') san += c;
      const std::string move = sanToCoordinate(fen, san);
      if (!move.empty()) return move;
    }
    return "";
  }

  void quit() {
    send("quit\n");
    EXPECT_EQ(engine.waitExit(10000), 0);
  }

  // Members are destroyed in reverse order, so the folder outlives the engine that was started in
  // it.
  TempDir dir;
  ChildProcess engine;
  Stockfish referee;
};

TEST_F(WBBinary, HandshakeAcceptedAndPing) {
  start();
  // "accepted" and "rejected" must print nothing: the very next line read has to be the pong.
  send("accepted ping\naccepted setboard\naccepted usermove\nrejected sigint\nping 1\n");
  std::string line;
  ASSERT_TRUE(engine.readLine(line, 5000));
  EXPECT_EQ(line, "pong 1");
  // A repeated "protover" prints the feature line alone, without "feature done=0", and version 1
  // prints no features at all, as the pong 2 read next shows.
  send("protover 3\n");
  ASSERT_TRUE(engine.readLine(line, 5000));
  EXPECT_EQ(line, FeatureLine);
  send("protover 1\nping 2\n");
  ASSERT_TRUE(engine.readLine(line, 5000));
  EXPECT_EQ(line, "pong 2");
  // An unknown command gives two lines, the error and an empty one, and both must be read before
  // the pong.
  send("frobnicate\nping 3\n");
  ASSERT_TRUE(engine.readLine(line, 5000));
  EXPECT_EQ(line, "Error (Unknown command): frobnicate");
  ASSERT_TRUE(engine.readLine(line, 5000));
  EXPECT_EQ(line, "");
  ASSERT_TRUE(engine.readLine(line, 5000));
  EXPECT_EQ(line, "pong 3");
  quit();
}

// xboard's own game start, the engine as Black; then the game end as xboard sends it.
TEST_F(WBBinary, XboardGameStartAsBlackAndTheGameEnd) {
  start();
  send(
      "new\nrandom\nlevel 0 0:10 0\npost\nhard\nping 1\nforce\ncomputer\nname Sjeng 11.2\n"
      "time 1000\notim 1000\nusermove e2e4\ngo\n");
  std::vector<std::string> before;
  ASSERT_TRUE(expectLine("pong 1", 5000, &before));
  EXPECT_TRUE(before.empty());
  const std::string move = nextMove(5000);
  ASSERT_FALSE(move.empty());
  EXPECT_TRUE(legalFor("startpos moves e2e4", move)) << move;
  send("result 0-1 {White resigns}\nforce\nping 6\n");
  std::vector<std::string> skipped;
  ASSERT_TRUE(expectLine("pong 6", 5000, &skipped));
  EXPECT_FALSE(anyStartsWith(skipped, "move ")) << "a move after the result";
  for (const std::string& line : linesFor(1000))
    EXPECT_EQ(line.rfind("move ", 0), std::string::npos) << line;
  quit();
}

TEST_F(WBBinary, AsWhiteThroughTheColourIdiom) {
  start();
  // "white" followed by "go" makes the engine play White from the start position, without any move
  // from the other side.
  send("new\nlevel 0 0:10 0\neasy\nblack\ntime 1000\notim 1000\nwhite\ngo\n");
  const std::string move = nextMove(5000);
  EXPECT_TRUE(legalFor("startpos", move)) << move;
  quit();
}

TEST_F(WBBinary, PongAfterTheMoveAndNoMoveAfterForce) {
  start();
  send("new\nlevel 0 0:10 0\neasy\nforce\nusermove e2e4\ngo\nping 5\n");
  std::vector<std::string> before;
  std::string line;
  bool sawMove = false;
  // The loop ends at the pong, so sawMove is true only if the move line came before it.
  while (engine.readLine(line, 5000) && line != "pong 5") {
    if (line.rfind("move ", 0) == 0) sawMove = true;
  }
  EXPECT_EQ(line, "pong 5");
  EXPECT_TRUE(sawMove) << "pong 5 came before the move line";

  // A long think stopped by "force": the pong comes, the move never does.
  send("new\nst 30\nforce\nusermove e2e4\ngo\n");
  usleep(300 * 1000);
  send("force\nping 6\n");
  std::vector<std::string> skipped;
  ASSERT_TRUE(expectLine("pong 6", 5000, &skipped));
  EXPECT_FALSE(anyStartsWith(skipped, "move "));
  EXPECT_FALSE(anyStartsWith(linesFor(2000), "move "));
  // "force" and "new" while it thinks: both take effect once the search has ended.
  send("go\n");
  usleep(300 * 1000);
  // "new" also ends the force mode: "usermove e2e4" below gets an answer without a "go", and it is
  // legal again because the board was reset.
  send("force\nnew\nst 0.3\nping 7\n");
  skipped.clear();
  ASSERT_TRUE(expectLine("pong 7", 5000, &skipped));
  EXPECT_FALSE(anyStartsWith(skipped, "move "));
  EXPECT_FALSE(anyStartsWith(skipped, "Error"));
  send("usermove e2e4\n");
  EXPECT_TRUE(legalFor("startpos moves e2e4", nextMove(5000)));
  quit();
}

TEST_F(WBBinary, PonderingWithTheExpectedAndWithAnotherReply) {
  start();
  send("new\nlevel 0 1 0\nhard\nnopost\ntime 6000\notim 6000\nusermove e2e4\n");
  std::string move = nextMove(10000);
  ASSERT_FALSE(move.empty());
  std::string hint;
  // The hint is the reply the engine expects and ponders on. It is given in SAN, so the position
  // after both moves is rebuilt here to turn it into coordinates for "usermove".
  ASSERT_TRUE(expectLine("Hint: ", 10000, nullptr, true, &hint));
  position.setFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  Move list[1] = {parseCoordinateMove(position, "e2e4")};
  position.makeMove(list, 0);
  list[0] = parseCoordinateMove(position, move.c_str());
  ASSERT_NE(list[0], 0u);
  position.makeMove(list, 0);
  const std::string fenAfter = position.positionToFen();
  const std::string reply = sanToCoordinate(fenAfter, hint.substr(6));
  ASSERT_FALSE(reply.empty()) << hint;
  usleep(500 * 1000);
  send("time 5900\notim 5800\nusermove " + reply + "\n");
  // Taken after sending, in centiseconds: the limit of 300 below is three seconds.
  const uint32_t sent = currentTime();
  std::vector<std::string> others;
  const std::string second = nextMove(10000, &others);
  // The budget is about one second (a minute on the clock), pondering time included.
  EXPECT_LE(elapsedTime(sent), 300u);
  EXPECT_TRUE(legalFor("startpos moves e2e4 " + move + " " + reply, second)) << second;
  // The time line is printed when a search starts on the clock, so its absence shows that the
  // ponder search was carried on as the real one.
  EXPECT_FALSE(anyStartsWith(others, "## (Think) Left time")) << "a new search started";

  // Another reply than the expected one: a new search, and a move legal after that reply.
  std::string hint2;
  ASSERT_TRUE(expectLine("Hint: ", 10000, nullptr, true, &hint2));
  std::vector<std::string> legal;
  ASSERT_TRUE(referee.start());
  const std::string sofar = "startpos moves e2e4 " + move + " " + reply + " " + second;
  ASSERT_TRUE(referee.legalMoves(sofar, legal));
  // sanToCoordinate() has left the global position at fenAfter or beyond, so it is set again and
  // both later moves are played on it before the second hint is read.
  position.setFromFen(fenAfter.c_str());
  // Any legal reply other than the hint.
  list[0] = parseCoordinateMove(position, reply.c_str());
  position.makeMove(list, 0);
  list[0] = parseCoordinateMove(position, second.c_str());
  position.makeMove(list, 0);
  const std::string expected = sanToCoordinate(position.positionToFen(), hint2.substr(6));
  std::string other;
  for (const std::string& m : legal)
    if (m != expected) other = m;
  ASSERT_FALSE(other.empty());
  send("time 5800\notim 5700\nusermove " + other + "\n");
  others.clear();
  const std::string third = nextMove(10000, &others);
  EXPECT_TRUE(anyStartsWith(others, "## (Think) Left time"));
  EXPECT_TRUE(legalFor(sofar + " " + other, third)) << third;
  quit();
}

// While pondering: "remove", "new", "result" and "easy" all take effect.
TEST_F(WBBinary, LinesWhilePondering) {
  start();
  // Begins with "new", so it can be called again while the engine still ponders from the round
  // before. Waiting for the hint and then 200 ms makes sure the next command arrives during
  // pondering.
  auto ponderAfterE4 = [&](std::string& move) {
    send("new\nlevel 0 0:20 0\nhard\nnopost\ntime 2000\notim 2000\nusermove e2e4\n");
    move = nextMove(10000);
    ASSERT_FALSE(move.empty());
    ASSERT_TRUE(expectLine("Hint: ", 10000, nullptr, true));
    usleep(200 * 1000);
  };
  std::string move;
  ponderAfterE4(move);
  // Two moves back: e2e4 is legal again only in the start position.
  send("remove\nforce\nusermove e2e4\nping 1\n");
  std::vector<std::string> skipped;
  ASSERT_TRUE(expectLine("pong 1", 5000, &skipped));
  EXPECT_FALSE(anyStartsWith(skipped, "Illegal move")) << "remove did not take back two moves";

  ponderAfterE4(move);
  // No "hard" follows this "new", yet a hint must come after the answer: pondering is still on.
  send("new\nnopost\nusermove e2e4\n");
  const std::string answer = nextMove(10000);
  EXPECT_TRUE(legalFor("startpos moves e2e4", answer)) << answer;
  ASSERT_TRUE(expectLine("Hint: ", 10000, nullptr, true));

  // Both commands must leave the engine idle, which no output line would prove, so its CPU time is
  // measured. At the usual 100 ticks a second a running search would add about 100 ticks in the
  // second between the samples; up to 10 are allowed.
  for (const char* line : {"result 1-0 {White mates}\n", "easy\n"}) {
    ponderAfterE4(move);
    send(line);
    send("ping 2\n");
    ASSERT_TRUE(expectLine("pong 2", 5000, nullptr)) << line;
    usleep(200 * 1000);
    const long before = cpuTicks(engine.pid());
    usleep(1000 * 1000);
    const long after = cpuTicks(engine.pid());
    EXPECT_LE(after - before, 10) << line << ": still searching";
  }
  quit();
}

TEST_F(WBBinary, AnalysisFollowsTheBoard) {
  start();
  const std::string fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
  send("new\nforce\nsetboard " + fen + "\npost\nanalyze\n");
  std::vector<std::string> lines;
  std::string line;
  // A blank and a 3 begin the thinking line of ply 3, whose number is padded on the left.
  ASSERT_TRUE(expectLine(" 3", 10000, &lines, true, &line));
  EXPECT_TRUE(isThinking(line)) << line;
  // A move during the analysis: the thinking lines follow the new position.
  send("f1b5\n");
  // Drops lines of the old position that may still be in the pipe; otherwise the move check below
  // could read one of them.
  linesFor(300);
  const std::string after = "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3";
  std::string thinking;
  // Waits up to 50 times 200 ms, ten seconds, and keeps the last thinking line of the first batch
  // that has one.
  for (int i = 0; i < 50 && thinking.empty(); ++i)
    for (const std::string& l : linesFor(200))
      if (isThinking(l)) thinking = l;
  ASSERT_FALSE(thinking.empty());
  const std::string first = firstThinkingMove(after, thinking);
  EXPECT_TRUE(legalFor(fenCommand(after), first)) << thinking;
  send("undo\n.\n");
  std::vector<std::string> skipped;
  EXPECT_TRUE(expectLine("stat01: ", 5000, &skipped, true));
  send(".\nexit\nping 9\n");
  skipped.clear();
  ASSERT_TRUE(expectLine("pong 9", 5000, &skipped));
  EXPECT_FALSE(anyStartsWith(skipped, "move "));
  EXPECT_FALSE(anyStartsWith(linesFor(1000), "move "));
  // The engine's colour on move after "exit": still no move of its own.
  send("new\nanalyze\n");
  linesFor(300);
  send("exit\nping 10\n");
  skipped.clear();
  ASSERT_TRUE(expectLine("pong 10", 5000, &skipped));
  EXPECT_FALSE(anyStartsWith(linesFor(1500), "move "));
  // A mated position: no result, and the engine waits.
  send("setboard 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1\nanalyze\nping 11\n");
  skipped.clear();
  ASSERT_TRUE(expectLine("pong 11", 5000, &skipped));
  const std::vector<std::string> rest = linesFor(1000);
  EXPECT_FALSE(anyStartsWith(skipped, "1-0") || anyStartsWith(rest, "1-0"));
  EXPECT_FALSE(anyStartsWith(skipped, "move ") || anyStartsWith(rest, "move "));
  quit();
}

TEST_F(WBBinary, Clock) {
  start();
  struct Case {
    const char* lines;
    int withinMs;
  };
  const Case cases[] = {
      {"new\neasy\nlevel 40 0:30 0\nusermove e2e4\n", 3000},
      {"new\neasy\nst 0.5\nusermove e2e4\n", 1500},
      {"new\neasy\nsd 30\nst 1\nusermove e2e4\n", 2500},
      {"new\neasy\nlevel 0 0:10 0\ntime 0\notim 1000\nusermove e2e4\n", 1000},
  };
  for (const Case& c : cases) {
    const uint32_t begin = currentTime();
    send(c.lines);
    const std::string move = nextMove(c.withinMs + 10000);
    const int tookMs = int(elapsedTime(begin)) * 10;
    EXPECT_TRUE(legalFor("startpos moves e2e4", move)) << c.lines;
    EXPECT_LE(tookMs, c.withinMs) << c.lines;
  }
  // Periods count from the set-up: 40 moves to go at move 39.
  send(
      "new\neasy\nsetboard r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 39\n"
      "level 40 5 0\ntime 30000\notim 30000\ngo\n");
  std::string think;
  ASSERT_TRUE(expectLine("## (Think)", 10000, nullptr, true, &think));
  EXPECT_EQ(think, "## (Think) Left time: 30000 Thinking time: 675");
  send("?\n");
  EXPECT_FALSE(nextMove(10000).empty());
  quit();
}

TEST_F(WBBinary, VariantsAndMoveTexts) {
  start();
  for (const char* rights : {"HAha", "KQkq"}) {
    send(std::string(
             "new\nvariant fischerandom\nsetboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQK2R w ") +
         rights + " - 0 1\nusermove O-O\nping 1\n");
    std::vector<std::string> skipped;
    ASSERT_TRUE(expectLine("pong 1", 5000, &skipped)) << rights;
    EXPECT_FALSE(anyStartsWith(skipped, "Illegal move")) << rights;
  }
  send(
      "new\nforce\nsetboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQK2R w KQkq - 0 1\nusermove O-O\n"
      "usermove e1g1\nusermove e2e5\nping 2\n");
  std::vector<std::string> lines;
  ASSERT_TRUE(expectLine("pong 2", 5000, &lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"Illegal move: O-O", "Illegal move: e2e5"}));
  send(
      "setboard 8/4P3/8/8/8/2k5/8/K7 w - - 0 1\nusermove e7e8\nusermove e7e8Q\nusermove e7e8q\n"
      "usermove e7e8q\nping 3\n");
  lines.clear();
  ASSERT_TRUE(expectLine("pong 3", 5000, &lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"Illegal move: e7e8", "Illegal move: e7e8Q",
                                             "Illegal move: e7e8q"}));
  quit();
}

// The end of a game from set-up positions: the engine's move (if any), then the result line.
TEST_F(WBBinary, EndOfGame) {
  start();
  struct Case {
    const char* fen;
    const char* forced;  // moves played before "go"
    const char* move;    // the engine's move, "" for none
    const char* result;
  };
  // The second case starts with the fifty-move count already at 100, and the mate must still win
  // over the draw. In the last, the forced moves bring the first position back once and g1h1,
  // White's only move, brings it up a third time.
  const Case cases[] = {
      {"7k/8/6K1/8/8/8/8/5R2 w - - 0 1", "", "f1f8", "1-0 {White mates}"},
      {"7k/8/6K1/8/8/8/8/5R2 w - - 100 80", "", "f1f8", "1-0 {White mates}"},
      {"8/8/8/8/8/5k2/6q1/7K w - - 0 1", "", "", "0-1 {Black mates}"},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "", "", "1/2-1/2 {Stalemate}"},
      {"7k/8/8/8/8/1q6/1K6/3N4 w - - 0 1", "", "b2b3", "1/2-1/2 {Insufficient material}"},
      {"5rk1/8/8/8/8/7p/7P/7K b - - 0 1", "g8h8 h1g1 h8g8 g1h1 g8h8 h1g1 h8g8", "g1h1",
       "1/2-1/2 {Three fold repetition}"},
  };
  for (const Case& c : cases) {
    send(std::string("new\neasy\nforce\nsetboard ") + c.fen + "\n");
    for (const std::string& m : {std::string(c.forced)}) {
      std::istringstream in(m);
      std::string word;
      while (in >> word) send("usermove " + word + "\n");
    }
    send("go\n");
    std::vector<std::string> lines;
    std::string result;
    // The lines skipped on the way to the result hold the engine's move, if it made one, so a move
    // printed after the result would not be counted here; the ping below looks for that.
    ASSERT_TRUE(expectLine(std::string(c.result), 10000, &lines)) << c.fen;
    std::vector<std::string> moves;
    for (const std::string& l : lines)
      if (l.rfind("move ", 0) == 0) moves.push_back(l.substr(5));
    if (c.move[0]) {
      EXPECT_EQ(moves, std::vector<std::string>{c.move}) << c.fen;
    } else {
      EXPECT_TRUE(moves.empty()) << c.fen;
    }
    // After the result the loop plays nothing of its own.
    send("ping 4\n");
    std::vector<std::string> skipped;
    ASSERT_TRUE(expectLine("pong 4", 5000, &skipped));
    EXPECT_FALSE(anyStartsWith(skipped, "move "));
  }
  quit();
}

TEST_F(WBBinary, ResignsAfterTheSixthMoveWithTheTestHolding) {
  start("Resign: true\n");
  // White: a lone king against a queen and pawns; Black only pushes pawns, so nothing repeats.
  const std::string fen = "k7/5ppp/8/8/3K4/8/q7/8 w - - 0 1";
  send("new\neasy\nnopost\nforce\nsetboard " + fen + "\nsd 6\ntime 30000\notim 30000\ngo\n");
  const char* pushes[] = {"h7h6", "g7g6", "f7f6", "h6h5", "g6g5", "f6f5", "h5h4", "g5g4"};
  std::string played = fenCommand(fen) + " moves";
  ASSERT_TRUE(referee.start());
  // Six engine moves with five replies between them. The loop leaves before a sixth reply, so the
  // resignation must follow the sixth move without further input.
  for (int i = 0; i < 6; ++i) {
    std::vector<std::string> lines;
    const std::string move = nextMove(20000, &lines);
    ASSERT_FALSE(move.empty()) << i;
    EXPECT_FALSE(anyStartsWith(lines, "0-1")) << "resigned before the sixth move";
    played += " " + move;
    if (i == 5) break;
    std::vector<std::string> legal;
    ASSERT_TRUE(referee.legalMoves(played, legal));
    std::string reply;
    // Picks the first push in the list that has not been played and is legal now.
    for (const char* push : pushes)
      if (reply.empty() && played.find(push) == std::string::npos &&
          std::find(legal.begin(), legal.end(), push) != legal.end())
        reply = push;
    ASSERT_FALSE(reply.empty());
    played += " " + reply;
    send("time 30000\notim 30000\nusermove " + reply + "\n");
  }
  std::string line;
  ASSERT_TRUE(expectLine("0-1 {White resigns}", 10000, nullptr));
  quit();
}

TEST_F(WBBinary, RejectedSetboardRefusesMovesUntilNew) {
  start();
  send("new\nforce\nsetboard 8/8/8/8/8/8/8/8 w - - 0 1\n");
  ASSERT_TRUE(expectLine("tellusererror Illegal position", 5000, nullptr));
  send("usermove e2e4\ngo\nping 1\n");
  std::vector<std::string> lines;
  ASSERT_TRUE(expectLine("pong 1", 5000, &lines));
  // The single line also shows that "go" played nothing on the refused board.
  EXPECT_EQ(lines, std::vector<std::string>{"Illegal move: e2e4"});
  send("new\nst 0.3\nusermove e2e4\n");
  EXPECT_TRUE(legalFor("startpos moves e2e4", nextMove(10000)));
  quit();
}

TEST_F(WBBinary, EndOfInputDuringASearch) {
  // A think runs to its limit and answers, then the program ends with 0.
  start();
  send("new\neasy\nst 1\nusermove e2e4\n");
  // The input ends right behind the move, so the answer has to come while the program has nothing
  // more to read.
  engine.closeInput();
  EXPECT_TRUE(legalFor("startpos moves e2e4", nextMove(10000)));
  EXPECT_EQ(engine.waitExit(10000), 0);
}

TEST_F(WBBinary, EndOfInputDuringAnalysisOrPondering) {
  start();
  // Analysis has no limit of its own, so unlike the think above it must be stopped by the end of
  // input for the program to leave within three seconds.
  send("new\npost\nanalyze\n");
  usleep(300 * 1000);
  engine.closeInput();
  EXPECT_EQ(engine.waitExit(3000), 0);
  ChildProcess second;
  ASSERT_TRUE(second.start(BRENVO_BINARY, dir.path()));
  // The handshake is not checked this time; its lines are skipped by the loop that waits for the
  // hint, the sign that pondering has begun.
  ASSERT_TRUE(second.send("xboard\nprotover 2\nnew\nhard\nlevel 0 1 0\nusermove e2e4\n"));
  std::string line;
  bool hint = false;
  while (!hint && second.readLine(line, 10000)) hint = line.rfind("Hint: ", 0) == 0;
  ASSERT_TRUE(hint);
  second.closeInput();
  EXPECT_EQ(second.waitExit(3000), 0);
}

// The line a search ends with: the engine's move or the game's result.
bool endsTheSearch(const std::string& line) {
  return line.rfind("move ", 0) == 0 || line.rfind("1-0", 0) == 0 || line.rfind("0-1", 0) == 0 ||
         line.rfind("1/2-1/2", 0) == 0;
}

// What a brenvo of its own says about the position the lines leave it at (after "new" and
// "force"): the board with its castling marks, perft to depth 3 and a search to depth 4, its
// thinking lines and its move or result, all without the times taken. Its log goes into log.
std::vector<std::string> answersAfter(const std::vector<std::string>& lines, std::string& log) {
  TempDir folder;
  EXPECT_TRUE(
      writeWholeFile(folder.file("brenvo.ini"), "CreateLog: true\nLogInSingleFile: true\n"));
  ChildProcess brenvo;
  EXPECT_TRUE(brenvo.start(BRENVO_BINARY, folder.path()));
  std::string script = "xboard\nprotover 2\nnew\nforce\n";
  for (const std::string& line : lines) script += line + "\n";
  EXPECT_TRUE(brenvo.send(script + "board\nperft 3\npost\nsd 4\ngo\n"));
  std::vector<std::string> answers;
  std::string line;
  while (brenvo.readLine(line, 60000)) {
    if (isThinking(line)) {
      // Ply, score, nodes and the line; the time and the rate go.
      std::vector<std::string> fields = wordsOf(line.substr(0, line.find(" [")));
      fields.erase(fields.begin() + 2);
      line.clear();
      for (const std::string& field : fields) line += field + " ";
    }
    answers.push_back(line.substr(0, line.find(" - Time:")));
    if (endsTheSearch(line)) break;
  }
  EXPECT_TRUE(!answers.empty() && endsTheSearch(answers.back())) << "no move and no result";
  EXPECT_TRUE(brenvo.send("quit\n"));
  EXPECT_EQ(brenvo.waitExit(10000), 0) << "the engine ended badly (a failed position check?)";
  log = readWholeFile(folder.file("brenvolog.txt"));
  return answers;
}

// Two engines' answers are the same; else the first line where they part.
::testing::AssertionResult sameAnswers(const std::vector<std::string>& a,
                                       const std::vector<std::string>& b) {
  for (size_t i = 0; i < a.size() || i < b.size(); ++i) {
    const std::string x = i < a.size() ? a[i] : "(no line)", y = i < b.size() ? b[i] : "(no line)";
    if (x != y) return ::testing::AssertionFailure() << "line " << i << ": " << x << " | " << y;
  }
  return ::testing::AssertionSuccess();
}

// Games longer than the undo ring, taken back with undo and remove past the records the ring
// still keeps (refused from there on, with a note in the log) or not that far: the engine then
// answers as one given the game's moves up to the ply it stands at. In the build with position
// checks every take-back is checked too.
TEST_F(WBBinary, TakeBacksPastTheUndoRingAnswerAsTheGameAtThatPly) {
  for (const TakeBackCase& c : takeBackCases()) {
    const std::string label = std::string(c.command) + " " + c.name;
    const std::vector<std::string> game = longGameMoves(c.game);
    std::vector<std::string> lines, played;
    for (const std::string& move : game) lines.push_back("usermove " + move);
    played.assign(lines.begin(), lines.begin() + c.endPly);
    lines.insert(lines.end(), c.takeBacks, c.command);
    if (c.newCycle != nullptr) {
      for (const std::string& move : cycleMoves(c.newCycle, c.newPlies))
        lines.push_back("usermove " + move);
      lines.insert(lines.end(), c.moreTakeBacks, c.command);
    }
    std::string log, freshLog;
    const std::vector<std::string> answers = answersAfter(lines, log);
    EXPECT_TRUE(sameAnswers(answers, answersAfter(played, freshLog))) << label;
    EXPECT_EQ(log.find("Take-back refused: the records before ply " +
                       std::to_string(c.oldestKept()) + " are no longer kept") != std::string::npos,
              c.refused)
        << label;
    EXPECT_EQ(freshLog.find("Take-back refused"), std::string::npos) << label;
  }
}

}  // namespace
