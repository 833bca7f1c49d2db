// The brenvo program in UCI mode, driven through pipes as an interface drives it: the handshake,
// the position command with its diagrams, the options as announced again, and the log lines of
// the options that rebuild tables.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

// Compared as one block, so the order, spelling, defaults and bounds all count. The NalimovPath
// line ends in a space because its default is empty; an editor that trims trailing blanks inside
// strings would break the match.
const char* const firstStartOptions =
    "option name Hash type spin default 1 min 1 max 1024\n"
    "option name Clear Hash type button\n"
    "option name OwnBook type check default true\n"
    "option name NalimovPath type string default \n"
    "option name NalimovCache type spin default 1 min 1 max 64\n"
    "option name Ponder type check default true\n"
    "option name PlayFRC type check default false\n"
    "option name UseLazyEval type check default false\n"
    "option name UseNullMove type check default true\n"
    "option name EvaluationHash type spin default 1 min 1 max 512\n"
    "option name PawnHash type spin default 1 min 1 max 64\n"
    "option name QueenValue type spin default 900 min -2000 max 2000\n"
    "option name RookValue type spin default 500 min -2000 max 2000\n"
    "option name BishopValue type spin default 300 min -2000 max 2000\n"
    "option name KnightValue type spin default 300 min -2000 max 2000\n"
    "option name PawnValue type spin default 100 min -2000 max 2000\n"
    "option name NullMoveMin type spin default 200 min 0 max 600\n"
    "option name NullMoveMax type spin default 300 min 0 max 600\n"
    "option name AspirationWindow type spin default 35 min 0 max 9000\n"
    "option name CheckExtension type spin default 100 min 0 max 500\n"
    "option name RecaptureExtension type spin default 75 min 0 max 500\n"
    "option name OneReplyCheckExtension type spin default 75 min 0 max 500\n"
    "option name MateTheatExtension type spin default 75 min 0 max 500\n"
    "option name PawnPushExtension type spin default 75 min 0 max 500\n"
    "option name BookFile type string default libro.bin\n"
    "option name CreateLog type check default false\n"
    "option name UCI_Chess960 type check default false\n"
    "uciok\n";

// The diagram of the position after 1.e4.
const char* const afterE4 =
    "\n"
    "     #   b   c   d   #   f   g   #   \n"
    "   +---+---+---+---+---+---+---+---+\n"
    " 8 |=R=|=N=|=B=|=Q=|=K=|=B=|=N=|=R=| 8\n"
    "   +---+---+---+---+---+---+---+---+\n"
    " 7 |=P=|=P=|=P=|=P=|=P=|=P=|=P=|=P=| 7   #\n"
    "   +---+---+---+---+---+---+---+---+\n"
    " 6 |   | . |   | . |   | . |   | . | 6\n"
    "   +---+---+---+---+---+---+---+---+\n"
    " 5 | . |   | . |   | . |   | . |   | 5\n"
    "   +---+---+---+---+---+---+---+---+\n"
    " 4 |   | . |   | . | P | . |   | . | 4\n"
    "   +---+---+---+---+---+---+---+---+\n"
    " 3 | . |   | . |   | . |   | . |   | 3\n"
    "   +---+---+---+---+---+---+---+---+\n"
    " 2 | P | P | P | P |   | P | P | P | 2\n"
    "   +---+---+---+---+---+---+---+---+\n"
    " 1 | R | N | B | Q | K | B | N | R | 1\n"
    "   +---+---+---+---+---+---+---+---+\n"
    "     #   b   c   d   #   f   g   #   \n"
    "\n";

// GoogleTest builds a fresh fixture for each test, so a test starts with its own folder and its
// own engine process and no options left over from another test.
class UciBinary : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so the tests can take a started
  // engine for granted.
  void SetUp() override { ASSERT_TRUE(engine.start(BRENVO_BINARY, dir.path())); }
  // Runs after a failed test as well. Tests that end the engine themselves are passed over by the
  // running() check; the others are asked to quit here.
  void TearDown() override {
    if (engine.running()) {
      engine.send("quit\n");
      engine.waitExit(5000);
    }
  }
  // Reads lines up to and including "uciok"; the text of them.
  std::string readUntil(const std::string& last, int timeoutMs = 5000) {
    // The timeout holds for one line at a time, not for the whole read. When a line does not come,
    // the text so far is returned without a failure, so a caller that needs the last line must
    // check for it.
    std::string text, line;
    while (engine.readLine(line, timeoutMs)) {
      text += line + "\n";
      // The whole line must equal last; a line that merely contains it does not end the reading.
      if (line == last) break;
    }
    return text;
  }
  // The whole output of one command, ended by an "isready" that is answered.
  std::string outputOf(const std::string& lines) {
    // Sent together with the command, "isready" marks the end of its output. A command that prints
    // nothing is thus recognised at once instead of after a timeout.
    engine.send(lines + "isready\n");
    std::string text = readUntil("readyok");
    const std::string tail = "readyok\n";
    // The size is tested first because the subtraction is unsigned and would wrap on a shorter
    // text. For a silent command the text is just "readyok" and its newline, 8 characters, and
    // shrinks to the empty string.
    if (text.size() >= tail.size() &&
        text.compare(text.size() - tail.size(), tail.size(), tail) == 0)
      text.resize(text.size() - tail.size());
    else
      ADD_FAILURE() << "no readyok after " << lines;
    // ADD_FAILURE does not stop the test: after a missing "readyok" the caller still gets whatever
    // was read.
    return text;
  }
  // The words around the name pin it at both ends: "Hash" does not match the EvaluationHash or
  // PawnHash lines, nor a longer name that begins the same way. An option that is not announced
  // gives an empty string, which fails the caller's comparison.
  static std::string optionLine(const std::string& text, const std::string& name) {
    const std::string start = "option name " + name + " type";
    size_t at = text.find(start);
    if (at == std::string::npos) return "";
    // The newline is left out. If the text ends without one, npos minus at is still larger than
    // what remains, and substr stops at the end.
    return text.substr(at, text.find('\n', at) - at);
  }
  std::string logText() { return readWholeFile(dir.file("logs/log00000.txt")); }

  // Declared before the engine so that it is destroyed after it: the folder object outlives the
  // process object that was started in it.
  TempDir dir;
  ChildProcess engine;
};

TEST_F(UciBinary, HandshakeFromTheConsoleMode) {
  ASSERT_TRUE(engine.send("uci\n"));
  const std::string text = readUntil("uciok");
  // Compares everything since the start of the process, so any line printed before "id name" would
  // fail here.
  EXPECT_EQ(text, "id name Brenvo 1.0\nid author the Brenvo developers\n" +
                      std::string(firstStartOptions));
  // With no command before it, the "isready" shows that nothing follows "uciok".
  EXPECT_EQ(outputOf(""), "");
  engine.send("quit\n");
  EXPECT_EQ(engine.waitExit(5000), 0);
}

// The commands share one engine and its current position, so their order matters: some
// expectations rest on the position the command before left behind.
TEST_F(UciBinary, PositionCommandsAndTheirDiagrams) {
  engine.send("uci\n");
  readUntil("uciok");
  EXPECT_EQ(outputOf("ucinewgame\n"), "");
  // The word "moves" is what brings out the diagram. "position startpos" alone prints nothing,
  // while "moves" with an empty list prints the start position.
  EXPECT_EQ(outputOf("position startpos moves e2e4\n"), afterE4);
  EXPECT_EQ(outputOf("position startpos\n"), "");
  EXPECT_EQ(outputOf("position\n"), "");
  // C++ does not fix which of the two arguments runs first; that does no harm, as both commands
  // set up their position from scratch.
  EXPECT_EQ(outputOf("position startpos moves\n"),
            outputOf("position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n"));
  // The first move that is not legal ends the list: the position stands as before it, and one
  // line names the move. Were the later moves played, the wrong side would make them.
  const std::string startDiagram = outputOf("position startpos moves\n");
  EXPECT_EQ(outputOf("position startpos moves e2e5 e2e4 e7e4\n"),
            "info string Illegal move in position: e2e5\n" + startDiagram);
  // Here the first move is legal and the second is not, so the diagram shows the board after e2e4,
  // and d7d5 is not played although it would be legal there.
  EXPECT_EQ(outputOf("position startpos moves e2e4 e7e4 d7d5\n"),
            "info string Illegal move in position: e7e4\n" + std::string(afterE4));
  // The null move "0000" is refused like any other illegal move.
  EXPECT_EQ(outputOf("position startpos moves e2e4 0000 e7e5\n"),
            "info string Illegal move in position: 0000\n" + std::string(afterE4));
  // A FEN, then moves: two diagrams.
  const std::string two = outputOf(
      "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 moves e2e4\n");
  const std::string start = outputOf("position startpos moves\n");
  // The first diagram is the position of the FEN, the second the one after its moves.
  EXPECT_EQ(two, start + afterE4);
  // "moves" as the first word makes the moves on the current position.
  EXPECT_EQ(outputOf("position moves e2e4\n"), afterE4);
  // A black move at the head of the list confirms that e2e4 was made and the turn has passed.
  EXPECT_EQ(outputOf("genmoves\n").substr(0, 4), "g8h6");
  // A bad FEN: its error lines as the interface reads them, and no diagram: the start position
  // the reader fell back to is not the interface's position.
  const std::string bad = outputOf("position fen 8/8/8/8/8/8/8/8 w - - 0 1\n");
  // The empty board lacks both kings, and both errors are reported, not just the first.
  EXPECT_EQ(bad,
            "info string FEN error: There isn't white king\n"
            "info string FEN error: There isn't black king\n"
            "info string No position: moves not made, bestmove 0000 until a position is "
            "accepted\n");
  // A FEN of four fields with moves, and a FEN longer than any fixed buffer.
  EXPECT_EQ(
      outputOf("position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - moves e2e4\n"),
      start + afterE4);
  std::string longFen = "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  // Adds 5301 characters of blanks and junk after a complete FEN. The "moves" word behind them
  // must still be found, with the same two diagrams as for the short FEN.
  longFen += std::string(5000, ' ') + "x" + std::string(300, '1');
  EXPECT_EQ(outputOf(longFen + " moves e2e4\n"), start + afterE4);
}

TEST_F(UciBinary, OptionsAsAnnouncedAgain) {
  engine.send("uci\n");
  readUntil("uciok");
  // Out-of-range values follow valid ones, so that a refused value can be seen to leave the
  // earlier one in place. The closing "xboard" is needed because a second "uci" in UCI mode is
  // ignored and would announce nothing.
  engine.send(
      "setoption name NullMoveMin value 70\n"
      "setoption name NullMoveMax value 75\n"
      "setoption name CheckExtension value 500\n"
      "setoption name RecaptureExtension value 500\n"
      "setoption name RecaptureExtension value 501\n"
      "setoption name QueenValue value -2000\n"
      "setoption name RookValue value 2000\n"
      "setoption name RookValue value 2001\n"
      "setoption name BishopValue value 65636\n"
      "setoption name Ponder value True\n"
      "setoption name UseLazyEval value true\n"
      "setoption name OwnBook value yes\n"
      "setoption name MateTheatExtension value 50\n"
      "setoption name PawnPushExtension value 50\n"
      "setoption name MateThreatExtension value 25\n"
      "setoption name Hash value 4\n"
      "setoption name EvaluationHash value 0\n"
      "setoption name BookFile value Other Book.bin\n"
      "setoption name NalimovPath value /No/Such  Folder\n"
      "xboard\n");
  // The WinBoard side, when there is one, answers with its own lines; "uci" brings UCI back.
  engine.send("uci\n");
  // May begin with lines from the xboard side, so the checks below pick out single option lines
  // instead of comparing the whole text.
  const std::string text = readUntil("uciok");
  // The percentage is kept in coarser steps than it is given: 70 comes back as 68, while 75 comes
  // back unchanged. Whole sixteenths give these same figures: 70 * 16 / 100 is 11, and 11 * 100 /
  // 16 is 68; 75 is exactly 12.
  EXPECT_EQ(optionLine(text, "NullMoveMin"),
            "option name NullMoveMin type spin default 68 min 0 max 600");
  EXPECT_EQ(optionLine(text, "NullMoveMax"),
            "option name NullMoveMax type spin default 75 min 0 max 600");
  EXPECT_EQ(optionLine(text, "CheckExtension"),
            "option name CheckExtension type spin default 500 min 0 max 500");
  EXPECT_EQ(optionLine(text, "RecaptureExtension"),
            "option name RecaptureExtension type spin default 500 min 0 max 500");
  EXPECT_EQ(optionLine(text, "QueenValue"),
            "option name QueenValue type spin default -2000 min -2000 max 2000");
  EXPECT_EQ(optionLine(text, "RookValue"),
            "option name RookValue type spin default 2000 min -2000 max 2000");
  // 65636 is 65536 + 100: cut to 16 bits it would pass as 100, and clamped it would be 2000. The
  // default of 300 shows that it was refused.
  EXPECT_EQ(optionLine(text, "BishopValue"),
            "option name BishopValue type spin default 300 min -2000 max 2000");
  // "True" with a capital counts as false, and so does "yes" for OwnBook. Both options start as
  // true, so the change shows that the value was taken and not ignored.
  EXPECT_EQ(optionLine(text, "Ponder"), "option name Ponder type check default false");
  EXPECT_EQ(optionLine(text, "UseLazyEval"), "option name UseLazyEval type check default true");
  EXPECT_EQ(optionLine(text, "OwnBook"), "option name OwnBook type check default false");
  // The option is announced as MateTheatExtension, but the spelling MateThreatExtension sets it
  // too: the 25 sent under that name replaces the 50.
  EXPECT_EQ(optionLine(text, "MateTheatExtension"),
            "option name MateTheatExtension type spin default 25 min 0 max 500");
  EXPECT_EQ(optionLine(text, "PawnPushExtension"),
            "option name PawnPushExtension type spin default 50 min 0 max 500");
  EXPECT_EQ(optionLine(text, "Hash"), "option name Hash type spin default 4 min 1 max 1024");
  EXPECT_EQ(optionLine(text, "EvaluationHash"),
            "option name EvaluationHash type spin default 1 min 1 max 512");
  // A file name keeps its capitals and its inner space.
  EXPECT_EQ(optionLine(text, "BookFile"),
            "option name BookFile type string default Other Book.bin");
  // Unlike the book file, the path is lower-cased, and its two spaces become one.
  EXPECT_EQ(optionLine(text, "NalimovPath"),
            "option name NalimovPath type string default /no/such folder");
  EXPECT_NE(text.find("uciok\n"), std::string::npos);
}

TEST_F(UciBinary, CommandsOutsideTheListDoNothing) {
  engine.send("uci\n");
  readUntil("uciok");
  // A repeated "uci", blank lines, "ponderhit" and "stop" with no search running, "Go" with a
  // capital, a command meant for the other direction and an option without a value: all must pass
  // in silence.
  EXPECT_EQ(outputOf("uci\n\n   \nponderhit\nstop\nGo\nbestmove e2e4\nsetoption name Hash\n"), "");
  EXPECT_TRUE(engine.stillRunningAfter(100));
  engine.send("quit\n");
  EXPECT_EQ(engine.waitExit(5000), 0);
  // Catches output that would come late, between the last "readyok" and the exit.
  EXPECT_EQ(engine.readToEnd(1000), "");
}

TEST_F(UciBinary, EndOfInputWhileIdleExitsWithZero) {
  engine.send("uci\nposition startpos\n");
  readUntil("uciok");
  // No "quit" is sent: the end of input alone must end the program, and with exit code 0.
  engine.closeInput();
  EXPECT_EQ(engine.waitExit(5000), 0);
}

TEST_F(UciBinary, LogOfTheTableOptions) {
  engine.send("uci\n");
  readUntil("uciok");
  // Values inside and outside the ranges are mixed on purpose. Nothing may reach the interface;
  // what happened is read from the log below.
  EXPECT_EQ(outputOf("setoption name CreateLog value true\n"
                     "setoption name CreateLog value true\n"
                     "setoption name Hash value 2\n"
                     "setoption name Hash value 0\n"
                     "setoption name Hash value 2048\n"
                     "setoption name EvaluationHash value 2\n"
                     "setoption name PawnHash value 2\n"
                     "setoption name PawnHash value 65\n"),
            "");
  engine.send("uci\n");  // ignored in UCI mode
  // Away and back: the closing note, then the new object's notes and its announcement.
  engine.send("xboard\nuci\n");
  // The "uci" sent while already in UCI mode prints nothing, so this "uciok" belongs to the
  // announcement after the return from xboard.
  readUntil("uciok");
  // Turns the log off before the file is read; the answered "isready" shows that the engine has
  // dealt with the command by then.
  EXPECT_EQ(outputOf("setoption name CreateLog value false\n"), "");
  const std::string log = logText();
  // The second "true" opened no second file.
  EXPECT_FALSE(fileExists(dir.file("logs/log00001.txt")));
  // Hash 2 rebuilds at 2 MB; 0 and 2048 rebuild at the old size.
  const std::string hash2 =
      "setoption name Hash value 2\n## UCI Received: setoption name Hash value 2\n\n"
      "## Allocated 131072 hash entries = 2097152 bytes\n";
  // The entry count and the size fit together: 2 MB is 2097152 bytes, and 131072 entries of 16
  // bytes fill it exactly.
  EXPECT_NE(log.find(hash2), std::string::npos) << log;
  const std::string hash0 =
      "setoption name Hash value 0\n## UCI Received: setoption name Hash value 0\n\n"
      "## Allocated 131072 hash entries = 2097152 bytes\n";
  EXPECT_NE(log.find(hash0), std::string::npos) << log;
  const std::string hash2048 =
      "setoption name Hash value 2048\n## UCI Received: setoption name Hash value 2048\n\n"
      "## Allocated 131072 hash entries = 2097152 bytes\n";
  EXPECT_NE(log.find(hash2048), std::string::npos) << log;
  // The text stops after "Allocated", so the size of these tables is not fixed by the test, just
  // that a rebuild was noted.
  EXPECT_NE(log.find("## UCI Received: setoption name EvaluationHash value 2\n\n## Allocated "),
            std::string::npos);
  EXPECT_NE(log.find("## UCI Received: setoption name PawnHash value 65\n\n## Allocated "),
            std::string::npos);
  // The log holds both directions: the line received, the note about it, and the reply.
  EXPECT_NE(log.find("isready\n## UCI Received: isready\n\nreadyok\n"), std::string::npos);
  const size_t closed = log.find("## UCI support closed\n");
  EXPECT_NE(closed, std::string::npos);
  const size_t started =
      log.find("## UCI support started\n## Conected with pipe\nid name Brenvo 1.0\n");
  EXPECT_NE(started, std::string::npos);
  // The log was opened after the first start, so the start note found here is that of the second,
  // and it must come after the closing note.
  EXPECT_GT(started, closed);
  EXPECT_NE(log.find("uci\n## UCI Received: uci\n\n"), std::string::npos);
  // The log ends with the line that closed it.
  const std::string last =
      "setoption name CreateLog value false\n## UCI Received: setoption name CreateLog value "
      "false\n\n";
  // Fatal, because the subtraction on the next line would wrap for a log shorter than the expected
  // ending.
  ASSERT_GE(log.size(), last.size());
  EXPECT_EQ(log.substr(log.size() - last.size()), last);
}

TEST_F(UciBinary, LogOfTheTablebaseOptions) {
  // A folder in capitals holding the tables: the option's text is lower-cased, and the folder is
  // still found on a case-sensitive file system.
  const std::string tables = dir.file("EGTB");
  ASSERT_EQ(mkdir(tables.c_str(), 0755), 0);
  // Links stand in for copies of the three tables. Their names are lower-case already, so the
  // folder's path is what the lower-casing can change.
  for (const char* name : {"kqk.gtb.cp4", "krk.gtb.cp4", "kpk.gtb.cp4"})
    ASSERT_EQ(symlink((std::string(BRENVO_GAVIOTA_TABLES) + "/" + name).c_str(),
                      (tables + "/" + name).c_str()),
              0);
  std::string lowered = tables;
  // Lower-cases the whole path, not just the last part, since the temporary folder's own path may
  // hold capitals as well.
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  engine.send("uci\n");
  readUntil("uciok");
  EXPECT_EQ(outputOf("setoption name CreateLog value true\n"
                     "setoption name NalimovPath value " +
                     tables +
                     "\n"
                     "setoption name NalimovPath value " +
                     tables +
                     "\n"
                     "setoption name NalimovCache value 4\n"
                     "setoption name NalimovPath value /No/Such  Folder\n"),
            "");
  engine.send("setoption name CreateLog value false\n");
  EXPECT_EQ(outputOf(""), "");
  const std::string log = logText();
  const std::string found = "## Checking for endgame tablebases in " + lowered +
                            "\n## Using 3-men Nalimov's Endgame Tablebases\n";
  // Fatal, with the log printed: if the tables were not found, the checks below would say little.
  ASSERT_NE(log.find(found), std::string::npos) << log;
  // The same text again: no new scan.
  const std::string again = "setoption name NalimovPath value " + tables +
                            "\n## UCI Received: setoption name NalimovPath value " + tables +
                            "\n\nsetoption name NalimovCache";
  // The next command's line follows directly on the blank line after the repeated path, which
  // leaves no place for a note of a second scan.
  EXPECT_NE(log.find(again), std::string::npos) << log;
  EXPECT_NE(log.find("## Checking for endgame tablebases in /no/such folder\n"
                     "## The Endgames Tablebases were don't found\n"),
            std::string::npos);
  // Under UCI the cache note is not written.
  EXPECT_EQ(log.find("bytes for EGTB cache"), std::string::npos);
}

}  // namespace
