// A real UCI client: polyglot (Debian) adapts brenvo to the xboard protocol, and the test plays
// the xboard side. Every move brenvo makes must be legal, polyglot must ponder with it (a
// ponderhit and a stop of a ponder search), and everything must end cleanly.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/protocols/uci_support.h"
#include "tests/support/book_writer.h"
#include "tests/support/playout.h"

namespace {

const char* const Polyglot = "/usr/games/polyglot";

// polyglot's standard input and output, with the game as the test sees it.
class PolyglotGame {
 public:
  explicit PolyglotGame(const TempDir& dir) : dir_(dir) {}

  bool start() {
    std::ofstream ini(dir_.file("polyglot.ini"));
    ini << "[PolyGlot]\n"
        << "EngineDir = " << dir_.path() << "\n"
        << "EngineCommand = " << BRENVO_BINARY << "\n"
        << "Book = false\n"
        << "Log = true\n"
        << "LogFile = " << dir_.file("polyglot.log") << "\n"
        << "[Engine]\n"
        << "Hash = 16\n";
    ini.close();
    return child.start(Polyglot, dir_.path());
  }
  bool send(const std::string& text) { return child.send(text); }

  // The next line that starts with prefix, within timeoutMs; every line read is checked for
  // the signs of an engine fault.
  bool waitFor(const std::string& prefix, std::string& line, int timeoutMs) {
    const auto end = UciInterface::Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      const long left = long(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 end - UciInterface::Clock::now()).count());
      if (left <= 0 || !child.readLine(line, int(left))) return false;
      seen.push_back(line);
      if (line.find("Illegal move") != std::string::npos || line.compare(0, 5, "Error") == 0 ||
          line.find("illegal engine move") != std::string::npos ||
          line.find("resign") != std::string::npos)
        ADD_FAILURE() << "polyglot: " << line;
      if (line.compare(0, prefix.size(), prefix) == 0) return true;
    }
  }

  // Plays the engine's moves and the test's replies for the given number of turns; false when a
  // move did not come in time.
  bool play(int turns, RandomPlayout& random, bool fischerRandom) {
    std::string line;
    for (int turn = 0; turn < turns; ++turn) {
      if (!waitFor("move ", line, 10000 * SlowFactor)) {
        ADD_FAILURE() << "no move within 10 s at turn " << turn;
        return false;
      }
      const std::string text = line.substr(5);
      const Move move = parseUciMove(position, text.c_str());
      if (move == 0) {
        ADD_FAILURE() << "illegal move " << text << " at turn " << turn;
        return false;
      }
      const Move one[1] = {move};
      position.makeMove(one, 0);
      std::vector<Move> legal = legalMovesOf(position);
      if (legal.empty()) return true;  // the game is over
      // The hint is the engine's expected reply; even turns play it (a ponder hit), odd turns
      // another move (polyglot then stops the ponder search).
      Move hinted = 0;
      send("hint\n");
      if (waitFor("Hint: ", line, 2000 * SlowFactor)) {
        const std::string san = line.substr(6);
        for (const std::string& form : {san, san + "+", san + "#", san.substr(0, san.size() - 1)})
          if (!form.empty() && parseSanMove(position, form.c_str(), hinted)) break;
      }
      Move reply = 0;
      if (turn % 2 == 0 && hinted != 0) {
        reply = hinted;
      } else {
        std::vector<Move> others;
        for (Move m : legal)
          if (m != hinted && (!fischerRandom || Enroque(m) == 0)) others.push_back(m);
        if (others.empty()) others = legal;
        reply = others[random.below(others.size())];
      }
      std::string replyText = moveToCoordinate(reply);
      if (Enroque(reply) != 0 && fischerRandom) replyText = Enroque(reply) == 1 ? "O-O" : "O-O-O";
      const Move mine[1] = {reply};
      position.makeMove(mine, 0);
      if (legalMovesOf(position).empty()) return true;
      send("time 6000\notim 6000\nusermove " + replyText + "\n");
    }
    return true;
  }

  // analyze for a second, then exit and quit: polyglot ends with 0 and so does brenvo.
  void finish() {
    send("force\nanalyze\n");
    usleep(1000 * 1000);
    send("exit\nquit\n");
    EXPECT_EQ(child.waitExit(5000 * SlowFactor), 0);
    const std::string log = readWholeFile(dir_.file("polyglot.log"));
    EXPECT_NE(log.find("Child exited with status 0"), std::string::npos);
  }

  // The log shows a ponderhit, and a stop of a "go ... ponder" search.
  void expectPondering() {
    std::istringstream log(readWholeFile(dir_.file("polyglot.log")));
    std::string line;
    bool ponderhit = false, stoppedPonder = false, ponderRunning = false;
    while (std::getline(log, line)) {
      const size_t at = line.find("Adapter->Engine: ");
      if (at == std::string::npos) continue;
      const std::string sent = line.substr(at + 17);
      if (sent.compare(0, 3, "go ") == 0) ponderRunning = sent.find(" ponder") != std::string::npos;
      if (sent == "ponderhit") ponderhit = true, ponderRunning = false;
      if (sent == "stop" && ponderRunning) stoppedPonder = true;
    }
    EXPECT_TRUE(ponderhit);
    EXPECT_TRUE(stoppedPonder);
  }

  ChildProcess child;
  std::vector<std::string> seen;

 private:
  const TempDir& dir_;
};

class PolyglotRun : public ::testing::Test {
 protected:
  void SetUp() override {
    initBoardOnce();
    ASSERT_TRUE(fileExists(Polyglot)) << "polyglot is not installed (apt-get install polyglot)";
    settings.gameVariant = Variant::Normal;
  }
  void TearDown() override { settings.gameVariant = Variant::Normal; }
  TempDir dir;
};

TEST_F(PolyglotRun, EightMovesWithPonderingThenAnalysis) {
  RandomPlayout random(drawSeed("BRENVO_SEED", "polyglot replies"));
  PolyglotGame game(dir);
  ASSERT_TRUE(game.start());
  game.send("xboard\nprotover 2\n");
  std::string line;
  ASSERT_TRUE(game.waitFor("feature done=1", line, 10000 * SlowFactor));
  bool name = false, variants = false;
  for (const std::string& l : game.seen) {
    if (l.find("feature myname=\"Brenvo 1.0\"") != std::string::npos) name = true;
    if (l.find("feature variants=\"normal,fischerandom\"") != std::string::npos) variants = true;
  }
  EXPECT_TRUE(name);
  EXPECT_TRUE(variants);
  position.newGame();
  game.send("new\nhard\nlevel 0 1 0\ntime 6000\notim 6000\ngo\n");
  EXPECT_TRUE(game.play(8, random, false));
  game.finish();
  game.expectPondering();
}

TEST_F(PolyglotRun, FischerRandomGame) {
  RandomPlayout random(drawSeed("BRENVO_SEED", "polyglot Fischer random start"));
  const std::string fen = RandomPlayout::fischerRandomStartFen(random.fischerRandomRank());
  PolyglotGame game(dir);
  ASSERT_TRUE(game.start());
  game.send("xboard\nprotover 2\n");
  std::string line;
  ASSERT_TRUE(game.waitFor("feature done=1", line, 10000 * SlowFactor));
  settings.gameVariant = Variant::FischerRandom;
  castlingAsKingTakesRook = false;
  testing::internal::CaptureStdout();
  position.setFromFen(fen.c_str());
  testing::internal::GetCapturedStdout();
  game.send("new\nvariant fischerandom\nhard\nsetboard " + fen + "\nlevel 0 1 0\ntime 6000\notim 6000\ngo\n");
  EXPECT_TRUE(game.play(6, random, true));
  game.finish();
  const std::string log = readWholeFile(dir.file("polyglot.log"));
  EXPECT_NE(log.find("setoption name UCI_Chess960 value true"), std::string::npos);
}

TEST_F(PolyglotRun, FirstMoveFromTheEnginesBook) {
  // brenvo's own book in the engine folder (polyglot's book is off): 1.d4 is its only move.
  position.newGame();
  ASSERT_TRUE(BookWriter().addLine("d2d4", 10, 0, 0).write(dir.file("libro.bin")));
  PolyglotGame game(dir);
  ASSERT_TRUE(game.start());
  game.send("xboard\nprotover 2\n");
  std::string line;
  ASSERT_TRUE(game.waitFor("feature done=1", line, 10000 * SlowFactor));
  game.send("new\nlevel 0 1 0\ntime 6000\notim 6000\ngo\n");
  ASSERT_TRUE(game.waitFor("move ", line, 10000 * SlowFactor));
  EXPECT_EQ(line, "move d2d4");
  game.send("quit\n");
  EXPECT_EQ(game.child.waitExit(5000 * SlowFactor), 0);
}

}  // namespace
