/*
 * Walks UTF-8 one character at a time on top of the platform's decoder, and passes transliteration
 * through to the platform. The walks share one contract: a negative code point marks a bad
 * sequence, and the length still tells how far to step. The two checks stop at the first bad
 * sequence, while quoting replaces it and goes on.
 */
#include "charset/charset.h"

#include <string>

#include "cli/message.h"

std::int32_t decodeUtf8(const char* bytes, std::size_t size, std::size_t& length) {
  return decodeUtf8Character(bytes, size, length);
}

bool validUtf8(const char* bytes, std::size_t size, std::size_t& failedAt) {
  std::size_t position = 0;
  while (position < size) {
    std::size_t length;
    if (decodeUtf8(bytes + position, size - position, length) < 0) {
      failedAt = position;
      return false;
    }
    position += length;
  }
  return true;
}

bool transliterate(const char* charset, std::string_view character, std::string& out) {
  return transliterateCharacter(charset, character, out);
}

bool nonAsciiIsUtf8(const char* bytes, std::size_t size) {
  bool found = false;
  std::size_t position = 0;
  while (position < size) {
    // ASCII reads the same in either encoding, so it is stepped over without setting `found`.
    if (static_cast<unsigned char>(bytes[position]) < 0x80) {
      ++position;
      continue;
    }
    std::size_t length = 0;
    if (decodeUtf8(bytes + position, size - position, length) < 0) return false;
    found = true;
    position += length;
  }
  return found;
}

CharsetNameFault charsetNameFault(const char* name) {
  if (*name == '\0') return CharsetNameFault::empty;
  for (const char* p = name; *p != '\0'; ++p) {
    if (*p == '/') return CharsetNameFault::suffix;
  }
  return CharsetNameFault::none;
}

CodePointName codePointName(std::int32_t codePoint) {
  CodePointName name{};
  std::string text;
  StringSink sink(text);
  formatMessage(sink, "U+%04X", {codePoint});
  // copy() writes no terminator; the last byte, zeroed by `name{}`, ends the string.
  text.copy(name.text, sizeof name.text - 1);
  return name;
}

std::string quotedText(std::string_view text, std::size_t limit) {
  std::string quoted;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t length = 0;
    std::int32_t codePoint = decodeUtf8(text.data() + at, text.size() - at, length);
    // A bad sequence decodes to -1, which is below 0x20, so it takes this path too.
    bool control = codePoint < 0x20 || codePoint == 0x7F || (codePoint >= 0x80 && codePoint <= 0x9F);
    // U+0080 is two bytes of input but one '?' of output.
    std::size_t shown = control ? 1 : length;
    if (quoted.size() + shown > limit) break;
    if (control) {
      quoted += '?';
    } else {
      quoted.append(text.data() + at, length);
    }
    at += length;
  }
  return quoted;
}
