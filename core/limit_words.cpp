#include "core/limit_words.h"

namespace {

// Appends the decimal digits of `value`, zero-filled to `width` (a '-'
// counting toward it, as printf's %0Nd counts it).
void appendNumber(std::string& out, long long value, int width = 0) {
  char text[48];
  char* end = text + sizeof text;
  char* first = end;
  // The magnitude as unsigned, so that the smallest value is safe.
  unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                           : static_cast<unsigned long long>(value);
  do {
    *--first = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) --width;
  while (end - first < width && first > text + 1) *--first = '0';
  if (value < 0) *--first = '-';
  out.append(first, end);
}

}  // namespace

void appendLineTooLongWords(std::string& out, int textNumber, long long line, long long found, long long allowed,
                            long long declared) {
  out += "line ";
  appendNumber(out, line);
  out += " of text ";
  appendNumber(out, textNumber, 4);
  out += " has ";
  appendNumber(out, found);
  out += " characters, at most ";
  appendNumber(out, allowed);
  if (declared > allowed) {
    out += " (its header allows ";
    appendNumber(out, declared);
    out += ", more than a source line holds)";
  }
}

void appendTooManyLinesWords(std::string& out, int textNumber, long long found, long long allowed,
                             FinalLineFeed finalLineFeed) {
  out += "text ";
  appendNumber(out, textNumber, 4);
  out += " has ";
  appendNumber(out, found);
  out += found == 1 ? " line, at most " : " lines, at most ";
  appendNumber(out, allowed);
  if (finalLineFeed == FinalLineFeed::present) out += " (its final line feed begins a line)";
}

void appendTextTooLongWords(std::string& out, int textNumber, long long found, long long allowed) {
  out += "text ";
  appendNumber(out, textNumber, 4);
  out += " has ";
  appendNumber(out, found);
  out += " characters with its line feeds, at most ";
  appendNumber(out, allowed);
}

std::string lineTooLongWords(int textNumber, long long line, long long found, long long allowed,
                             long long declared) {
  std::string words;
  appendLineTooLongWords(words, textNumber, line, found, allowed, declared);
  return words;
}

std::string tooManyLinesWords(int textNumber, long long found, long long allowed, FinalLineFeed finalLineFeed) {
  std::string words;
  appendTooManyLinesWords(words, textNumber, found, allowed, finalLineFeed);
  return words;
}

std::string textTooLongWords(int textNumber, long long found, long long allowed) {
  std::string words;
  appendTextTooLongWords(words, textNumber, found, allowed);
  return words;
}
