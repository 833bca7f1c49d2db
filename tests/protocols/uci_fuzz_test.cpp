// Random and mutated UCI lines on a fixed time budget: real commands with bad values, random
// FENs and move lists, very long lines and control bytes, each followed by "isready". The engine
// must not crash, must answer every "isready", and every bestmove must be legal or 0000. The
// long run is made in the sanitizer build; the release build runs a short one. Beside it, a
// sweep gives every string option values of every length up to the input line limit and past
// it, and every other option values of many lengths.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/protocols/uci_support.h"
#include "tests/support/playout.h"
#include "tests/support/text_words.h"

namespace {

#ifdef BRENVO_SANITIZED
// This budget and the shorter one below are defaults: a positive BRENVO_FUZZ_MS replaces either.
constexpr long BudgetMs = 60000;
#else
constexpr long BudgetMs = 3000;
#endif
// The long runs outside CI set their own budget (envNumber): BRENVO_FUZZ_MS milliseconds and,
// when BRENVO_FUZZ_LINES is set, at most that many lines.

// The option names the fuzz sends: the engine's options, an unknown name and none.
const std::vector<std::string> optionNames = {
    "Hash",
    "Clear Hash",
    "OwnBook",
    "NalimovPath",
    "NalimovCache",
    "Ponder",
    "PlayFRC",
    "UseLazyEval",
    "UseNullMove",
    "EvaluationHash",
    "PawnHash",
    "QueenValue",
    "RookValue",
    "BishopValue",
    "KnightValue",
    "PawnValue",
    "NullMoveMin",
    "NullMoveMax",
    "AspirationWindow",
    "CheckExtension",
    "RecaptureExtension",
    "OneReplyCheckExtension",
    "MateTheatExtension",
    "MateThreatExtension",
    "PawnPushExtension",
    "BookFile",
    "CreateLog",
    "UCI_Chess960",
    "Unknown",
    "",
};

class LineMaker {
 public:
  explicit LineMaker(RandomPlayout& random) : random_(random) {}

  uint64_t below(uint64_t n) { return random_.below(n); }
  // The list must not be empty. The result refers into the list, so when a temporary vector is
  // passed it has to be copied or used within the same expression, as the callers here do.
  template <typename T>
  const T& pick(const std::vector<T>& items) {
    return items[below(items.size())];
  }

  std::string number() {
    static const std::vector<std::string> numbers = {
        "0",     "1",    "-1",   "5",   "9",   "10",   "99",         "150.9",
        "995",   "1000", "-100", "abc", "",    "1e12", "4294967296", "99999999999999999999",
        "-0",    "+7",   "0x10", "nan", "inf", "3.",   ".5",         "65636",
        "-2000", "2001", "600",  "501", "\t5", "12abc"};
    return pick(numbers);
  }
  std::string square() {
    std::string s;
    s += char('a' + below(9));
    s += char('1' + below(9));
    return s;
  }
  std::string moveText() {
    static const std::vector<std::string> specials = {"O-O",  "O-O-O", "e1g1",  "e1h1",  "e8c8",
                                                      "0000", "a7a8q", "e7e8n", "h2h1k", ""};
    if (below(5) == 0) return pick(specials);
    std::string m = square() + square();
    if (below(8) == 0) m += "qrbnkx"[below(6)];
    return m;
  }
  std::string fen() {
    static const std::vector<std::string> real = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "bqnrkrnb/pppppppp/8/8/8/8/PPPPPPPP/BQNRKRNB w FDfd - 0 1",
        "8/8/4k3/8/8/3K4/8/8 w - - 0 1",
        "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",
        "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1",
        "4k3/8/8/8/8/8/8/R3K2R w HAha e3 150 9999"};
    if (below(3) == 0) return pick(real);
    std::string placement;
    const std::string letters = "pnbrqkPNBRQK12345678/";
    const size_t length = 8 + below(70);
    for (size_t i = 0; i < length; ++i) placement += letters[below(letters.size())];
    std::string f = placement;
    const int fields = int(below(6));
    if (fields > 0) f += below(2) ? " w" : " b";
    if (fields > 1) {
      std::string castle;
      const std::string rights = "KQkqABCDEFGHabcdefgh-";
      for (uint64_t i = 0, n = 1 + below(4); i < n; ++i) castle += rights[below(rights.size())];
      f += " " + castle;
    }
    if (fields > 2) f += " " + (below(2) ? std::string("-") : square());
    if (fields > 3) f += " " + number();
    if (fields > 4) f += " " + number();
    return f;
  }
  std::string moves() {
    std::string m;
    for (uint64_t i = 0, n = below(12); i < n; ++i) m += " " + moveText();
    return m;
  }
  std::string goLine() {
    static const std::vector<std::string> keys = {
        "wtime", "btime",    "winc",   "binc",     "movestogo",   "depth",
        "nodes", "movetime", "ponder", "infinite", "searchmoves", "mate"};
    std::string line = "go";
    for (uint64_t i = 0, n = below(6); i < n; ++i) {
      line += " " + pick(keys);
      if (below(4) != 0) line += " " + number();
    }
    // Keep the searches short: a small depth comes first unless the line is wild.
    if (below(3) != 0) line = "go depth " + std::to_string(1 + below(4)) + line.substr(2);
    return line;
  }
  std::string setoptionLine() {
    const std::string name = pick(optionNames);
    std::string value;
    if (name == "Hash" || name == "EvaluationHash" || name == "PawnHash")
      value = pick(std::vector<std::string>{"0", "1", "2", "-5", "2048", "4294967297", "abc"});
    else if (below(3) == 0)
      value = pick(std::vector<std::string>{"true", "false", "True", "<empty>", "/No/Such Dir"});
    else
      value = number();
    switch (below(5)) {
      case 0: return "setoption name " + name;
      case 1: return "setoption " + name + " value " + value;
      default: return "setoption name " + name + " value " + value;
    }
  }
  std::string line() {
    std::string l;
    switch (below(10)) {
      case 0: l = "position startpos moves" + moves(); break;
      case 1: l = "position fen " + fen() + (below(2) ? " moves" + moves() : ""); break;
      case 2:
        l = "position " + pick(std::vector<std::string>{"", "moves", "fen", "startpos"}) + moves();
        break;
      case 3: l = goLine(); break;
      case 4: l = setoptionLine(); break;
      case 5:
        l = pick(std::vector<std::string>{"ucinewgame", "genmoves", "stop", "ponderhit", "uci",
                                          "isready", "", "   ", "debug on", "register later"});
        break;
      case 6: {
        // A very long line of words.
        std::string big = "position startpos moves";
        while (big.size() < 20000) big += " " + moveText();
        l = big;
        break;
      }
      case 7: {
        // Control bytes and blanks inside a real command.
        l = pick(std::vector<std::string>{"go depth 2", "position startpos moves e2e4",
                                          "setoption name Hash value 2"});
        for (uint64_t i = 0, n = 1 + below(4); i < n; ++i) {
          const char c = "\x01\x7f\t\r\x1b \xff\xc3"[below(8)];
          l.insert(below(l.size() + 1), 1, c);
        }
        break;
      }
      default: {
        // A real line with one mutation: a character changed, dropped or doubled.
        l = pick(std::vector<std::string>{"go wtime 1000 btime 1000", "position fen " + fen(),
                                          "go movetime 20", "setoption name QueenValue value 800",
                                          "go nodes 5000", "position startpos moves e2e4 e7e5"});
        const size_t at = below(l.size());
        switch (below(3)) {
          case 0: l[at] = char(32 + below(95)); break;
          case 1: l.erase(at, 1); break;
          default: l.insert(at, 1, l[at]); break;
        }
      }
    }
    // Never leave the protocol or end the run here.
    if (l.find("quit") != std::string::npos || l.find("xboard") != std::string::npos) l = "isready";
    return l;
  }

 private:
  RandomPlayout& random_;
};

// Whether the engine reads the line as "go": its first blank-separated word, a CR before the
// line end dropped as the reader drops it.
std::string firstWord(std::string line) {
  // This must split lines as the engine does, because the test decides by it whether to send
  // "stop" and wait for a bestmove. "  go depth 2" gives "go", but a tab is no separator:
  // "go\tdepth 2" gives "go\tdepth" and does not count as a search.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const size_t start = line.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  const size_t end = line.find(' ', start);
  return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST(UciFuzz, RandomLinesOnAFixedBudget) {
  initBoardOnce();
  RandomPlayout random(drawSeed("BRENVO_SEED", "UCI fuzz"));
  LineMaker maker(random);
  TempDir dir;
  UciInterface ui;
  ASSERT_TRUE(ui.start(dir.path()));
  const auto start = UciInterface::Clock::now();
  long lines = 0, replies = 0;
  const long budgetMs = envNumber("BRENVO_FUZZ_MS", BudgetMs);
  // -1 means no limit on the lines.
  const long maxLines = envNumber("BRENVO_FUZZ_LINES", -1);
  // The time is looked at between lines, so the last one is finished even when it goes past the
  // budget.
  while (msSince(start) < budgetMs && (maxLines < 0 || lines < maxLines)) {
    const std::string line = maker.line();
    std::string batch = line + "\n";
    // Every search is ended by the interface side: a stop right behind it, now and then a
    // ponderhit first.
    const bool go = firstWord(line) == "go";
    if (go) batch += maker.below(4) == 0 ? "ponderhit\nstop\n" : "stop\n";
    ui.send(batch + "isready\n");
    ++lines;
    std::vector<std::string> got;
    // A line that is "isready" itself is answered as well as the one added behind it. Left unread,
    // the second "readyok" would be taken for the answer to the next line, and every later check
    // would be one step behind.
    for (int answers = firstWord(line) == "isready" ? 2 : 1; answers > 0; --answers)
      ASSERT_TRUE(ui.readUntil("readyok", got, 20000 * SlowFactor))
          << "no readyok after line " << lines << ": " << line.substr(0, 200);
    std::vector<std::string> bestmoves;
    for (const std::string& l : got)
      if (l.compare(0, 9, "bestmove ") == 0) bestmoves.push_back(l);
    // A reply can still come after the readyok of a held or stopped search: read it too.
    if (go && bestmoves.empty()) {
      // A search that was started owes a reply. Reading it now also keeps it from being counted
      // with the next line.
      const std::string late = ui.bestmove(10000 * SlowFactor);
      ASSERT_FALSE(late.empty()) << "no bestmove after " << line.substr(0, 200);
      bestmoves.push_back(late);
    }
    if (bestmoves.empty()) continue;
    // The replies name moves of the engine's position as it stands (go does not change it).
    std::istringstream list(ui.genmoves());
    // Stays empty in mate and stalemate, where no move exists.
    std::vector<std::string> legal;
    std::string w;
    while (list >> w) legal.push_back(w);
    for (const std::string& b : bestmoves) {
      const Reply r = parseReply(b);
      ++replies;
      EXPECT_TRUE(r.wellFormed) << b;
      const bool known = std::find(legal.begin(), legal.end(), r.move) != legal.end();
      // "0000" passes only when the list is empty: giving up with a legal move at hand is a
      // failure. The check does not end the run, so further bad replies are reported too.
      EXPECT_TRUE(known || (r.move == "0000" && legal.empty()))
          << b << " after " << line.substr(0, 200) << " legal: " << legal.size()
          << (legal.empty() ? std::string() : legal[0]);
    }
  }
  std::printf("UCI fuzz: %ld lines, %ld replies in %ld ms\n", lines, replies, msSince(start));
  // After the last line the engine must still answer and then leave normally with exit code 0.
  EXPECT_TRUE(ui.ready(5000 * SlowFactor));
  EXPECT_EQ(ui.quit(), 0);
}

// A value of exactly length characters for a string option: one folder or file name of letters
// after a "/" (the longest single name a line can carry), or a mixture of names with the
// separators of paths and folder lists, blanks, dots and capitals.
std::string valueOfLength(RandomPlayout& random, size_t length, bool mixed) {
  std::string value;
  for (size_t i = 0; i < length; ++i) {
    if (!mixed) {
      value += i == 0 ? '/' : char('a' + i % 26);
      continue;
    }
    const uint64_t r = random.below(1000);
    value += r < 3    ? ';'
             : r < 6  ? ','
             : r < 40 ? '/'
             : r < 60 ? ' '
             : r < 80 ? '.'
             : r < 90 ? '\\'
                      : "abcdefghijklmXYZ09-_"[random.below(20)];
  }
  // A value ends at its last word: keep the length the line shows.
  if (!value.empty() && value.back() == ' ') value.back() = 'x';
  return value;
}

// The input line limit: a line of the protocol fits 4096 bytes with its newline; the reader
// takes longer ones, so the sweep goes past it too.
constexpr size_t LineLimit = 4096;

TEST(UciFuzz, StringOptionsOfEveryLength) {
  initBoardOnce();
  RandomPlayout random(drawSeed("BRENVO_SEED", "UCI option lengths"));
  TempDir dir;
  ASSERT_EQ(mkdir(dir.file("tb").c_str(), 0755), 0);
  ASSERT_TRUE(writeWholeFile(dir.file("tb/krk.gtb.cp4"),
                             readWholeFile(std::string(BRENVO_GAVIOTA_TABLES) + "/krk.gtb.cp4")));
  UciInterface ui;
  ASSERT_TRUE(ui.start(dir.path()));
  long lines = 0;
  // Sends the text and "isready"; true when the readyok came.
  auto sendAndWait = [&](const std::string& text) {
    ui.send(text + "isready\n");
    std::vector<std::string> got;
    return ui.readUntil("readyok", got, 20000 * SlowFactor);
  };
  // The string options: values of every length, 0 up to past the line limit, and mixed ones of
  // every 32nd length. A folder list is registered anew for every new text: sixteen lengths go
  // to an "isready". A book name is read at the search: each is followed by a short one, whose
  // bestmove comes before the next line is sent (a line that comes during a search is dropped).
  const struct {
    const char* name;
    size_t longest;
    bool search;
  } strings[] = {{"NalimovPath", LineLimit + 640, false}, {"BookFile", LineLimit + 64, true}};
  for (const auto& option : strings) {
    const std::string head = std::string("setoption name ") + option.name + " value ";
    for (size_t first = 0; first <= option.longest; first += 16) {
      std::string text;
      for (size_t length = first; length < first + 16 && length <= option.longest; ++length) {
        for (bool mixed : {false, true}) {
          if (mixed && length % 32 != 5) continue;
          text += head + valueOfLength(random, length, mixed) + "\n";
          ++lines;
          if (!option.search) continue;
          ui.send(text + "go depth 1\n");
          text.clear();
          ASSERT_EQ(ui.bestmove(10000 * SlowFactor).compare(0, 9, "bestmove "), 0)
              << "no bestmove after " << option.name << " with " << length << " characters";
        }
      }
      ASSERT_TRUE(sendAndWait(text)) << "no answer after " << option.name << " with values of "
                                     << first << " to " << first + 15 << " characters";
    }
  }
  // Every other option, with values of many lengths up to the line limit; also the first word
  // of a two-word name alone.
  std::vector<std::string> others;
  for (const std::string& name : optionNames)
    if (name != "NalimovPath" && name != "BookFile") others.push_back(name);
  others.push_back("Clear");
  for (const std::string& name : others) {
    const std::string head = std::string("setoption name ") + name + " value ";
    for (size_t length = 0; head.size() + length < LineLimit; length += 61) {
      std::string value;
      for (size_t i = 0; i < length; ++i) value += "0123456789-+true"[random.below(16)];
      ASSERT_TRUE(sendAndWait(head + value + "\n")) << name << " with " << length << " characters";
      ++lines;
    }
  }
  // The engine still finds tables and searches with them.
  ui.send(
      "setoption name NalimovPath value tb\nposition fen 4k3/8/8/8/8/8/8/R3K3 w - - 0 1\n"
      "go depth 3\n");
  std::vector<std::string> before;
  EXPECT_EQ(ui.bestmove(10000 * SlowFactor, &before).compare(0, 9, "bestmove "), 0);
  bool probed = false;
  for (const std::string& l : before) {
    const size_t at = l.find(" tbhits ");
    if (at != std::string::npos && std::atol(l.c_str() + at + 8) > 0) probed = true;
  }
  EXPECT_TRUE(probed);
  std::printf("UCI option lengths: %ld lines\n", lines);
  EXPECT_TRUE(ui.ready(5000 * SlowFactor));
  EXPECT_EQ(ui.quit(), 0);
}

}  // namespace
