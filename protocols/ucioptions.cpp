// The UCI identification, the option lines and "setoption".
#include <stdint.h>
#include <string.h>

#include <string>

#include "board/position.h"
#include "engine/engine.h"
#include "engine/settings.h"
#include "eval/evalcache.h"
#include "eval/pawnhash.h"
#include "eval/piecevalues.h"
#include "protocols/uci.h"
#include "protocols/ucinumbers.h"
#include "search/searcher.h"
#include "search/transposition.h"
#include "tablebases/tablebaseaccess.h"

namespace {

const char authorText[] = "the Brenvo developers";

const char* checkText(bool on) { return on ? "true" : "false"; }

// An announced value always lies within its option's range, whatever the field holds (a
// settings file may have put it outside); the field itself keeps its value.
int64_t within(int64_t value, int64_t low, int64_t high) {
  // A value below low gives low and one above high gives high: a stored Hash of 4096 is announced
  // as 1024, and 0 as 1.
  return value < low ? low : value > high ? high : value;
}

// Sixteenths of a ply shown in percent of a ply, truncated toward zero.
int64_t percentOf(int16_t field) { return int64_t(field) * 100 / 16; }

// A null token matches nothing, so a slot past the last word can be tested without a check of its
// own. The match is exact, including upper and lower case.
bool is(const char* token, const char* word) { return token && strcmp(token, word) == 0; }

// The tokens from first on, joined with one blank; UCI's "<empty>" stands for the empty text.
std::string joinFrom(char* const* tokens, int first, bool lowerCase) {
  // The token array must end with a null pointer, and first must not lie beyond that end;
  // setOption ensures this by requiring five tokens before it passes 4.
  std::string text;
  for (int i = first; tokens[i]; ++i) {
    if (i > first) text += ' ';
    text += tokens[i];
  }
  // Only the ASCII letters A to Z change; other bytes stay as they are. This runs before the
  // "<empty>" test, so with lowerCase set "<EMPTY>" clears the text too.
  if (lowerCase)
    for (char& c : text)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (text == "<empty>") text.clear();
  return text;
}

// Ties an option name to the settings field it writes. The limits are in the unit the interface
// sends, so for a percent row they are tested before the conversion to sixteenths.
struct SpinField {
  const char* name;
  int16_t* field;
  int64_t low, high;
  bool percent;  // given in percent of a ply, stored in sixteenths
};

}  // namespace

// Reads the live settings on each call, so values changed by setOption show up the next time. The
// ranges printed here are written out again in setOption; a change to one needs the same change in
// the other.
void UCIProtocol::sendIdAndOptions() {
  output(engine, "id name %s\n", engineName.c_str());
  output(engine, "id author %s\n", authorText);
  output(engine, "option name Hash type spin default %u min 1 max 1024\n",
         static_cast<unsigned>(within(settings.hashMB, 1, 1024)));
  output(engine, "option name Clear Hash type button\n");
  output(engine, "option name OwnBook type check default %s\n", checkText(settings.ownBook));
  output(engine, "option name NalimovPath type string default %s\n",
         settings.tablebaseFolder.c_str());
  // The setting is held in bytes and shown in units of 1048576: 8388608 is announced as 8. Less
  // than one unit divides to 0 and is raised to 1.
  output(engine, "option name NalimovCache type spin default %u min 1 max 64\n",
         static_cast<unsigned>(within(settings.tablebaseCacheBytes / 1048576, 1, 64)));
  output(engine, "option name Ponder type check default %s\n", checkText(searcher.ponderEnabled));
  output(engine, "option name PlayFRC type check default %s\n",
         checkText(settings.gameVariant == Variant::FischerRandom));
  output(engine, "option name UseLazyEval type check default %s\n", checkText(settings.lazyEval));
  output(engine, "option name UseNullMove type check default %s\n", checkText(settings.nullMove));
  output(engine, "option name EvaluationHash type spin default %u min 1 max 512\n",
         static_cast<unsigned>(within(settings.evalHashMB, 1, 512)));
  output(engine, "option name PawnHash type spin default %u min 1 max 64\n",
         static_cast<unsigned>(within(settings.pawnHashMB, 1, 64)));
  const struct {
    const char* name;
    int16_t value;
  } pieces[] = {{"QueenValue", settings.queenValue},
                {"RookValue", settings.rookValue},
                {"BishopValue", settings.bishopValue},
                {"KnightValue", settings.knightValue},
                {"PawnValue", settings.pawnValue}};
  for (const auto& piece : pieces)
    output(engine, "option name %s type spin default %d min -2000 max 2000\n", piece.name,
           static_cast<int>(within(piece.value, -2000, 2000)));
  // Converted first, clamped second, because the limits are percentages: a field of 24 shows as
  // 150, while 112 would be 700 and shows as 600.
  output(engine, "option name NullMoveMin type spin default %d min 0 max 600\n",
         static_cast<int>(within(percentOf(settings.nullMoveMin), 0, 600)));
  output(engine, "option name NullMoveMax type spin default %d min 0 max 600\n",
         static_cast<int>(within(percentOf(settings.nullMoveMax), 0, 600)));
  output(engine, "option name AspirationWindow type spin default %d min 0 max 9000\n",
         static_cast<int>(within(settings.aspirationWindow, 0, 9000)));
  // These fields hold sixteenths of a ply, unlike the piece values above, which are printed as
  // stored. Each name must also be known to setOption, which takes "MateTheatExtension" in exactly
  // this spelling.
  const struct {
    const char* name;
    int16_t value;
  } extensions[] = {{"CheckExtension", settings.checkExtension},
                    {"RecaptureExtension", settings.recaptureExtension},
                    {"OneReplyCheckExtension", settings.oneReplyExtension},
                    {"MateTheatExtension", settings.mateThreatExtension},
                    {"PawnPushExtension", settings.pawnPushExtension}};
  for (const auto& extension : extensions)
    output(engine, "option name %s type spin default %d min 0 max 500\n", extension.name,
           static_cast<int>(within(percentOf(extension.value), 0, 500)));
  output(engine, "option name BookFile type string default %s\n", settings.bookFile.c_str());
  // Shows whether the log is open at this moment, not what settings.createLog says; with no log
  // object the answer is false.
  output(engine, "option name CreateLog type check default %s\n",
         checkText(engine->log && engine->log->isOpen));
  output(engine, "option name UCI_Chess960 type check default %s\n", checkText(chess960));
  output(engine, "uciok\n");
}

// The early return keeps a repeated "true" from saving FischerRandom as the variant to go back to.
// From NoCastle, the sequence true, true, false ends in NoCastle again.
void UCIProtocol::setChess960(bool on) {
  if (on == chess960) return;
  chess960 = on;
  castlingAsKingTakesRook = on;
  if (on) {
    variantBeforeChess960 = settings.gameVariant;
    settings.gameVariant = Variant::FischerRandom;
  } else {
    settings.gameVariant = variantBeforeChess960;
  }
  // Has to follow the change of variant, since the castling rights that the current position keeps
  // depend on it.
  position.restrictCastlingToVariant();
}

// Expects "setoption name X value Y", with X a single word in tokens[2] and Y starting at
// tokens[4]; "Clear Hash" is the one name of two words. A line of another shape or with an unknown
// name changes nothing and gets no reply.
void UCIProtocol::setOption(char* const* tokens) {
  const int count = tokenCount(tokens);
  if (count < 3 || !is(tokens[1], "name")) return;
  const char* name = tokens[2];
  // Tested before the value is required, because a button carries none: "setoption name Clear
  // Hash" has only four tokens.
  if (is(name, "Clear") && count > 3 && is(tokens[3], "Hash")) {
    transpositionTable.clear();
    evalCache.clear();
    return;
  }
  // An empty text option therefore has to arrive as "<empty>"; with nothing after "value" the line
  // ends here.
  if (count < 5 || !is(tokens[3], "value")) return;
  const char* value = tokens[4];
  // Any word other than the exact "true" counts as off.
  const bool on = is(value, "true");
  // The range test is made on the whole number as read.
  const int64_t number = readWholeNumber(value);

  if (is(name, "Hash")) {
    // A size out of range, such as 2048, leaves the setting as it was; allocate() is called in
    // either case.
    if (number >= 1 && number <= 1024) settings.hashMB = static_cast<uint32_t>(number);
    transpositionTable.allocate();
  } else if (is(name, "PawnHash")) {
    if (number >= 1 && number <= 64) settings.pawnHashMB = static_cast<uint32_t>(number);
    pawnHash.allocate();
  } else if (is(name, "EvaluationHash")) {
    if (number >= 1 && number <= 512) settings.evalHashMB = static_cast<uint32_t>(number);
    evalCache.allocate();
  } else if (is(name, "NalimovPath")) {
    // Joining from the fourth token on keeps a path with blanks in one piece. The comparison uses
    // the lower-case text, and an unchanged path skips setting up the tablebases again.
    const std::string folders = joinFrom(tokens, 4, true);
    if (folders != settings.tablebaseFolder) {
      settings.tablebaseFolder = folders;
      tablebases.initTablebases(settings.tablebaseFolder, settings.tablebaseCacheBytes);
    }
  } else if (is(name, "NalimovCache")) {
    // The largest accepted value, 64, gives 67108864 bytes, which fits the 32-bit field.
    if (number >= 1 && number <= 64)
      settings.tablebaseCacheBytes = static_cast<uint32_t>(number) * 1048576u;
    tablebases.allocateCache(settings.tablebaseCacheBytes);
  } else if (is(name, "OwnBook")) {
    settings.ownBook = on;
  } else if (is(name, "Ponder")) {
    searcher.ponderEnabled = on ? 1 : 0;
  } else if (is(name, "PlayFRC")) {
    settings.gameVariant = on ? Variant::FischerRandom : Variant::Normal;
    // Makes this choice the one UCI_Chess960 returns to: UCI_Chess960 true, PlayFRC true,
    // UCI_Chess960 false leaves FischerRandom in force.
    variantBeforeChess960 = settings.gameVariant;
    position.restrictCastlingToVariant();
  } else if (is(name, "UCI_Chess960")) {
    setChess960(on);
  } else if (is(name, "UseLazyEval")) {
    settings.lazyEval = on;
  } else if (is(name, "UseNullMove")) {
    settings.nullMove = on;
  } else if (is(name, "BookFile")) {
    // Read at the next search.
    settings.bookFile = joinFrom(tokens, 4, false);
  } else if (is(name, "CreateLog")) {
    // Acts only when the state really changes, so a repeated "true" does not open an open log a
    // second time.
    if (on && !engine->log->isOpen) {
      settings.createLog = true;
      engine->log->open();
    } else if (!on && engine->log->isOpen) {
      settings.createLog = false;
      engine->log->close();
    }
  } else {
    // Both spellings of the mate threat option point to the same field. Names that match no row
    // fall out of the loop without effect.
    const SpinField spins[] = {
        {"QueenValue", &settings.queenValue, -2000, 2000, false},
        {"RookValue", &settings.rookValue, -2000, 2000, false},
        {"BishopValue", &settings.bishopValue, -2000, 2000, false},
        {"KnightValue", &settings.knightValue, -2000, 2000, false},
        {"PawnValue", &settings.pawnValue, -2000, 2000, false},
        {"NullMoveMin", &settings.nullMoveMin, 0, 600, true},
        {"NullMoveMax", &settings.nullMoveMax, 0, 600, true},
        {"AspirationWindow", &settings.aspirationWindow, 0, 9000, false},
        {"CheckExtension", &settings.checkExtension, 0, 500, true},
        {"RecaptureExtension", &settings.recaptureExtension, 0, 500, true},
        {"OneReplyCheckExtension", &settings.oneReplyExtension, 0, 500, true},
        {"MateTheatExtension", &settings.mateThreatExtension, 0, 500, true},
        {"MateThreatExtension", &settings.mateThreatExtension, 0, 500, true},
        {"PawnPushExtension", &settings.pawnPushExtension, 0, 500, true},
    };
    for (const SpinField& spin : spins) {
      if (!is(name, spin.name)) continue;
      // Must come before the narrowing to 16 bits: 70000 would otherwise be stored as 4464.
      if (number < spin.low || number > spin.high) return;  // out of range: dropped
      *spin.field = static_cast<int16_t>(spin.percent ? number * 16 / 100 : number);
      if (spin.field == &settings.queenValue || spin.field == &settings.rookValue ||
          spin.field == &settings.bishopValue || spin.field == &settings.knightValue ||
          spin.field == &settings.pawnValue) {
        // A new piece value counts at once: the value table, the position's material sums,
        // and an evaluation cache whose scores were made with the old values.
        initPieceValues();
        // Runs after initPieceValues so that the material sums are built from the new values.
        position.rebuildDerivedState();
        evalCache.clear();
      }
      return;
    }
  }
}
