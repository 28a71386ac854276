#include "charset/unicode.h"

#include <cstdint>
#include <cstdlib>

#include <uninorm.h>

bool composeUtf8(std::string_view text, std::string& out) {
  // ASCII is composed already, and by far the most common text.
  bool ascii = true;
  for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) {
    out.assign(text);
    return true;
  }
  std::size_t length = 0;
  std::uint8_t* composed = u8_normalize(UNINORM_NFC, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                                        nullptr, &length);
  if (composed == nullptr) return false;
  out.assign(reinterpret_cast<const char*>(composed), length);
  std::free(composed);
  return true;
}
