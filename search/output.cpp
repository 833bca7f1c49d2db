// The search's progress lines: the UCI "info" lines, the thinking lines of the WinBoard and
// console protocols and the WinBoard "stat01:" status line. Each line is composed whole and
// written with one output call, so standard output and the log receive it in one piece.
#include "search/output.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "board/position.h"
#include "engine/engine.h"
#include "engine/settings.h"
#include "search/searcher.h"
#include "search/transposition.h"
#include "tablebases/tablebaseaccess.h"

namespace searchoutput {

// The added millisecond lowers the rate slightly: 1000 nodes in 100 ms give 1000 / 0.101, printed
// as 9900.
uint32_t uciNodesPerSecond(uint64_t nodes, uint32_t milliseconds) {
  if (nodes == 0 || milliseconds == 0) return 1;
  const double rate =
      static_cast<double>(nodes) / ((static_cast<double>(milliseconds) + 1.0) * 0.001);
  // Out of range only for figures no search reaches; kept inside so the conversion is defined.
  if (rate >= 4294967295.0) return 4294967295u;
  return static_cast<uint32_t>(rate);
}

// Zero time needs no special case here, unlike in the UCI figure, because the added centisecond
// keeps the divisor above zero. 1000 nodes in 50 centiseconds give 1000 / 0.51, cut to 1960.
int32_t thinkingNodesPerSecond(uint64_t nodes, uint32_t centiseconds) {
  if (nodes == 0) return 1;
  const double rate =
      static_cast<double>(nodes) / ((static_cast<double>(centiseconds) + 1.0) * 0.01);
  // Converting a double beyond the int32_t range is undefined, so the rate is capped first.
  if (rate >= 2147483647.0) return 2147483647;
  return static_cast<int32_t>(rate);
}

// The tests run from the lowest score up, so their order matters. The limits are not symmetric:
// -50 already frowns while 50 is still neutral, and 500 gets the double smile while 501 gets the
// widest one.
const char* scoreFace(int32_t score) {
  if (score <= -500) return " X-(";
  if (score <= -250) return ":'-(";
  if (score <= -50) return " :-(";
  if (score <= 50) return " :-|";
  if (score <= 250) return " :-)";
  if (score <= 500) return ":-))";
  return " :-D";
}

}  // namespace searchoutput

using namespace searchoutput;

// Node counts and the tablebase totals are 64-bit and printed whole through "%lu".
static_assert(sizeof(unsigned long) == sizeof(uint64_t), "unsigned long holds a 64-bit count");

namespace {

// Appends printf-style text to a line under construction.
void appendFormat(std::string& line, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Formats into a stack buffer first and goes to the string's own storage only when the text is
// longer, so no length is cut off.
void appendFormat(std::string& line, const char* format, ...) {
  char small[512];
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf uses up args; a second pass needs its own copy, which every path must
  // close with va_end.
  va_copy(again, args);
  const int length = vsnprintf(small, sizeof small, format, args);
  va_end(args);
  // A formatting error leaves the line as it was.
  if (length < 0) {
    va_end(again);
    return;
  }
  // The length excludes the terminating zero, so 511 characters still fit and 512 take the other
  // branch.
  if (static_cast<size_t>(length) < sizeof small) {
    line.append(small, static_cast<size_t>(length));
  } else {
    const size_t start = line.size();
    // One extra character makes room for the zero that vsnprintf writes; the second resize drops
    // it again.
    line.resize(start + static_cast<size_t>(length) + 1);
    vsnprintf(&line[start], static_cast<size_t>(length) + 1, format, again);
    line.resize(start + static_cast<size_t>(length));
  }
  va_end(again);
}

}  // namespace

// Kind selects the line: 0 the score with its variation, 1 the current move, 2 the node counts, 3
// the current move with depth and time. Score and bound matter for kind 0 alone, and another kind
// prints nothing. searchRoot sends 3 for its first move, 1 for later ones and 0 when a move raises
// alpha.
void Searcher::postUciInfo(int32_t score, int kind, int bound) {
  if (kind < 0 || kind > 3) return;
  const uint32_t elapsed = elapsedCentiseconds(currentTime(), startTime);
  const uint32_t milliseconds = uciMilliseconds(elapsed);
  const uint64_t nodes = searchStats.nodes;
  const uint32_t hashFull = transpositionTable.hashFull();
  const uint64_t tbHits = tablebases.hits;
  // searchRoot lowers rootMovesLeft before it reports, so the first of 30 moves gives 30 - 29 = 1.
  const int moveNumber = static_cast<int>(rootMovesTotal - rootMovesLeft);
  std::string line;

  switch (kind) {
    case 2:
      appendFormat(line, "info nodes %lu nps %u hashfull %u ", static_cast<unsigned long>(nodes),
                   static_cast<unsigned>(uciNodesPerSecond(nodes, milliseconds)),
                   static_cast<unsigned>(hashFull));
      if (tbHits != 0) appendFormat(line, " tbhits %lu", static_cast<unsigned long>(tbHits));
      line += '\n';
      break;

    case 1:
      appendFormat(line, "info currmove %.255s currmovenumber %d nodes %lu hashfull %u ",
                   currentMoveText, moveNumber, static_cast<unsigned long>(nodes),
                   static_cast<unsigned>(hashFull));
      if (tbHits != 0) appendFormat(line, " tbhits %lu", static_cast<unsigned long>(tbHits));
      line += '\n';
      break;

    case 3:
      appendFormat(line,
                   "info currmovenumber %d currmove %.255s depth %d seldepth %d time %u nodes %lu "
                   "nps %u hashfull %u ",
                   moveNumber, currentMoveText, static_cast<int>(iteration),
                   static_cast<int>(selDepth), static_cast<unsigned>(milliseconds),
                   static_cast<unsigned long>(nodes),
                   static_cast<unsigned>(uciNodesPerSecond(nodes, milliseconds)),
                   static_cast<unsigned>(hashFull));
      if (tbHits != 0) appendFormat(line, "tbhits %lu", static_cast<unsigned long>(tbHits));
      line += '\n';
      break;

    case 0: {
      std::string pv;
      pvToText(*position, pv, 1);
      appendFormat(line, "info depth %d seldepth %d time %u hashfull %u score ",
                   static_cast<int>(iteration), static_cast<int>(selDepth),
                   static_cast<unsigned>(milliseconds), static_cast<unsigned>(hashFull));
      // Mate scores are printed as a distance: 32760 gives "mate 4" and -32761 gives "mate -3".
      if (isMateScore(score)) {
        // A mate score carries no bound word and keeps the whole line.
        appendFormat(line, "mate %d ", static_cast<int>(mateDistance(score)));
      } else {
        appendFormat(line, "cp %d ", static_cast<int>(score));
        if (bound == 1 || bound == 2) {
          // A bound line shows only the root's best move so far.
          pv = moveToCoordinate(position->pvTable[1][1]);
          line += bound == 1 ? "lowerbound " : "upperbound ";
        }
      }
      appendFormat(line, "nodes %lu nps %u hashfull %u ", static_cast<unsigned long>(nodes),
                   static_cast<unsigned>(uciNodesPerSecond(nodes, milliseconds)),
                   static_cast<unsigned>(hashFull));
      if (tbHits != 0) appendFormat(line, "tbhits %lu ", static_cast<unsigned long>(tbHits));
      appendFormat(line, "pv %s\n", pv.c_str());
      break;
    }
  }
  // The finished line goes through "%s" so that a percent sign in it could not be taken as a
  // format.
  output(engine, "%s", line.c_str());
}

// Writes up to two separate outputs: the thinking line unless noMainLine is set, and the "stat01:"
// line if statusLine is set. A bound of 0 means an exact score with the full variation;
// branchingFactor is shown only for a finished iteration with extraInfo on.
void Searcher::postThinking(int32_t score, int iterationDone, int bound, bool noMainLine,
                            bool statusLine, float branchingFactor) {
  const uint32_t elapsed = elapsedCentiseconds(currentTime(), startTime);
  const uint64_t nodes = searchStats.nodes;

  if (!noMainLine) {
    std::string line;
    // The dot after the iteration number marks a finished iteration. The time stays in
    // centiseconds here, not the milliseconds of the UCI lines.
    appendFormat(line, "%2d%s %5d %7u %10lu ", static_cast<int>(iteration),
                 iterationDone ? "." : " ", static_cast<int>(score), static_cast<unsigned>(elapsed),
                 static_cast<unsigned long>(nodes));
    if (settings.extraInfo) appendFormat(line, "%5s ", scoreFace(score));

    if (bound == 0) {
      std::string pv;
      pvToText(*position, pv, 0);
      line += pv;
      if (settings.extraInfo) {
        appendFormat(line, "[nps:%d|depth:%d/%d",
                     static_cast<int>(thinkingNodesPerSecond(nodes, elapsed)),
                     static_cast<int>(iteration), static_cast<int>(selDepth));
        // A factor of 0 stands for no value and is left out.
        if (iterationDone == 1 && branchingFactor != 0.0f)
          appendFormat(line, "|BF:%.2f", static_cast<double>(branchingFactor));
        const uint64_t tbHits = tablebases.hits;
        if (tbHits != 0) appendFormat(line, "|tbhits:%lu", static_cast<unsigned long>(tbHits));
        line += ']';
      }
    } else {
      // A fail-high or fail-low line: the root's best move so far and the direction.
      const int moveNumber = static_cast<int>(position->ply / 2 + 1);
      // Ply 5 gives move number 5 / 2 + 1 = 3, and with Black to move the line shows "3. ... "
      // before the move.
      if (position->sideToMove == White)
        appendFormat(line, "%d. ", moveNumber);
      else
        appendFormat(line, "%d. ... ", moveNumber);
      // moveToSan gets the current position, so this must run with the root position on the board,
      // as it is when searchRoot reports after taking the move back.
      appendFormat(line, "%s ", moveToSan(*position, position->pvTable[1][1]).c_str());
      // Any bound other than 0 and 1 counts as a fail-low here, whereas postUciInfo writes no
      // bound word for values besides 1 and 2.
      line += bound == 1 ? "++" : "--";
    }
    line += '\n';
    output(engine, "%s", line.c_str());
  }

  if (statusLine) {
    // During a root search the count of moves left already excludes the one being searched. The
    // precision 255 limits the move text to what its 256-byte buffer can hold.
    output(engine, "stat01: %u %lu %d %d %d %.255s\n", static_cast<unsigned>(elapsed),
           static_cast<unsigned long>(nodes), static_cast<int>(iteration),
           static_cast<int>(rootMovesLeft), static_cast<int>(rootMovesTotal), currentMoveText);
  }
}

// With the main line suppressed, only the "stat01:" line is written, so the score passed here is
// not printed.
void Searcher::postStatus() { searcher.postThinking(searcher.score, 0, 0, true, true, 0.0f); }
