// The best-move check of the EPD runner, and the engine's SAN writer against the public SAN of a
// well-known suite.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "board/position.h"
#include "protocols/extra.h"
#include "tests/support/chess_text.h"
#include "tests/support/temp_dir.h"

namespace {

// The legal moves of a position, as the generators give them and the make-and-test keeps them.
std::vector<Move> legalMoves(Position& p) {
  Move list[256];
  if (p.isInCheck())
    p.generateEvasions(list);
  else
    p.generateAllMoves(list);
  const int count = static_cast<int>(p.moveCount);
  std::vector<Move> legal;
  for (int i = 0; i < count; ++i) {
    p.makeMove(list, i);
    if (!p.isMoverInCheck()) legal.push_back(list[i]);
    p.unmakeMove();
  }
  return legal;
}

struct SolutionCase {
  const char* what;
  const char* line;  // also the position the move is played in
  const char* move;  // coordinate text; "" for no move
  const char* san;   // what the engine writes for it
  bool solves;
};

const SolutionCase kSolutionCases[] = {
    // Check and mate marks, on either side.
    {"check on both sides",
     "1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - - bm Qd1+; id \"BK.01\";", "d6d1", "Qd1+",
     true},
    {"check only in the move", "1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - - bm Qd1;", "d6d1",
     "Qd1+", true},
    {"mate against a check mark", "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - bm Ra8+;", "a1a8", "Ra8#",
     true},
    {"mate against no mark", "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - bm Ra8;", "a1a8", "Ra8#", true},
    {"mark only in the operand", "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - bm Kf1+;", "g1f1", "Kf1", true},
    // Annotation marks.
    {"annotated operand", "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - bm Ra8#!!;", "a1a8", "Ra8#", true},
    {"dubious operand", "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - am Ra8?!;", "a1a8", "Ra8#", false},
    // Several operands, and both operations on one line.
    {"first of two operands",
     "r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - - bm Nd5 a4;", "c3d5", "Nd5", true},
    {"second of two operands",
     "r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - - bm Nd5 a4;", "a2a4", "a4", true},
    {"neither operand", "r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - - bm Nd5 a4;",
     "a2a3", "a3", false},
    {"bm decides over am",
     "r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - - am Nd5; bm a4;", "c3d5", "Nd5",
     false},
    {"bm decides, solved",
     "r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - - bm Nd5; am a4;", "c3d5", "Nd5",
     true},
    {"bm operations add up",
     "r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - - bm Nd5; bm a4;", "a2a4", "a4",
     true},
    // Avoid-move lines.
    {"avoided move played", "1b3k2/8/8/8/8/8/1P6/4K3 w - - am b3;", "b2b3", "b3", false},
    {"another move played", "1b3k2/8/8/8/8/8/1P6/4K3 w - - am b3;", "e1d2", "Kd2", true},
    {"another of two avoided", "1b3k2/8/8/8/8/8/1P6/4K3 w - - am b3 b4;", "b2b4", "b4", false},
    // Text elsewhere in the line is no operand.
    {"SAN inside the placement", "1b3k2/8/8/8/8/8/1P6/4K3 w - - bm Kd2;", "b2b3", "b3", false},
    {"SAN inside an id", "1b3k2/8/8/8/8/8/1P6/4K3 w - - bm Kd2; id \"b3\";", "b2b3", "b3", false},
    {"SAN inside a comment", "1b3k2/8/8/8/8/8/1P6/4K3 w - - bm Kd2; c0 \"b3 is bad; bm b3\";",
     "b2b3", "b3", false},
    {"SAN inside a longer operand", "1b3k2/8/8/8/8/8/1P6/4K3 w - - bm Kxb3;", "b2b3", "b3", false},
    {"am inside an id, no bm", "1b3k2/8/8/8/8/8/1P6/4K3 w - - id \"Sam's test\";", "e1d2", "Kd2",
     false},
    {"no operation at all", "1b3k2/8/8/8/8/8/1P6/4K3 w - -", "e1d2", "Kd2", false},
    {"no closing semicolon", "1b3k2/8/8/8/8/8/1P6/4K3 w - - bm Kd2", "e1d2", "Kd2", true},
    // Castling written with zeros or letters.
    {"king side with zeros", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - bm 0-0;", "e1g1", "O-O", true},
    {"queen side with zeros", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - bm 0-0-0;", "e1c1", "O-O-O", true},
    {"queen side is not king side", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - bm O-O-O;", "e1g1", "O-O",
     false},
    {"king side with letters", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - bm O-O;", "e1g1", "O-O", true},
    // Promotion and disambiguation.
    {"promotion with check", "k7/4P3/8/8/8/8/8/4K3 w - - bm e8=Q;", "e7e8q", "e8=Q+", true},
    {"underpromotion", "k7/4P3/8/8/8/8/8/4K3 w - - bm e8=Q;", "e7e8n", "e8=N", false},
    {"knight from b", "4k3/8/8/8/8/5N2/8/1N2K3 w - - bm Nbd2;", "b1d2", "Nbd2", true},
    {"knight from f", "4k3/8/8/8/8/5N2/8/1N2K3 w - - bm Nbd2;", "f3d2", "Nfd2", false},
    {"rook from rank 1", "4k3/8/8/R7/8/8/8/R3K3 w - - bm R1a3;", "a1a3", "R1a3", true},
    {"rook from rank 5", "4k3/8/8/R7/8/8/8/R3K3 w - - bm R1a3;", "a5a3", "R5a3", false},
    // No move at all (no legal move in the position).
    {"no move, bm", "7k/5Q2/6K1/8/8/8/8/8 b - - bm Kh7;", "", "xxxx", false},
    {"no move, am", "7k/5Q2/6K1/8/8/8/8/8 b - - am Kh7;", "", "xxxx", true},
};

TEST(EpdSolution, TableOfCases) {
  initBoardOnce();
  for (const SolutionCase& c : kSolutionCases) {
    SCOPED_TRACE(c.what);
    position.setFromFen(c.line);
    Move move = 0;
    if (c.move[0] != '\0') {
      move = parseCoordinateMove(position, c.move);
      ASSERT_NE(move, 0u) << c.move;
    }
    EXPECT_EQ(moveToSan(position, move), c.san);
    const std::string before = position.positionToFen();
    EXPECT_EQ(ExtraProtocol::checkEpdSolution(position, c.line, move), c.solves);
    EXPECT_EQ(position.positionToFen(), before);
  }
}

// Operands in the spellings suites are written in, each read as a move of the line's position:
// the move played is named or not, the same for "bm" (solved when named) and "am" (solved when
// not). An operand that names no legal move, or more than one, names nothing and gets a note;
// "@" in a note stands for the operation.
TEST(EpdSolution, OperandsOfAnySpelling) {
  initBoardOnce();
  const char* const issue = "3kB3/5K2/7p/3p4/3pn3/4NN2/8/1b4B1 w - - 0 1";
  const char* const scholar = "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq -";
  const char* const smothered = "6rk/6pp/7N/8/8/8/8/6K1 w - -";
  const char* const promotion = "k7/2P2P2/8/8/8/8/8/4K3 w - -";
  const char* const castling = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -";
  const char* const knights = "4k3/8/8/8/3p4/5N2/8/1N2K3 w - -";  // both reach d2; d4 to take
  const char* const mate = "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - -";
  struct Case {
    const char* fen;
    const char* operands;
    const char* played;  // coordinate text
    bool named;
    const char* notes;
  };
  const Case cases[] = {
      // Coordinate and long algebraic moves.
      {issue, "e3f5", "e3f5", true, ""},
      {issue, "e3f5", "f3d4", false, ""},
      {issue, "Ne3-f5", "e3f5", true, ""},
      {issue, "Nf5", "e3f5", true, ""},
      {scholar, "Qh5xf7#", "h5f7", true, ""},
      {scholar, "Qh5xf7#", "c4f7", false, ""},
      {scholar, "h5f7", "h5f7", true, ""},
      {smothered, "Nhf7#", "h6f7", true, ""},
      {smothered, "Nh6-f7", "h6f7", true, ""},
      {smothered, "Nh6xf7", "h6f7", true, ""},
      {smothered, "Nf7", "h6f7", true, ""},
      {castling, "Rac1", "a1c1", true, ""},
      {castling, "Ra1c1!", "a1c1", true, ""},
      // Promotions with and without "=", also written apart from the move.
      {promotion, "f8=Q", "f7f8q", true, ""},
      {promotion, "f8Q+", "f7f8q", true, ""},
      {promotion, "f8 = Q", "f7f8q", true, ""},
      {promotion, "f8 =Q", "f7f8q", true, ""},
      {promotion, "f8= Q", "f7f8q", true, ""},
      {promotion, "f8 Q", "f7f8q", true, ""},
      {promotion, "f8 = Q c8 = N", "c7c8n", true, ""},
      {promotion, "f8 = Q", "f7f8n", false, ""},
      {promotion, "f7f8q", "f7f8q", true, ""},
      {promotion, "c8N", "c7c8n", true, ""},
      {promotion, "c8N", "c7c8q", false, ""},
      // A quoted operand stands alone; the words after it still join each other.
      {promotion, "\"f8\" = Q", "f7f8q", false,
       "Operand f8 of @ names no legal move\nOperand =Q of @ names no legal move\n"},
      // A capture written without its mark, and a quiet move with one.
      {knights, "Nd4", "f3d4", true, ""},
      {knights, "Nf3xd4", "f3d4", true, ""},
      {knights, "Nxh4", "f3h4", true, ""},
      // Castling both ways, with letters and zeros, and as the king's move.
      {castling, "O-O", "e1g1", true, ""},
      {castling, "0-0", "e1g1", true, ""},
      {castling, "0-0+", "e1g1", true, ""},
      {castling, "O-O-O", "e1c1", true, ""},
      {castling, "0-0-0", "e1c1", true, ""},
      {castling, "0-0-0", "e1g1", false, ""},
      {castling, "e1g1", "e1g1", true, ""},
      {castling, "e1c1", "e1c1", true, ""},
      // Check and annotation marks.
      {mate, "Ra8!", "a1a8", true, ""},
      {mate, "Ra8?!", "a1a8", true, ""},
      {mate, "Ra8+", "a1a8", true, ""},
      {mate, "Ra8#!!", "a1a8", true, ""},
      {mate, "Ra1a8??", "a1a8", true, ""},
      // The engine's own SAN.
      {knights, "Nbd2", "b1d2", true, ""},
      {knights, "Nxd4", "f3d4", true, ""},
      {mate, "Ra8#", "a1a8", true, ""},
      // Operands that name two moves or none name nothing; the others still name theirs.
      {knights, "Nd2", "b1d2", false, "Operand Nd2 of @ names more than one move\n"},
      {knights, "Nd2", "f3d2", false, "Operand Nd2 of @ names more than one move\n"},
      {knights, "Nc5", "b1c3", false, "Operand Nc5 of @ names no legal move\n"},
      {knights, "Nd2 Nc3", "b1c3", true, "Operand Nd2 of @ names more than one move\n"},
      {knights, "Qd4 Nd2 Kd1", "e1d1", true,
       "Operand Qd4 of @ names no legal move\nOperand Nd2 of @ names more than one move\n"},
      {knights, "e1e2e3", "e1e2", false, "Operand e1e2e3 of @ names no legal move\n"},
  };
  for (const Case& c : cases) {
    for (const char* opcode : {"bm", "am"}) {
      const std::string line = std::string(c.fen) + " " + opcode + " " + c.operands + "; id \"x\";";
      SCOPED_TRACE(line + " with " + c.played);
      position.setFromFen(line.c_str());
      const Move move = parseCoordinateMove(position, c.played);
      ASSERT_NE(move, 0u);
      std::vector<std::string> notes;
      const bool best = opcode[0] == 'b';
      EXPECT_EQ(ExtraProtocol::checkEpdSolution(position, line.c_str(), move, &notes),
                best ? c.named : !c.named);
      std::string told;
      for (const std::string& note : notes) told += note + "\n";
      std::string expected = c.notes;
      for (size_t at; (at = expected.find('@')) != std::string::npos;)
        expected.replace(at, 1, opcode);
      EXPECT_EQ(told, expected);
    }
  }
}

// The same positions in the forms suites are published in: four position fields, six (the FEN's
// halfmove and fullmove numbers), and the numbers as "hmvc" and "fmvn" operations before or after
// the move operation. "@" stands for the move operation, "bm Ra8#" or "am Ra8#".
TEST(EpdSolution, LinesWithMoveNumbersAreJudgedAsLinesWithout) {
  initBoardOnce();
  const char* const forms[] = {
      "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - @;",
      "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1 @;",
      "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 12 40 @; id \"six fields\";",
      "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1 @",
      "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - hmvc 0; fmvn 1; @;",
      "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - @; hmvc 0; fmvn 1;",
      "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1 hmvc 0; @; fmvn 1;",
      "6k1/5ppp/8/8/8/8/5PPP/R5K1  w  -  -  0  1  @ ;",
  };
  const struct {
    const char* operation;
    const char* move;
    bool solves;
  } cases[] = {
      {"bm Ra8#", "a1a8", true},
      {"bm Ra8#", "g1f1", false},
      {"am Ra8#", "a1a8", false},
      {"am Ra8#", "g1f1", true},
  };
  for (const char* form : forms) {
    for (const auto& c : cases) {
      std::string line = form;
      line.replace(line.find('@'), 1, c.operation);
      SCOPED_TRACE(line + " with " + c.move);
      position.setFromFen(line.c_str());
      const Move move = parseCoordinateMove(position, c.move);
      ASSERT_NE(move, 0u);
      EXPECT_EQ(ExtraProtocol::checkEpdSolution(position, line.c_str(), move), c.solves);
    }
  }
  // A lone number in the fifth field is the halfmove clock, as the FEN reader takes it; a field
  // that is not all digits is an opcode, and its operands are no move operation.
  position.setFromFen("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 bm Ra8#;");
  const Move mate = parseCoordinateMove(position, "a1a8");
  EXPECT_TRUE(ExtraProtocol::checkEpdSolution(position,
                                              "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 bm Ra8#;", mate));
  EXPECT_FALSE(ExtraProtocol::checkEpdSolution(
      position, "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0x1 bm Ra8#;", mate));
}

// Every "bm" operand of the Bratko-Kopec suite is exactly what the engine writes for one legal
// move of its position, check marks included.
TEST(EpdSolution, BratkoKopecOperandsAreTheEnginesSan) {
  initBoardOnce();
  std::istringstream suite(
      readWholeFile(std::string(BRENVO_SOURCE_DIR) + "/tests/data/epd/bratko-kopec.epd"));
  std::string line;
  int lines = 0;
  int operands = 0;
  while (std::getline(suite, line)) {
    ++lines;
    SCOPED_TRACE(line);
    const size_t bm = line.find(" bm ");
    ASSERT_NE(bm, std::string::npos);
    std::istringstream list(line.substr(bm + 4, line.find(';', bm) - bm - 4));
    position.setFromFen(line.c_str());
    std::vector<std::string> written;
    for (Move move : legalMoves(position)) written.push_back(moveToSan(position, move));
    for (std::string operand; list >> operand;) {
      ++operands;
      EXPECT_NE(std::find(written.begin(), written.end(), operand), written.end()) << operand;
    }
  }
  EXPECT_EQ(lines, 24);
  EXPECT_EQ(operands, 26);
}

}  // namespace
