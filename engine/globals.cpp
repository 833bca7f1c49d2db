// The engine-wide objects that exist before main runs. They are all defined in this one file so
// that they are built in this order (and torn down in the reverse order at exit):
//   1. searcher
//   2. versionText, engineName, infoText
//   3. the settings texts bookFile, tablebaseFolder, logFolder
//   4. evalCache holder (its entries are released at exit)
//   5. transpositionTable holder
//   6. tablebases
//   7. pawnHash holder
//   8. position (its constructor draws the hash keys)
// Each subsystem adds its definition at its place in this list.

#include "board/position.h"
#include "engine/engine.h"
#include "engine/settings.h"
#include "eval/evalcache.h"
#include "eval/pawnhash.h"
#include "search/searcher.h"
#include "search/transposition.h"
#include "tablebases/tablebaseaccess.h"

// 1. searcher
Searcher searcher;

// 2. the global texts
const std::string versionText = "1.0";
const std::string engineName = "Brenvo 1.0";
const std::string infoText = "Beta";

// 3. the settings record with its texts bookFile, tablebaseFolder, logFolder
Settings settings;

// 4. evalCache holder (its destructor releases the entries at exit)
EvalCache evalCache;

// 5. transpositionTable holder (its destructor releases the entries at exit)
TranspositionTable transpositionTable;

// 6. tablebases
TablebaseAccess tablebases;

// 7. pawnHash holder (its destructor releases the entries at exit)
PawnHash pawnHash;

// 8. position
Position position;
