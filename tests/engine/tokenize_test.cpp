// Splitting command lines into words.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "engine/driver.h"
#include "engine/engine.h"

namespace {

std::vector<std::string> words(const char* line) {
  std::vector<std::string> result;
  char** tokens = tokenize(line);
  EXPECT_NE(tokens, nullptr);
  if (!tokens) return result;
  for (char** word = tokens; *word; ++word) result.push_back(*word);
  freeTokens(tokens);
  return result;
}

struct Case {
  const char* line;
  std::vector<std::string> expected;
};

TEST(Tokenize, TableOfCases) {
  const Case cases[] = {
      {"go\n", {"go"}},                          // newline ends the word
      {"go \n", {"go", ""}},                     // blank before the newline: an empty word
      {"\n", {""}},                              // only the newline: one empty word
      {"  word1  word2\n", {"word1", "word2"}},  // runs of blanks separate
      {"   ", {}},                               // only blanks, no newline: no word
      {"", {}},                                  // empty text: no word
      {"go", {"go"}},                            // no newline
      {"a b c", {"a", "b", "c"}},
      {"a\tb c\n", {"a\tb", "c"}},  // a tab is part of a word
      {"position startpos moves e2e4 e7e5\n", {"position", "startpos", "moves", "e2e4", "e7e5"}},
      {"quit  \n", {"quit", ""}},  // several blanks before the newline: one empty word
      {"  \n", {""}},              // blanks then newline: one empty word
      {"50% %s %n\n", {"50%", "%s", "%n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("line: \"") + c.line + "\"");
    EXPECT_EQ(words(c.line), c.expected);
  }
}

TEST(Tokenize, ArrayIsNullTerminatedAndCounted) {
  char** tokens = tokenize("uci extra words\n");
  ASSERT_NE(tokens, nullptr);
  EXPECT_EQ(tokenCount(tokens), 3);
  EXPECT_EQ(tokens[3], nullptr);
  freeTokens(tokens);
  EXPECT_EQ(tokenCount(nullptr), 0);
  freeTokens(nullptr);  // accepted
}

TEST(Tokenize, LongLineKeepsEveryWord) {
  std::string line = "position startpos moves";
  for (int i = 0; i < 2000; ++i) line += " e2e4";
  line += "\n";
  std::vector<std::string> result = words(line.c_str());
  ASSERT_EQ(result.size(), 2003u);
  EXPECT_EQ(result.back(), "e2e4");
}

int allowedAllocations = 0;
void* limitedAllocate(size_t size) {
  if (allowedAllocations <= 0) return nullptr;
  --allowedAllocations;
  return malloc(size);
}

TEST(Tokenize, OutOfMemoryGivesNullAndFreesWhatItGot) {
  void* (*saved)(size_t) = tokenAllocator;
  tokenAllocator = limitedAllocate;
  // Fails at the array, at the first word and at the last word (ASan checks nothing leaks).
  for (int allowed : {0, 1, 3}) {
    allowedAllocations = allowed;
    EXPECT_EQ(tokenize("go wtime 100\n"), nullptr) << allowed;
  }
  allowedAllocations = 4;
  char** tokens = tokenize("go wtime 100\n");
  ASSERT_NE(tokens, nullptr);
  EXPECT_EQ(tokenCount(tokens), 3);
  freeTokens(tokens);
  tokenAllocator = saved;
}

}  // namespace
