#pragma once
// Every tunable value of the engine in one record with its compiled-in defaults, and the reader of
// the settings file "brenvo.ini".
#include <cstdint>
#include <string>
#include <vector>

enum class Variant : uint32_t { Normal = 0, FischerRandom = 1, NoCastle = 2 };

// Depths in sixteenths of a ply (16 = one ply), scores in hundredths of a pawn.
struct Settings {
  uint32_t hashMB = 1;                     // transposition table, megabytes
  uint32_t pawnHashMB = 1;                 // pawn hash, megabytes
  uint32_t evalHashMB = 1;                 // evaluation cache, megabytes
  bool ownBook = true;                     // use the opening book
  uint32_t tablebaseCacheBytes = 1048576;  // tablebase decoder cache, bytes
  bool resign = true;                      // the WinBoard game loop may resign
  int32_t resignValue = -850;
  bool extraInfo = true;  // extra fields in the WinBoard thinking lines
  bool nullMove = true;
  bool iid = true;
  int16_t nullMoveMin = 32;          // 200 percent of a ply
  int16_t nullMoveMax = 48;          // 300 percent
  int16_t aspirationWindow = 35;     // score units
  int16_t checkExtension = 16;       // 100 percent
  int16_t recaptureExtension = 12;   // 75 percent
  int16_t oneReplyExtension = 12;    // 75 percent
  int16_t mateThreatExtension = 12;  // 75 percent
  int16_t pawnPushExtension = 12;    // 75 percent
  int16_t pawnEndingExtension = 24;  // 150 percent; no key and no option change it
  int16_t pawnValue = 100;
  int16_t knightValue = 300;
  int16_t bishopValue = 300;
  int16_t rookValue = 500;
  int16_t queenValue = 900;
  bool createLog = false;
  bool logInSingleFile = false;   // log into the one file "brenvolog.txt"
  bool uniqueLogPerGame = false;  // set by its key; nothing depends on it
  bool futility = false;          // futility pruning and razoring
  bool deltaPrune = false;
  bool lazyEval = false;
  Variant gameVariant = Variant::Normal;
  std::string bookFile = "libro.bin";
  std::string tablebaseFolder;       // folder list searched for tablebases
  std::string logFolder = "logs\\";  // folder of the numbered log files
};

extern Settings settings;

// Reads "brenvo.ini" in the working folder into settings. Silent; a missing file, or anything
// but a regular file of that name, changes nothing. A numeric value outside its key's range
// leaves its setting as it was and leaves a note in settingsFileNotes.
void loadSettings();

// The notes of the last loadSettings on the values it refused, each a line with its newline,
// for the log that the caller opens after reading the file.
const std::vector<std::string>& settingsFileNotes();
