// The brenvo program, under xboard and under UCI, when the variant changes after a Fischer random
// set-up: each set-up is followed by every change of variant the two protocols offer, then by
// perft 3 and a short search. The counts must be those of the new variant's rules for the
// rights it can play (stockfish counts them, in Chess960 mode, from the FEN with those rights),
// and the search must answer a legal move. The sanitizer build checks the whole position after
// every make and unmake, so a broken castling stops the program there.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/protocols/uci_support.h"
#include "tests/support/child_process.h"
#include "tests/support/stockfish.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_words.h"

namespace {

constexpr int ReplyMs = 20000 * SlowFactor;

struct FischerSetUp {
  const char* fen;       // a Fischer random position, castling by the rooks' files
  const char* standard;  // the rights standard chess can play: king on e1/e8, rook in its corner
};

const FischerSetUp setUps[] = {
    // King g1 between the rooks f1 and h1: on its king-side destination already, the rook in
    // the corner.
    {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 0 1", "-"},
    // King e1 with its rooks in the corners: every right stays.
    {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w HAha - 0 1", "HAha"},
    // King e1 with the king-side rook on f1, its destination: the queen side stays.
    {"r3kr2/pppppppp/8/8/8/8/PPPPPPPP/R3KR2 w FAfa - 0 1", "Aa"},
    // King b1 with the rooks in the corners; Black to move.
    {"rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R b HAha - 0 1", "-"},
    // King d1 with the queen-side rook c1 beside it, on the king's destination.
    {"2rk3r/pppppppp/8/8/8/8/PPPPPPPP/2RK3R w HChc - 0 1", "-"},
    // King f1 with the king-side rook g1 beside it, on the king's destination.
    {"r4kr1/pppppppp/8/8/8/8/PPPPPPPP/R4KR1 w GAga - 0 1", "-"},
    // Black king b8 between its rooks a8 and c8; White on the standard squares.
    {"rkr5/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w HAca - 0 1", "HA"},
};

// The variants a change leads to, as the engine's own setting names them.
enum class To { Normal, NoCastle, FischerRandom };

// The castling field of a FEN, and the FEN with another one.
std::string rightsOf(const std::string& fen) {
  const size_t field = fen.find(' ', fen.find(' ') + 1) + 1;
  return fen.substr(field, fen.find(' ', field) - field);
}
std::string withRights(const std::string& fen, const std::string& rights) {
  const size_t field = fen.find(' ', fen.find(' ') + 1) + 1;
  return fen.substr(0, field) + (rights.empty() ? "-" : rights) + fen.substr(fen.find(' ', field));
}

// The position the engine should hold after the changes: the set-up with the rights each
// change leaves (a right once dropped stays dropped).
std::string expectedFen(const FischerSetUp& s, const std::vector<To>& changes) {
  std::string rights = rightsOf(s.fen);
  if (rights == "-") rights.clear();
  for (To to : changes) {
    std::string kept;
    for (char letter : rights)
      if (to == To::FischerRandom ||
          (to == To::Normal && std::string(s.standard).find(letter) != std::string::npos))
        kept += letter;
    rights = kept;
  }
  return withRights(s.fen, rights);
}

class VariantChangeBinary : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { initBoardOnce(); }
  void SetUp() override {
    ASSERT_TRUE(stockfish.start());
    ASSERT_TRUE(stockfish.setChess960(true));
  }

  // Perft 3 of the FEN by stockfish, each FEN asked once.
  int64_t referencePerft(const std::string& fen) {
    auto found = perfts.find(fen);
    if (found != perfts.end()) return found->second;
    return perfts[fen] = stockfish.perft(fenCommand(fen), 3);
  }
  // Whether the engine's move text names a legal move of the FEN: stockfish writes castling as
  // the king's move onto its rook; the engine as "O-O" / "O-O-O", as the king's move to its
  // destination, or in the stockfish form.
  bool legalIn(const std::string& fen, const std::string& text) {
    std::vector<std::string> moves;
    if (!stockfish.legalMoves(fenCommand(fen), moves)) return false;
    const std::string placement = fen.substr(0, fen.find(' '));
    for (const std::string& m : moves) {
      if (m == text) return true;
      // A castling: the king's move onto a rook of its own colour.
      Position& p = position;
      settings.gameVariant = Variant::FischerRandom;
      p.setFromFen(fen.c_str());
      const uint32_t piece = p.board[sq(m.substr(0, 2).c_str())];
      const uint32_t target = p.board[sq(m.substr(2, 2).c_str())];
      settings = Settings();
      if ((piece != WhiteKing && piece != BlackKing) || target == Empty ||
          colourOf(target) != colourOf(piece))
        continue;
      const bool kingSide = m[2] > m[0];
      const std::string destination = std::string(1, kingSide ? 'g' : 'c') + m[1];
      if (text == (kingSide ? "O-O" : "O-O-O") || text == m.substr(0, 2) + destination) return true;
    }
    return false;
  }

  Stockfish stockfish;
  std::map<std::string, int64_t> perfts;
};

// ---- xboard ----

class XboardEngine {
 public:
  bool start(const std::string& folder) {
    if (!child.start(BRENVO_BINARY, folder)) return false;
    child.send("xboard\nprotover 2\neasy\n");
    std::string line;
    while (child.readLine(line, 5000 * SlowFactor))
      if (line.find("done=1") != std::string::npos) return true;
    return false;
  }
  // Sends the lines and a ping; the lines the engine wrote before the pong.
  std::vector<std::string> exchange(const std::string& lines) {
    const std::string pong = "pong " + std::to_string(++pings);
    child.send(lines + "ping " + std::to_string(pings) + "\n");
    std::vector<std::string> out;
    std::string line;
    while (child.readLine(line, ReplyMs)) {
      if (line == pong) return out;
      out.push_back(line);
    }
    out.push_back("(no " + pong + ")");
    return out;
  }
  ChildProcess child;
  int pings = 0;
};

// The leaves of depth 3 in the engine's perft report ("   3  <nodes>  <total>"); -1 without.
int64_t perftLeaves(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    std::istringstream in(line);
    int depth = 0;
    int64_t nodes = 0;
    if (in >> depth >> nodes && depth == 3) return nodes;
  }
  return -1;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

TEST_F(VariantChangeBinary, Xboard) {
  TempDir dir;
  XboardEngine engine;
  ASSERT_TRUE(engine.start(dir.path()));
  struct Change {
    std::vector<const char*> words;  // the variant commands after the set-up
    std::vector<To> to;
  };
  const Change changes[] = {
      {{"normal"}, {To::Normal}},
      {{"nocastle"}, {To::NoCastle}},
      {{"normal", "fischerandom"}, {To::Normal, To::FischerRandom}},
      {{"nocastle", "fischerandom"}, {To::NoCastle, To::FischerRandom}},
      {{"nocastle", "normal"}, {To::NoCastle, To::Normal}},
      {{"fischerandom"}, {To::FischerRandom}},
  };
  for (const FischerSetUp& s : setUps) {
    for (const Change& c : changes) {
      std::string lines = std::string("new\nforce\nvariant fischerandom\nsetboard ") + s.fen + "\n";
      std::string label = s.fen;
      for (const char* word : c.words) {
        lines += std::string("variant ") + word + "\n";
        label += std::string(", variant ") + word;
      }
      const std::vector<std::string> report = engine.exchange(lines + "perft 3\n");
      const std::string expected = expectedFen(s, c.to);
      ASSERT_EQ(perftLeaves(report), referencePerft(expected))
          << label << " (as " << expected << ")\n"
          << joined(report);
      // A short search of the side to move; its move must be legal in the new variant.
      const std::vector<std::string> search = engine.exchange("sd 3\ngo\n");
      std::string move;
      for (const std::string& line : search)
        if (line.rfind("move ", 0) == 0) move = line.substr(5);
      ASSERT_FALSE(move.empty()) << label << "\n" << joined(search);
      EXPECT_TRUE(legalIn(expected, move)) << label << ": " << move;
    }
    // "new" goes back to the start position of the start variant, standard chess.
    const std::vector<std::string> fresh = engine.exchange(
        std::string("new\nforce\nvariant fischerandom\nsetboard ") + s.fen + "\nnew\nperft 3\n");
    EXPECT_EQ(perftLeaves(fresh), 8902) << s.fen << ", new\n" << joined(fresh);
  }
  engine.child.send("quit\n");
  EXPECT_EQ(engine.child.waitExit(5000 * SlowFactor), 0);
}

// The game xboard sends for the variant without castling: the variant comes after "new", the
// moves after it; no castling move is counted or taken.
TEST_F(VariantChangeBinary, XboardGameWithoutCastling) {
  TempDir dir;
  XboardEngine engine;
  ASSERT_TRUE(engine.start(dir.path()));
  const std::vector<std::string> one = engine.exchange(
      "new\nvariant nocastle\nforce\ne2e4\ne7e5\ng1f3\nb8c6\nf1c4\ng8f6\nperft 1\n");
  std::string count;
  for (const std::string& line : one) {
    std::istringstream in(line);
    int depth = 0;
    int64_t nodes = 0;
    if (in >> depth >> nodes && depth == 1) count = std::to_string(nodes);
  }
  EXPECT_EQ(count, "32") << joined(one);  // stockfish, the FEN without castling rights
  EXPECT_EQ(joined(engine.exchange("usermove e1g1\n")), "Illegal move: e1g1\n");
  engine.child.send("quit\n");
  EXPECT_EQ(engine.child.waitExit(5000 * SlowFactor), 0);
}

// ---- UCI ----

class UciEngine {
 public:
  // The legal moves (genmoves) after each command block, the blocks sent at once.
  std::vector<std::vector<std::string>> genmoves(const std::vector<std::string>& blocks) {
    std::string text;
    for (const std::string& b : blocks) text += b + "genmoves\nisready\n";
    uci.send(text);
    std::vector<std::vector<std::string>> lists;
    for (size_t i = 0; i < blocks.size(); ++i) {
      std::vector<std::string> lines;
      if (!uci.readUntil("readyok", lines, ReplyMs) || lines.size() < 2) {
        failed = true;
        return lists;
      }
      lists.push_back(wordsOf(lines[lines.size() - 2]));
    }
    return lists;
  }
  // Perft 3 of the position the set-up block leaves, by the engine's legal move lists: every
  // path of two moves is played on the position set up again.
  int64_t perft3(const std::string& setUp) {
    const auto root = genmoves({setUp});
    if (failed || root.empty()) return -1;
    int64_t leaves = 0;
    for (const std::string& first : root[0]) {
      const auto second = genmoves({setUp + "position moves " + first + "\n"});
      if (failed || second.empty()) return -1;
      std::vector<std::string> blocks;
      for (const std::string& reply : second[0])
        blocks.push_back(setUp + "position moves " + first + " " + reply + "\n");
      const auto third = genmoves(blocks);
      if (failed) return -1;
      for (const auto& list : third) leaves += int64_t(list.size());
    }
    return leaves;
  }

  UciInterface uci;
  bool failed = false;
};

TEST_F(VariantChangeBinary, Uci) {
  TempDir dir;
  UciEngine engine;
  ASSERT_TRUE(engine.uci.start(dir.path()));
  // How each change is made: the option lines before the set-up and after it. The first
  // block also resets what the one before left.
  const std::string reset =
      "setoption name UCI_Chess960 value false\nsetoption name PlayFRC value false\n";
  struct Change {
    const char* before;
    const char* after;
    std::vector<To> to;
    bool noCastleStart;  // the UCI session was entered from xboard's "variant nocastle"
  };
  const Change changes[] = {
      {"setoption name UCI_Chess960 value true\n",
       "setoption name UCI_Chess960 value false\n",
       {To::Normal},
       false},
      {"setoption name PlayFRC value true\n",
       "setoption name PlayFRC value false\n",
       {To::Normal},
       false},
      {"setoption name UCI_Chess960 value true\n",
       "setoption name PlayFRC value false\n",
       {To::Normal},
       false},
      {"setoption name UCI_Chess960 value true\n",
       "setoption name UCI_Chess960 value false\nsetoption name UCI_Chess960 value true\n",
       {To::Normal, To::FischerRandom},
       false},
      {"setoption name UCI_Chess960 value true\n",
       "setoption name UCI_Chess960 value false\n",
       {To::NoCastle},
       true},
  };
  for (const Change& c : changes) {
    if (c.noCastleStart) {
      // UCI_Chess960 false goes back to the variant that was in force: no castling.
      ASSERT_TRUE(engine.uci.send("xboard\nvariant nocastle\nuci\n"));
      std::vector<std::string> lines;
      ASSERT_TRUE(engine.uci.readUntil("uciok", lines, ReplyMs));
    }
    for (const FischerSetUp& s : setUps) {
      const std::string setUp = (c.noCastleStart ? std::string() : reset) + c.before +
                                "position fen " + s.fen + "\n" + c.after;
      const std::string label = std::string(s.fen) + " with\n" + c.before + c.after;
      const std::string expected = expectedFen(s, c.to);
      ASSERT_EQ(engine.perft3(setUp), referencePerft(expected))
          << label << "(as " << expected << ")";
      // A short search; its move must be one of the engine's legal moves there, and legal by
      // stockfish.
      const auto legal = engine.genmoves({setUp});
      ASSERT_FALSE(engine.failed);
      ASSERT_TRUE(engine.uci.send(setUp + "go depth 4\n"));
      const Reply reply = parseReply(engine.uci.bestmove(ReplyMs));
      ASSERT_TRUE(reply.wellFormed) << label;
      EXPECT_NE(std::find(legal[0].begin(), legal[0].end(), reply.move), legal[0].end())
          << label << reply.move;
      EXPECT_TRUE(legalIn(expected, reply.move)) << label << reply.move;
    }
  }
  // After the changes, a new game is the start position under the variant in force.
  EXPECT_EQ(engine.perft3(reset + "ucinewgame\nposition startpos\n"), 8902);
  EXPECT_EQ(engine.uci.quit(), 0);
}

}  // namespace
