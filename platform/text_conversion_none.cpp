// A host without a conversion library: no charset opens, and text is taken
// as it stands.
#include "platform/text_conversion.h"

TextConverter::~TextConverter() = default;

bool TextConverter::open(const char*, const char*) { return false; }

bool TextConverter::convert(std::string_view, std::string& out, std::size_t& failedAt) {
  out.clear();
  failedAt = 0;
  return false;
}

bool composeText(std::string_view text, std::string& out) {
  out.assign(text);
  return true;
}

bool transliterateCharacter(const char*, std::string_view, std::string& out) {
  out.clear();
  return false;
}

bool singleByteCharset(const char*) { return false; }

bool combiningCharacter(std::int32_t) { return false; }
