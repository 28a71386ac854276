/*
 * Builds the English phrases for a text's exceeded limits, and the printable name of a single
 * character. Each limit wording is written once, in a function that appends to the caller's
 * string; the form that returns a string starts from an empty one and calls it, so the two can't
 * drift apart. Numbers are formatted in a stack buffer, so appending allocates only when the
 * string has to grow. No state is kept between calls.
 */
#include "core/limit_words.h"

namespace {

// Appends the decimal digits of `value`, zero-filled to `width` (a '-'
// counting toward it, as printf's %0Nd counts it).
void appendNumber(std::string& out, long long value, int width = 0) {
  char text[48];
  char* end = text + sizeof text;
  // Digits come out lowest first, so the number is built backwards from the end of the buffer, and
  // `first` marks its start.
  char* first = end;
  // The magnitude as unsigned, so that the smallest value is safe.
  unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                           : static_cast<unsigned long long>(value);
  // The body runs once even for 0, which therefore gives "0" and not an empty string.
  do {
    *--first = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  // The sign takes one place of the width: -5 at width 4 is filled to "005", then becomes "-005".
  // The fill stops one byte short of the buffer's start to leave room for the '-'.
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
  // With 250 declared and 200 allowed the note is added; with equal values the header's own limit
  // is the one broken, and nothing needs explaining.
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

CharacterName characterName(std::int32_t codePoint) {
  CharacterName name;
  char* p = name.text;
  auto unit = [&p](std::int32_t value) { *p++ = static_cast<char>(static_cast<unsigned char>(value)); };
  // Controls and the combining marks (U+0300 to U+036F, the ones a code
  // page's letters decompose into) are named by their number alone.
  bool shown = codePoint >= 0xA0 && !(codePoint >= 0x300 && codePoint <= 0x36F) && codePoint <= 0x10FFFF &&
               !(codePoint >= 0xD800 && codePoint <= 0xDFFF);
  if (shown) {
    *p++ = '"';
    // Shown code points start at 0xA0, so the one-byte form of UTF-8 is never needed. U+00E9 takes
    // this branch and gives the bytes C3 A9.
    if (codePoint < 0x800) {
      unit(0xC0 | (codePoint >> 6));
      unit(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
      unit(0xE0 | (codePoint >> 12));
      unit(0x80 | ((codePoint >> 6) & 0x3F));
      unit(0x80 | (codePoint & 0x3F));
    } else {
      unit(0xF0 | (codePoint >> 18));
      unit(0x80 | ((codePoint >> 12) & 0x3F));
      unit(0x80 | ((codePoint >> 6) & 0x3F));
      unit(0x80 | (codePoint & 0x3F));
    }
    *p++ = '"';
    *p++ = ' ';
    *p++ = '(';
  }
  static constexpr char kDigits[] = "0123456789ABCDEF";
  *p++ = 'U';
  *p++ = '+';
  // At least four digits, more only when needed: 0xE9 gives "00E9", 0x1F600 gives "1F600". The
  // longest name, quoted and with six digits, takes 18 bytes with its NUL, within the 24 of
  // `text`.
  int digits = codePoint > 0xFFFFF ? 6 : codePoint > 0xFFFF ? 5 : 4;
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) *p++ = kDigits[(codePoint >> shift) & 0xF];
  if (shown) *p++ = ')';
  *p = '\0';
  return name;
}
