/*
 * Words the findings about texts that exceed their limits. Each function formats into a local
 * buffer of 256 bytes, where snprintf cuts anything longer, and returns a string that owns its
 * copy.
 */
#include "compiler/limit_words.h"

#include <cstdio>

std::string lineTooLongWords(int textNumber, long long line, long long found, long long allowed,
                             long long declared) {
  char words[256];
  // With 200 allowed and 250 declared, the words also explain why the header's limit does not
  // hold; with 200 declared, the short form is enough.
  if (declared > allowed) {
    std::snprintf(words, sizeof words,
                  "line %lld of text %04d has %lld characters, at most %lld (its header allows %lld, more than a "
                  "source line holds)",
                  line, textNumber, found, allowed, declared);
  } else {
    std::snprintf(words, sizeof words, "line %lld of text %04d has %lld characters, at most %lld", line, textNumber,
                  found, allowed);
  }
  return words;
}

std::string tooManyLinesWords(int textNumber, long long found, long long allowed, FinalLineFeed finalLineFeed) {
  char words[256];
  // Only 1 takes the singular, so 0 gives "lines". Text 7 is shown as 0007.
  std::snprintf(words, sizeof words, "text %04d has %lld %s, at most %lld%s", textNumber, found,
                found == 1 ? "line" : "lines", allowed,
                finalLineFeed == FinalLineFeed::present ? " (its final line feed begins a line)" : "");
  return words;
}

std::string textTooLongWords(int textNumber, long long found, long long allowed) {
  char words[256];
  std::snprintf(words, sizeof words, "text %04d has %lld characters with its line feeds, at most %lld", textNumber,
                found, allowed);
  return words;
}
