#include "charset/charset.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include <iconv.h>

namespace {

const auto kClosed = reinterpret_cast<iconv_t>(-1);

iconv_t asIconv(void* handle) { return static_cast<iconv_t>(handle); }

char canonicalCharsetChar(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  return c;
}

}  // namespace

CharsetConverter::~CharsetConverter() {
  if (asIconv(handle_) != kClosed) iconv_close(asIconv(handle_));
}

bool CharsetConverter::open(const char* from, const char* to) {
  if (asIconv(handle_) != kClosed) iconv_close(asIconv(handle_));
  handle_ = iconv_open(to, from);
  return asIconv(handle_) != kClosed;
}

bool CharsetConverter::convert(const char* bytes, std::size_t size, std::string& out, std::size_t& failedAt) {
  out.clear();
  iconv_t handle = asIconv(handle_);
  iconv(handle, nullptr, nullptr, nullptr, nullptr);
  // iconv's interface takes the input as non-const; it never writes to it.
  char* in = const_cast<char*>(bytes);
  std::size_t inLeft = size;
  char buffer[1024];
  while (inLeft > 0) {
    char* next = buffer;
    std::size_t room = sizeof buffer;
    std::size_t result = iconv(handle, &in, &inLeft, &next, &room);
    out.append(buffer, static_cast<std::size_t>(next - buffer));
    if (result != static_cast<std::size_t>(-1)) {
      // A positive count tells of characters approximated: not exact.
      if (result > 0) {
        failedAt = static_cast<std::size_t>(in - bytes);
        return false;
      }
      continue;
    }
    if (errno == E2BIG) continue;
    // EILSEQ: no such character in the target, or invalid input; EINVAL: a
    // sequence cut short at the end.
    failedAt = static_cast<std::size_t>(in - bytes);
    return false;
  }
  char* next = buffer;
  std::size_t room = sizeof buffer;
  if (iconv(handle, nullptr, nullptr, &next, &room) == static_cast<std::size_t>(-1)) {
    failedAt = size;
    return false;
  }
  out.append(buffer, static_cast<std::size_t>(next - buffer));
  return true;
}

std::int32_t decodeUtf8(const char* bytes, std::size_t size, std::size_t& length) {
  length = 1;
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  unsigned char lead = byte(0);
  if (lead < 0x80) return lead;
  std::size_t count;
  std::int32_t codePoint;
  std::int32_t least;
  if (lead >= 0xC2 && lead <= 0xDF) {
    count = 2;
    codePoint = lead & 0x1F;
    least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    count = 3;
    codePoint = lead & 0x0F;
    least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    count = 4;
    codePoint = lead & 0x07;
    least = 0x10000;
  } else {
    return -1;
  }
  if (size < count) return -1;
  for (std::size_t i = 1; i < count; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return -1;
    codePoint = (codePoint << 6) | (byte(i) & 0x3F);
  }
  if (codePoint < least || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return -1;
  length = count;
  return codePoint;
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
  out.clear();
  std::string target = charset;
  target += "//TRANSLIT";
  iconv_t handle = iconv_open(target.c_str(), "UTF-8");
  if (handle == kClosed) return false;
  char* in = const_cast<char*>(character.data());
  std::size_t inLeft = character.size();
  char buffer[64];
  char* next = buffer;
  std::size_t room = sizeof buffer;
  std::size_t result = iconv(handle, &in, &inLeft, &next, &room);
  if (result != static_cast<std::size_t>(-1)) iconv(handle, nullptr, nullptr, &next, &room);
  iconv_close(handle);
  if (result == static_cast<std::size_t>(-1) || inLeft != 0) return false;
  // The close characters are those of the C locale's table, whatever the
  // user's locale: the same run gives the same bytes everywhere.
  out.assign(buffer, static_cast<std::size_t>(next - buffer));
  // iconv writes '?' where it knows no close character.
  if (out.empty() || out == "?") {
    out.clear();
    return false;
  }
  return true;
}

bool nonAsciiIsUtf8(const char* bytes, std::size_t size) {
  bool found = false;
  std::size_t position = 0;
  while (position < size) {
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

bool singleByteCharset(const char* name) {
  iconv_t handle = iconv_open("UTF-8", name);
  if (handle == kClosed) return false;
  bool single = true;
  for (int value = 0x80; value <= 0xFF && single; ++value) {
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    char byte = static_cast<char>(value);
    char* in = &byte;
    std::size_t inLeft = 1;
    char buffer[16];
    char* out = buffer;
    std::size_t room = sizeof buffer;
    // A byte that begins a longer sequence is input cut short (EINVAL);
    // one without a character (EILSEQ) is still one byte.
    if (iconv(handle, &in, &inLeft, &out, &room) == static_cast<std::size_t>(-1) && errno == EINVAL) single = false;
  }
  iconv_close(handle);
  return single;
}

CharsetNameFault charsetNameFault(const char* name) {
  if (*name == '\0') return CharsetNameFault::empty;
  for (const char* p = name; *p != '\0'; ++p) {
    if (*p == '/') return CharsetNameFault::suffix;
  }
  return CharsetNameFault::none;
}

CodePointName codePointName(std::int32_t codePoint) {
  CodePointName name;
  std::snprintf(name.text, sizeof name.text, "U+%04X", static_cast<unsigned>(codePoint));
  return name;
}

bool sameCharsetName(const char* left, const char* right) {
  while (true) {
    while (*left == '-' || *left == '_') ++left;
    while (*right == '-' || *right == '_') ++right;
    if (*left == '\0' || *right == '\0') return *left == *right;
    if (canonicalCharsetChar(*left) != canonicalCharsetChar(*right)) return false;
    ++left;
    ++right;
  }
}

std::string quotedText(std::string_view text, std::size_t limit) {
  std::string quoted;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t length = 0;
    std::int32_t codePoint = decodeUtf8(text.data() + at, text.size() - at, length);
    bool control = codePoint < 0x20 || codePoint == 0x7F || (codePoint >= 0x80 && codePoint <= 0x9F);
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
