// Console extras: the banner and the cursor.
#include <stdio.h>
#include <unistd.h>

#include "engine/engine.h"

// An odd remainder goes to the right: an 11-character name gets 14 blanks before it and 15 after.
// A name of 40 or more gets no padding.
void printBanner(Engine* engine) {
  const int width = 40;
  int name = int(engineName.size());
  int left = name < width ? (width - name) / 2 : 0;
  int right = name < width ? width - name - left : 0;
  output(engine, "+----------------------------------------+\n");
  output(engine, "|%*s|\n", width, "");
  output(engine, "|%*s%s%*s|\n", left, "", engineName.c_str(), right, "");
  output(engine, "|%*s|\n", width, "");
  output(engine, "+----------------------------------------+\n");
}

// The escape sequence takes the row first and counts from 1, hence the swap and the added ones.
void moveCursor(uint16_t column, uint16_t row) {
  if (!isatty(1)) return;
  printf("\x1b[%u;%uH", unsigned(row) + 1, unsigned(column) + 1);
  fflush(stdout);
}

int16_t cursorRow() { return 0; }
