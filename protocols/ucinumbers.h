#pragma once
// How the UCI handler reads the numbers of its commands: from the start of a token, and brought
// into the range of the field they go to, never wrapped.
#include <cstdint>

// A decimal whole number (optional sign, then digits) from the start of text; 0 when it starts
// with no number. Beyond +-2^62 it stays there, so a range test on it is never fooled.
int64_t readWholeNumber(const char* text);

// A decimal number of milliseconds (fractions and an exponent allowed) from the start of text;
// false when it starts with no number.
bool readMilliseconds(const char* text, double& value);

// A clock value ("wtime", "btime", "movetime") in centiseconds: milliseconds x 0.1, truncated,
// at least 1 (0 would be the empty clock of a search without end: a negative time, 0, a value
// below 10 ms and a token without a number all give 1), at most the largest 32-bit value.
uint32_t clockCentiseconds(const char* text);

// An increment in centiseconds: as a clock value, but below 0 (or no number) it is 0.
uint32_t incrementCentiseconds(const char* text);

// A count ("nodes", "movestogo"): a negative number counts as not given (0), one beyond 32 bits
// is capped.
uint32_t countIn32Bits(const char* text);
