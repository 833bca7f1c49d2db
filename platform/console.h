#pragma once
// Standard input and output services.
#include <cstddef>
#include <string>

// True when standard input is a terminal (console mode), false for a pipe or file.
bool stdinIsConsole();

// Sets up the process once: SIGPIPE ignored (a closed interface gives write errors instead),
// SIGXFSZ ignored (so does a file-size limit), standard output unbuffered.
void initConsole();

// Writes all of text to standard output and flushes it.
void writeStdout(const char* text, size_t length);

// Writes all of text to standard error and flushes it.
void writeStderr(const char* text, size_t length);
