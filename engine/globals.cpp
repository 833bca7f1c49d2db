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
