// Random UCI sessions on a fixed time budget that change the variant under standing games:
// UCI_Chess960 and PlayFRC on and off (junk values too), a hop through xboard's "variant" and
// back, "ucinewgame", Fischer random set-ups with random rights, moves made one at a time on the
// standing position, genmoves and short searches. The test follows the game the engine should
// hold: the rights the variant in force can play (all in Fischer random chess, those of a king
// on e1/e8 with its rook in the corner in standard chess, none without castling), and every
// genmoves list must be stockfish's list of that position (in the engine's castling notation of
// the moment); every search must answer one of those moves. The sanitizer build checks the
// whole position after every make and unmake besides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/protocols/uci_support.h"
#include "tests/support/playout.h"
#include "tests/support/stockfish.h"
#include "tests/support/text_words.h"

namespace {

#ifdef BRENVO_SANITIZED
constexpr long BudgetMs = 30000;
#else
constexpr long BudgetMs = 4000;
#endif
constexpr int ReplyMs = 20000 * SlowFactor;
// The long runs outside CI set their own budget (envNumber): BRENVO_FUZZ_MS milliseconds.

// Set-ups where castling puts the king or the rook on the other's square, or either is already
// on its destination.
const char* const specialSetUps[] = {
    "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 0 1",
    "r3kr2/pppppppp/8/8/8/8/PPPPPPPP/R3KR2 w FAfa - 0 1",
    "r5kr/pppppppp/8/8/8/8/PPPPPPPP/R5KR w HAha - 0 1",
    "2rk3r/pppppppp/8/8/8/8/PPPPPPPP/2RK3R w HChc - 0 1",
    "r4kr1/pppppppp/8/8/8/8/PPPPPPPP/R4KR1 w GAga - 0 1",
    "rkr5/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w HAca - 0 1",
    "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w HAha - 0 1",
    "1r2k1r1/pbppqppp/1pn2n2/4p3/4P3/1PN2N2/PBPPQPPP/1R2K1R1 w GBgb - 0 1",
};
const char* const standardStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1";

// The castling field of a FEN, and the FEN with another one.
size_t rightsField(const std::string& fen) { return fen.find(' ', fen.find(' ') + 1) + 1; }
std::string rightsOf(const std::string& fen) {
  const size_t field = rightsField(fen);
  const std::string rights = fen.substr(field, fen.find(' ', field) - field);
  return rights == "-" ? "" : rights;
}
std::string withRights(const std::string& fen, const std::string& rights) {
  const size_t field = rightsField(fen);
  return fen.substr(0, field) + (rights.empty() ? "-" : rights) + fen.substr(fen.find(' ', field));
}

// The piece letter on a square ("e1") of a FEN's placement, '.' for none.
char pieceOn(const std::string& fen, const std::string& square) {
  const int file = square[0] - 'a', row = '8' - square[1];
  int r = 0, f = 0;
  for (char c : fen.substr(0, fen.find(' '))) {
    if (c == '/') {
      ++r;
      f = 0;
    } else if (c >= '1' && c <= '8') {
      f += c - '0';
    } else {
      if (r == row && f == file) return c;
      ++f;
    }
  }
  return '.';
}

class Session {
 public:
  explicit Session(uint64_t seed) : random_(seed) {}

  ::testing::AssertionResult start(const std::string& folder) {
    if (!uci_.start(folder)) return ::testing::AssertionFailure() << "brenvo did not start";
    if (!stockfish_.start() || !stockfish_.setChess960(true))
      return ::testing::AssertionFailure() << "stockfish did not start";
    setUp(standardStart, Variant::Normal);
    return ::testing::AssertionSuccess();
  }

  // One random step; false at the first fault (the test has recorded it).
  bool step() {
    ++steps_;
    switch (random_.below(16)) {
      case 0:
      case 1: return option();
      case 2: return hop();
      case 3: return send("ucinewgame\n") && startPosition();
      case 4: return send("position startpos\n") && startPosition();
      case 5:
      case 6: return fischerRandomSetUp();
      case 7: return search();
      case 8:
      case 9: return check();
      default: return move();
    }
  }

  long steps() const { return steps_; }
  long compared() const { return compared_; }
  long castlings() const { return castlings_; }
  int quit() { return uci_.quit(); }

 private:
  // ---- what the engine should hold ----
  // The variant settings as the UCI handler keeps them.
  Variant variant_ = Variant::Normal;
  bool chess960_ = false;
  Variant beforeChess960_ = Variant::Normal;
  // The game: known (false after a set-up whose outcome is another part's business), its
  // start as stockfish reads it (Chess960 mode, rights by file letters) and the moves since,
  // in stockfish's text.
  bool known_ = true;
  std::string startFen_;
  std::vector<std::string> moves_;
  std::string label_;  // the commands since the last set-up, for the failure messages

  std::string positionCommand() const {
    std::string command = fenCommand(startFen_);
    if (!moves_.empty()) {
      command += " moves";
      for (const std::string& m : moves_) command += " " + m;
    }
    return command;
  }

  // Whether a stockfish move is a castling: the king onto its own rook.
  static bool isCastling(const std::string& fen, const std::string& move) {
    const char piece = pieceOn(fen, move.substr(0, 2));
    const char target = pieceOn(fen, move.substr(2, 2));
    return (piece == 'K' && target == 'R') || (piece == 'k' && target == 'r');
  }
  // The engine's text of a stockfish move in the position: castling as the notation in force
  // writes it.
  std::string engineText(const std::string& fen, const std::string& move) const {
    if (!isCastling(fen, move)) return move;
    const bool kingSide = move[2] > move[0];
    if (variant_ == Variant::FischerRandom) return chess960_ ? move : (kingSide ? "O-O" : "O-O-O");
    return move.substr(0, 2) + (kingSide ? 'g' : 'c') + move[1];
  }

  // The position as stockfish has it after the game's moves, and its legal moves.
  bool reference(std::string& fen, std::vector<std::string>& moves) {
    Stockfish::Diagram d;
    if (!stockfish_.describe(positionCommand(), d) ||
        !stockfish_.legalMoves(positionCommand(), moves)) {
      ADD_FAILURE() << "stockfish did not answer";
      return false;
    }
    fen = d.fen;
    return true;
  }

  // A change of the variant: the game goes on from the position as it stands, with the rights
  // the new variant can play.
  void variantChanged() {
    if (!known_) return;
    std::string fen;
    std::vector<std::string> unused;
    if (!reference(fen, unused)) return;
    std::string kept;
    for (char letter : rightsOf(fen)) {
      const bool white = letter >= 'A' && letter <= 'H';
      const std::string kingHome = white ? "e1" : "e8";
      const bool corner = letter == 'A' || letter == 'H' || letter == 'a' || letter == 'h';
      const bool standard = pieceOn(fen, kingHome) == (white ? 'K' : 'k') && corner;
      if (variant_ == Variant::FischerRandom || (variant_ == Variant::Normal && standard))
        kept += letter;
    }
    startFen_ = withRights(fen, kept);
    moves_.clear();
    label_ += "  (rights now " + (kept.empty() ? std::string("-") : kept) + ")\n";
  }

  void setUp(const std::string& fen, Variant under) {
    known_ = true;
    startFen_ = under == Variant::NoCastle ? withRights(fen, "") : fen;
    moves_.clear();
    label_.clear();
  }

  // ---- the engine ----
  bool send(const std::string& lines, bool recorded = true) {
    if (recorded) label_ += lines;
    if (!uci_.send(lines + "isready\n")) {
      ADD_FAILURE() << "brenvo closed its input after\n" << label_;
      return false;
    }
    std::vector<std::string> got;
    if (!uci_.readUntil("readyok", got, ReplyMs)) {
      ADD_FAILURE() << "no readyok (exit " << uci_.child.waitExit(1000) << ") after\n" << label_;
      return false;
    }
    last_ = got;
    return true;
  }
  bool genmoves(std::vector<std::string>& moves) {
    if (!send("genmoves\n", false)) return false;
    if (last_.size() < 2) {
      ADD_FAILURE() << "no genmoves line after\n" << label_;
      return false;
    }
    moves = wordsOf(last_[last_.size() - 2]);
    return true;
  }

  bool startPosition() {
    setUp(standardStart, variant_);
    return true;
  }

  bool option() {
    static const char* const values[] = {"true", "false", "false", "True", "1"};
    const bool chess960 = random_.below(2) == 0;
    const std::string value = values[random_.below(5)];
    const bool on = value == "true";
    if (!send(std::string("setoption name ") + (chess960 ? "UCI_Chess960" : "PlayFRC") + " value " +
              value + "\n"))
      return false;
    if (chess960) {
      if (on != chess960_) {
        chess960_ = on;
        if (on) {
          beforeChess960_ = variant_;
          variant_ = Variant::FischerRandom;
        } else {
          variant_ = beforeChess960_;
        }
      }
    } else {
      variant_ = on ? Variant::FischerRandom : Variant::Normal;
      beforeChess960_ = variant_;
    }
    variantChanged();
    return true;
  }

  // Through xboard and back: its "variant" stays in force, the new UCI session starts a game
  // with its own option values off.
  bool hop() {
    static const char* const words[] = {"normal", "nocastle", "fischerandom"};
    const char* word = words[random_.below(3)];
    label_ += std::string("xboard, variant ") + word + ", uci\n";
    if (!uci_.send(std::string("xboard\nvariant ") + word + "\nuci\n")) return false;
    std::vector<std::string> got;
    if (!uci_.readUntil("uciok", got, ReplyMs)) {
      ADD_FAILURE() << "no uciok after\n" << label_;
      return false;
    }
    variant_ = std::string(word) == "normal"     ? Variant::Normal
               : std::string(word) == "nocastle" ? Variant::NoCastle
                                                 : Variant::FischerRandom;
    chess960_ = false;
    beforeChess960_ = Variant::Normal;
    setUp(standardStart, variant_);
    return true;
  }

  // A Fischer random set-up with some of its rights; under another variant its outcome is the
  // FEN reader's business and the game is not followed until the next known set-up.
  bool fischerRandomSetUp() {
    std::string fen;
    if (random_.below(2) == 0) {
      fen = specialSetUps[random_.below(sizeof specialSetUps / sizeof specialSetUps[0])];
    } else {
      const std::string rank = random_.fischerRandomRank();
      std::string upper = rank;
      for (char& c : upper) c = char(c - 'a' + 'A');
      const size_t queenRook = rank.find('r'), kingRook = rank.rfind('r');
      fen = rank + "/pppppppp/8/8/8/8/PPPPPPPP/" + upper + " w " +
            std::string{char('A' + kingRook), char('A' + queenRook), char('a' + kingRook),
                        char('a' + queenRook)} +
            " - 0 1";
    }
    std::string rights;
    for (char letter : rightsOf(fen))
      if (random_.below(4) != 0) rights += letter;
    fen = withRights(fen, rights);
    if (!send("position fen " + fen + "\n")) return false;
    setUp(fen, variant_);
    if (variant_ == Variant::Normal && !rights.empty()) known_ = false;
    return true;
  }

  // One move on the standing position: mostly one of its legal moves (a castling more often
  // than the others), now and then one that names none (the engine makes no move then).
  bool move() {
    std::vector<std::string> legal;
    if (!genmoves(legal)) return false;
    if (legal.empty() || random_.below(10) == 0) {
      static const char* const junk[] = {"a1a1", "z9z9", "e7e8k", "O-O-O-O", "e1"};
      return send(std::string("position moves ") + junk[random_.below(5)] + "\n");
    }
    std::string fen;
    std::vector<std::string> moves;
    if (known_ && !reference(fen, moves)) return false;
    std::string text = legal[random_.below(legal.size())];
    std::vector<std::string> castlings;
    for (const std::string& m : moves)
      if (isCastling(fen, m)) castlings.push_back(engineText(fen, m));
    if (!castlings.empty() && random_.below(2) == 0)
      text = castlings[random_.below(castlings.size())];
    if (!send("position moves " + text + "\n")) return false;
    if (!known_) return true;
    for (const std::string& m : moves) {
      if (engineText(fen, m) != text) continue;
      moves_.push_back(m);
      if (isCastling(fen, m)) ++castlings_;
      return true;
    }
    ADD_FAILURE() << "the engine's move " << text << " is not legal in " << fen << " after\n"
                  << label_;
    return false;
  }

  // The engine's legal moves against stockfish's.
  bool check() {
    std::vector<std::string> legal;
    if (!genmoves(legal) || !known_) return !::testing::Test::HasFailure();
    std::string fen;
    std::vector<std::string> moves;
    if (!reference(fen, moves)) return false;
    std::set<std::string> expected, got(legal.begin(), legal.end());
    for (const std::string& m : moves) expected.insert(engineText(fen, m));
    ++compared_;
    if (expected == got && got.size() == legal.size()) return true;
    std::string missing, extra;
    for (const std::string& m : expected)
      if (!got.count(m)) missing += " " + m;
    for (const std::string& m : got)
      if (!expected.count(m)) extra += " " + m;
    ADD_FAILURE() << "genmoves differs from stockfish in " << fen << "\nmissing:" << missing
                  << "\nextra:" << extra << "\nafter\n"
                  << label_;
    return false;
  }

  // A short search; it must answer one of the position's moves (0000 without any).
  bool search() {
    std::vector<std::string> legal;
    if (!genmoves(legal)) return false;
    static const char* const limits[] = {"depth 1", "depth 2", "depth 3", "nodes 3000",
                                         "movetime 30"};
    const std::string go = std::string("go ") + limits[random_.below(5)] + "\n";
    label_ += go;
    if (!uci_.send(go)) return false;
    const std::string line = uci_.bestmove(ReplyMs);
    const Reply reply = parseReply(line);
    if (!reply.wellFormed) {
      ADD_FAILURE() << "no well-formed bestmove ('" << line << "', exit "
                    << uci_.child.waitExit(1000) << ") after\n"
                    << label_;
      return false;
    }
    const bool known = std::find(legal.begin(), legal.end(), reply.move) != legal.end();
    if (known || (legal.empty() && reply.move == "0000")) return true;
    ADD_FAILURE() << line << " is none of the moves " << legal.size() << " after\n" << label_;
    return false;
  }

  RandomPlayout random_;
  UciInterface uci_;
  Stockfish stockfish_;
  std::vector<std::string> last_;
  long steps_ = 0, compared_ = 0, castlings_ = 0;
};

TEST(UciVariantFuzz, VariantChangesUnderStandingGames) {
  initBoardOnce();
  TempDir dir;
  Session session(drawSeed("BRENVO_SEED", "UCI variant fuzz"));
  ASSERT_TRUE(session.start(dir.path()));
  const auto start = UciInterface::Clock::now();
  const long budgetMs = envNumber("BRENVO_FUZZ_MS", BudgetMs);
  while (msSince(start) < budgetMs)
    if (!session.step()) break;
  std::printf("UCI variant fuzz: %ld steps, %ld move lists compared, %ld castlings in %ld ms\n",
              session.steps(), session.compared(), session.castlings(), msSince(start));
  EXPECT_GT(session.compared(), 0);
  EXPECT_EQ(session.quit(), 0);
}

}  // namespace
