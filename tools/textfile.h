#pragma once
// Reading the test tools' text files (EPD suites, FEN pair files) one whole line at a time.
#include <cstdio>
#include <string>

// Opens a file for reading. Null when it cannot be opened, and also when it opens but cannot be
// read (a folder): such a name is as good as missing.
FILE* openReadableFile(const std::string& name);

// The next line of the file, whole, without its line end; a carriage return right before the
// line feed (a Windows line end) is dropped too. A last line without a line feed is still a
// line. False at the end of the file (or on a read error) when nothing was read.
bool readTextLine(FILE* file, std::string& line);

// Whether a line holds nothing: empty, or only blanks, tabs and carriage returns.
bool isBlankLine(const std::string& line);

// Asks for a file name at the console ("EPD Filename: ") and reads the typed line through the
// engine's line reader, so that an open log gets it exactly as typed. The name comes back
// without its line end.
std::string askForFileName();
