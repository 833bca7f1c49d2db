// Outside oracle: stockfish's perft agrees with ours at depth 3 on positions reached by random
// legal playouts from the start position and from Fischer random start positions. Each run
// draws a fresh seed and prints it; BRENVO_ORACLE_SEED=<n> repeats a run.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/board/movegen_test_util.h"

using namespace movegen_test;

namespace {

const char* const StockfishPath = "/usr/games/stockfish";
constexpr int OracleDepth = 3;
constexpr int PositionsPerKind = 100;  // standard and Fischer random: 200 in all

// A stockfish child process driven over two pipes.
class Stockfish {
 public:
  bool start() {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return false;
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      dup2(toChild[0], 0);
      dup2(fromChild[1], 1);
      close(toChild[1]);
      close(fromChild[0]);
      execl(StockfishPath, StockfishPath, (char*)nullptr);
      _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    in_ = fdopen(toChild[1], "w");
    out_ = fdopen(fromChild[0], "r");
    send("uci");
    return waitFor("uciok");
  }

  ~Stockfish() {
    if (in_) {
      send("quit");
      fclose(in_);
    }
    if (out_) fclose(out_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }

  void send(const std::string& line) {
    fprintf(in_, "%s\n", line.c_str());
    fflush(in_);
  }

  bool readLine(std::string& line) {
    char buffer[4096];
    if (!fgets(buffer, sizeof buffer, out_)) return false;
    line = buffer;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return true;
  }

  bool waitFor(const std::string& word) {
    std::string line;
    while (readLine(line)) {
      if (line.rfind(word, 0) == 0) return true;
    }
    return false;
  }

  void setChess960(bool on) {
    send(std::string("setoption name UCI_Chess960 value ") + (on ? "true" : "false"));
    send("isready");
    waitFor("readyok");
  }

  // Perft of the FEN; -1 when stockfish gave no count.
  int64_t perft(const std::string& fen, int depth) {
    send("position fen " + fen);
    send("go perft " + std::to_string(depth));
    std::string line;
    while (readLine(line)) {
      if (line.rfind("Nodes searched:", 0) == 0) {
        return (int64_t)std::strtoull(line.c_str() + 15, nullptr, 10);
      }
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
};

// The FEN of the position for stockfish. Standard chess writes K Q k q (a right is only held
// with the rook on its corner, which is also the outermost rook stockfish takes); Fischer random
// chess writes the castling rook's file letter, so no second rook on the back rank can make the
// letters mean another rook to stockfish than to us.
std::string oracleFen(const Position& p, bool fischerRandom) {
  std::string fen = placementOf(p);
  fen += p.sideToMove ? " w " : " b ";
  std::string rights;
  const uint32_t c = p.castling;
  auto fileLetter = [&](int square, bool white) {
    return (char)((white ? 'A' : 'a') + (square & 7));
  };
  if (fischerRandom) {
    if (c & 16) rights += fileLetter(p.rookStartSquare[1], true);
    if (c & 32) rights += fileLetter(p.rookStartSquare[0], true);
    if (c & 64) rights += fileLetter(p.rookStartSquare[3], false);
    if (c & 128) rights += fileLetter(p.rookStartSquare[2], false);
  } else {
    if (c & 16) rights += 'K';
    if (c & 32) rights += 'Q';
    if (c & 64) rights += 'k';
    if (c & 128) rights += 'q';
  }
  fen += rights.empty() ? "-" : rights;
  fen += ' ';
  fen += p.epSquare < 64 ? squareText((int)p.epSquare) : "-";
  fen += " 0 1";
  return fen;
}

// A random Fischer random back rank: bishops on opposite colours, queen, knights, then rook,
// king, rook on the three squares left.
std::string randomFischerRank(std::mt19937_64& rng) {
  char rank[8] = {0};
  auto freeSquares = [&]() {
    std::vector<int> f;
    for (int i = 0; i < 8; ++i) if (!rank[i]) f.push_back(i);
    return f;
  };
  rank[2 * (rng() % 4)] = 'b';
  rank[2 * (rng() % 4) + 1] = 'b';
  for (char piece : {'q', 'n', 'n'}) {
    auto f = freeSquares();
    rank[f[rng() % f.size()]] = piece;
  }
  auto f = freeSquares();
  rank[f[0]] = 'r';
  rank[f[1]] = 'k';
  rank[f[2]] = 'r';
  return std::string(rank, 8);
}

std::string upper(std::string s) {
  for (char& ch : s) ch = (char)std::toupper((unsigned char)ch);
  return s;
}

// Plays random legal moves from the position; stops early when no move is legal.
void randomPlayout(Position& p, std::mt19937_64& rng, int plies) {
  for (int i = 0; i < plies; ++i) {
    Move list[256];
    if (p.isInCheck()) {
      p.generateEvasions(list);
    } else {
      p.generateCaptures(list);
      p.generateQuietMoves(list);
    }
    std::vector<Move> legal;
    const uint32_t count = p.moveCount;
    for (uint32_t k = 0; k < count; ++k) {
      p.makeMove(list, (int32_t)k);
      if (!p.isMoverInCheck()) legal.push_back(list[k]);
      p.unmakeMove();
    }
    if (legal.empty()) return;
    Move chosen[1] = {legal[rng() % legal.size()]};
    p.makeMove(chosen, 0);
  }
}

uint64_t drawSeed() {
  if (const char* fixed = std::getenv("BRENVO_ORACLE_SEED")) return std::strtoull(fixed, nullptr, 10);
  std::random_device device;
  return ((uint64_t)device() << 32) ^ device();
}

}  // namespace

TEST(StockfishOracle, RandomPlayoutsAgreeAtDepthThree) {
  // The test command installs stockfish; without it the oracle would check nothing.
  ASSERT_EQ(access(StockfishPath, X_OK), 0) << "no " << StockfishPath << ": apt-get install stockfish";
  signal(SIGPIPE, SIG_IGN);
  initOnce();
  const uint64_t seed = drawSeed();
  std::printf("stockfish oracle seed: %llu (BRENVO_ORACLE_SEED=%llu repeats this run)\n",
              (unsigned long long)seed, (unsigned long long)seed);
  std::fflush(stdout);
  RecordProperty("seed", std::to_string(seed));
  std::mt19937_64 rng(seed);

  Stockfish stockfish;
  ASSERT_TRUE(stockfish.start()) << "stockfish did not start";

  int compared = 0;
  for (int kind = 0; kind < 2; ++kind) {
    const bool fischerRandom = kind == 1;
    VariantScope variant(fischerRandom ? Variant::FischerRandom : Variant::Normal);
    stockfish.setChess960(fischerRandom);
    for (int n = 0; n < PositionsPerKind; ++n) {
      if (fischerRandom) {
        const std::string rank = randomFischerRank(rng);
        const std::string fen = rank + "/pppppppp/8/8/8/8/PPPPPPPP/" + upper(rank) + " w KQkq - 0 1";
        setUp(fen.c_str());
      } else {
        setUp("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
      }
      const int plies = (int)(rng() % 120);
      randomPlayout(position, rng, plies);
      const std::string fen = oracleFen(position, fischerRandom);
      const uint64_t ours = perftOf(position, OracleDepth);
      const int64_t theirs = stockfish.perft(fen, OracleDepth);
      ASSERT_GE(theirs, 0) << "no answer from stockfish for " << fen;
      EXPECT_EQ(ours, (uint64_t)theirs) << (fischerRandom ? "Fischer random " : "") << fen << " (seed " << seed
                              << ")";
      ++compared;
    }
  }
  EXPECT_GE(compared, 200);
}
