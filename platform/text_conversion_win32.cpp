#include "platform/text_conversion.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include <windows.h>

namespace {

// The two code pages of a converter.
struct CodePagePair {
  UINT from;
  UINT to;
};

char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// True when `name` begins with `prefix`, ignoring ASCII case; `rest` then
// points past it.
bool takePrefix(const char* name, const char* prefix, const char*& rest) {
  std::size_t length = std::strlen(prefix);
  for (std::size_t i = 0; i < length; ++i) {
    if (upperAscii(name[i]) != prefix[i]) return false;
  }
  rest = name + length;
  return true;
}

// The decimal number that is all of `text`; 0 when it is none.
UINT wholeNumber(const char* text) {
  if (*text == '\0') return 0;
  UINT value = 0;
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9' || value > 100000) return 0;
    value = value * 10 + static_cast<UINT>(*text - '0');
  }
  return value;
}

// The Windows code page a charset's name (as iconv names it) stands for; 0
// when it names none this host has.
UINT codePageNumber(const char* name) {
  const char* rest = nullptr;
  UINT number = 0;
  if (takePrefix(name, "UTF-8", rest) || takePrefix(name, "UTF8", rest)) {
    number = *rest == '\0' ? CP_UTF8 : 0;
  } else if (takePrefix(name, "ISO-8859-", rest) || takePrefix(name, "ISO8859-", rest) ||
             takePrefix(name, "ISO_8859-", rest)) {
    UINT part = wholeNumber(rest);
    number = part >= 1 && part <= 16 ? 28590 + part : 0;
  } else if (takePrefix(name, "LATIN1", rest)) {
    number = *rest == '\0' ? 28591 : 0;
  } else if (takePrefix(name, "US-ASCII", rest) || takePrefix(name, "ASCII", rest)) {
    number = *rest == '\0' ? 20127 : 0;
  } else if (takePrefix(name, "WINDOWS-", rest) || takePrefix(name, "CP", rest) || takePrefix(name, "IBM", rest)) {
    number = wholeNumber(rest);
  } else {
    number = wholeNumber(name);
  }
  if (number == 0 || IsValidCodePage(number) == 0) return 0;
  return number;
}

bool singleByte(UINT codePage) {
  CPINFO info;
  return codePage != CP_UTF8 && GetCPInfo(codePage, &info) != 0 && info.MaxCharSize == 1;
}

// The UTF-16 of `text`, a valid text of `codePage`; false when it is not.
bool toWide(UINT codePage, std::string_view text, std::vector<wchar_t>& wide) {
  wide.clear();
  if (text.empty()) return true;
  int size = static_cast<int>(text.size());
  int count = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (count <= 0) return false;
  wide.resize(static_cast<std::size_t>(count));
  return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), count) == count;
}

// `wide` in `codePage`, exactly (`bestFit`: or with the host's close
// characters); false when a character has no place there.
bool fromWide(UINT codePage, const std::vector<wchar_t>& wide, std::string& out, bool bestFit = false) {
  out.clear();
  if (wide.empty()) return true;
  int size = static_cast<int>(wide.size());
  DWORD flags = codePage == CP_UTF8 ? WC_ERR_INVALID_CHARS : bestFit ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  BOOL* defaultUsed = codePage == CP_UTF8 ? nullptr : &usedDefault;
  int count = WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, nullptr, defaultUsed);
  if (count <= 0 || usedDefault) return false;
  out.resize(static_cast<std::size_t>(count));
  if (WideCharToMultiByte(codePage, flags, wide.data(), size, out.data(), count, nullptr, defaultUsed) != count ||
      usedDefault) {
    out.clear();
    return false;
  }
  return true;
}

bool allAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

TextConverter::~TextConverter() { delete static_cast<CodePagePair*>(handle_); }

bool TextConverter::open(const char* from, const char* to) {
  delete static_cast<CodePagePair*>(handle_);
  handle_ = nullptr;
  UINT fromPage = codePageNumber(from);
  UINT toPage = codePageNumber(to);
  // Each character of the input is taken apart: the input is UTF-8 or one
  // byte a character.
  if (fromPage == 0 || toPage == 0 || (fromPage != CP_UTF8 && !singleByte(fromPage))) return false;
  handle_ = new CodePagePair{fromPage, toPage};
  return true;
}

bool TextConverter::convert(std::string_view input, std::string& out, std::size_t& failedAt) {
  out.clear();
  const auto* pair = static_cast<const CodePagePair*>(handle_);
  if (pair == nullptr) {
    failedAt = 0;
    return false;
  }
  // One character at a time, so that the one that fails is known.
  std::vector<wchar_t> wide;
  std::string piece;
  std::size_t at = 0;
  while (at < input.size()) {
    std::size_t length = 1;
    if (pair->from == CP_UTF8 && decodeUtf8Character(input.data() + at, input.size() - at, length) < 0) {
      failedAt = at;
      return false;
    }
    if (!toWide(pair->from, input.substr(at, length), wide) || !fromWide(pair->to, wide, piece)) {
      failedAt = at;
      return false;
    }
    out += piece;
    at += length;
  }
  return true;
}

bool composeText(std::string_view text, std::string& out) {
  if (allAscii(text)) {
    out.assign(text);
    return true;
  }
  std::vector<wchar_t> wide;
  if (!toWide(CP_UTF8, text, wide)) return false;
  int size = static_cast<int>(wide.size());
  // The host's estimate of the room the result needs, tried until it fits.
  int room = NormalizeString(NormalizationC, wide.data(), size, nullptr, 0);
  std::vector<wchar_t> composed;
  for (int attempt = 0; attempt < 8 && room > 0; ++attempt) {
    composed.resize(static_cast<std::size_t>(room));
    int count = NormalizeString(NormalizationC, wide.data(), size, composed.data(), room);
    if (count > 0) {
      composed.resize(static_cast<std::size_t>(count));
      std::string result;
      if (!fromWide(CP_UTF8, composed, result)) return false;
      out = std::move(result);
      return true;
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
    room = -count;
  }
  return false;
}

bool transliterateCharacter(const char* charset, std::string_view character, std::string& out) {
  out.clear();
  UINT codePage = codePageNumber(charset);
  std::vector<wchar_t> wide;
  if (codePage == 0 || !toWide(CP_UTF8, character, wide)) return false;
  return fromWide(codePage, wide, out, true) && !out.empty();
}

bool singleByteCharset(const char* name) {
  UINT codePage = codePageNumber(name);
  return codePage != 0 && singleByte(codePage);
}

bool combiningCharacter(std::int32_t codePoint) {
  std::string text;
  appendUtf8Character(codePoint, text);
  std::vector<wchar_t> wide;
  if (!toWide(CP_UTF8, text, wide)) return false;
  std::vector<WORD> types(wide.size());
  if (GetStringTypeW(CT_CTYPE3, wide.data(), static_cast<int>(wide.size()), types.data()) == 0) return false;
  if ((types[0] & (C3_NONSPACING | C3_VOWELMARK)) == 0) return false;
  // The host counts a letter with a mark as one too: a mark is a character
  // that does not come apart.
  int size = static_cast<int>(wide.size());
  std::vector<wchar_t> decomposed(16);
  int count = NormalizeString(NormalizationD, wide.data(), size, decomposed.data(), static_cast<int>(decomposed.size()));
  return count == size && std::equal(wide.begin(), wide.end(), decomposed.begin());
}
