/*
 * Turns the text of one command token into a number in two stages. A reader takes the longest
 * numeric start of the token, and the functions for the single fields then saturate the result
 * into an unsigned 32-bit value. No state is kept between calls, and a null token reads as 0.
 */
#include "protocols/ucinumbers.h"

#include <math.h>
#include <stdlib.h>

int64_t readWholeNumber(const char* text) {
  if (!text) return 0;
  bool negative = false;
  if (*text == '+' || *text == '-') {
    negative = *text == '-';
    ++text;
  }
  const int64_t limit = int64_t(1) << 62;
  int64_t value = 0;
  // The bound (limit - 9) / 10 keeps value * 10 plus a digit within limit. Once value reaches
  // limit it fails this test for each further digit and stays there, so negating it cannot
  // overflow.
  for (; *text >= '0' && *text <= '9'; ++text)
    value = value <= (limit - 9) / 10 ? value * 10 + (*text - '0') : limit;
  return negative ? -value : value;
}

bool readMilliseconds(const char* text, double& value) {
  value = 0;
  if (!text) return false;
  const char* p = text;
  if (*p == '+' || *p == '-') ++p;
  // Only a decimal number: no blanks, no "inf" or "nan", no hexadecimal.
  const bool digitFirst = *p >= '0' && *p <= '9';
  const bool pointFirst = *p == '.' && p[1] >= '0' && p[1] <= '9';
  if (!digitFirst && !pointFirst) return false;
  // strtod would read "0x10" as 16; here only the leading 0 counts.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    value = 0;
    return true;
  }
  value = strtod(text, nullptr);
  if (isnan(value)) value = 0;
  return true;
}

namespace {

// Milliseconds into centiseconds, truncated toward zero, within 0 .. 2^32 - 1.
uint32_t toCentiseconds(double milliseconds) {
  const double cs = milliseconds * 0.1;
  if (!(cs > 0)) return 0;
  // Tested before the cast, because converting a double outside the target's range is undefined.
  if (cs >= 4294967295.0) return UINT32_MAX;
  return static_cast<uint32_t>(cs);
}

}  // namespace

uint32_t clockCentiseconds(const char* text) {
  double ms = 0;
  readMilliseconds(text, ms);
  const uint32_t cs = toCentiseconds(ms);
  return cs == 0 ? 1 : cs;
}

uint32_t incrementCentiseconds(const char* text) {
  double ms = 0;
  readMilliseconds(text, ms);
  return toCentiseconds(ms);
}

uint32_t countIn32Bits(const char* text) {
  const int64_t n = readWholeNumber(text);
  if (n < 0) return 0;
  return n > int64_t(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(n);
}
