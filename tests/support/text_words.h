#pragma once
// Small text helpers of the protocol tests: the words of a line, and a number from the
// environment that long runs outside CI set.
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

// The blank-separated words of a text.
inline std::vector<std::string> wordsOf(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

// The positive whole number in the environment variable name, or fallback when it is unset,
// empty, not a number or not above 0.
inline long envNumber(const char* name, long fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return *end == '\0' && value > 0 ? value : fallback;
}
