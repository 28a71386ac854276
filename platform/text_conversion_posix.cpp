#include "platform/text_conversion.h"

#include <cerrno>
#include <cstdlib>

#include <iconv.h>
#include <unictype.h>
#include <uninorm.h>

namespace {

const auto kClosed = reinterpret_cast<iconv_t>(-1);

// The handle of a converter as iconv knows it.
iconv_t asIconv(void* handle) { return handle == nullptr ? kClosed : static_cast<iconv_t>(handle); }

// A conversion iconv opened, closed when it goes out of scope.
struct IconvHandle {
  explicit IconvHandle(iconv_t opened) : handle(opened) {}
  ~IconvHandle() {
    if (handle != kClosed) iconv_close(handle);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  iconv_t handle;
};

bool allAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

TextConverter::~TextConverter() {
  if (handle_ != nullptr) iconv_close(asIconv(handle_));
}

bool TextConverter::open(const char* from, const char* to) {
  if (handle_ != nullptr) iconv_close(asIconv(handle_));
  handle_ = nullptr;
  iconv_t opened = iconv_open(to, from);
  if (opened == kClosed) return false;
  handle_ = opened;
  return true;
}

bool TextConverter::convert(std::string_view input, std::string& out, std::size_t& failedAt) {
  out.clear();
  iconv_t handle = asIconv(handle_);
  if (handle == kClosed) {
    failedAt = 0;
    return false;
  }
  iconv(handle, nullptr, nullptr, nullptr, nullptr);
  // iconv's interface takes the input as non-const; it never writes to it.
  char* in = const_cast<char*>(input.data());
  std::size_t inLeft = input.size();
  char buffer[1024];
  while (inLeft > 0) {
    char* next = buffer;
    std::size_t room = sizeof buffer;
    std::size_t result = iconv(handle, &in, &inLeft, &next, &room);
    out.append(buffer, static_cast<std::size_t>(next - buffer));
    if (result != static_cast<std::size_t>(-1)) {
      // A positive count tells of characters approximated: not exact.
      if (result > 0) {
        failedAt = static_cast<std::size_t>(in - input.data());
        return false;
      }
      continue;
    }
    if (errno == E2BIG) continue;
    // EILSEQ: no such character in the target, or invalid input; EINVAL: a
    // sequence cut short at the end.
    failedAt = static_cast<std::size_t>(in - input.data());
    return false;
  }
  char* next = buffer;
  std::size_t room = sizeof buffer;
  if (iconv(handle, nullptr, nullptr, &next, &room) == static_cast<std::size_t>(-1)) {
    failedAt = input.size();
    return false;
  }
  out.append(buffer, static_cast<std::size_t>(next - buffer));
  return true;
}

bool composeText(std::string_view text, std::string& out) {
  // ASCII is composed already, and by far the most common text.
  if (allAscii(text)) {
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

bool transliterateCharacter(const char* charset, std::string_view character, std::string& out) {
  out.clear();
  std::string target = charset;
  target += "//TRANSLIT";
  IconvHandle converter(iconv_open(target.c_str(), "UTF-8"));
  if (converter.handle == kClosed) return false;
  char* in = const_cast<char*>(character.data());
  std::size_t inLeft = character.size();
  char buffer[64];
  char* next = buffer;
  std::size_t room = sizeof buffer;
  std::size_t result = iconv(converter.handle, &in, &inLeft, &next, &room);
  if (result != static_cast<std::size_t>(-1)) iconv(converter.handle, nullptr, nullptr, &next, &room);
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

bool singleByteCharset(const char* name) {
  IconvHandle converter(iconv_open("UTF-8", name));
  if (converter.handle == kClosed) return false;
  for (int value = 0x80; value <= 0xFF; ++value) {
    iconv(converter.handle, nullptr, nullptr, nullptr, nullptr);
    char byte = static_cast<char>(value);
    char* in = &byte;
    std::size_t inLeft = 1;
    char buffer[16];
    char* out = buffer;
    std::size_t room = sizeof buffer;
    // A byte that begins a longer sequence is input cut short (EINVAL);
    // one without a character (EILSEQ) is still one byte.
    if (iconv(converter.handle, &in, &inLeft, &out, &room) == static_cast<std::size_t>(-1) && errno == EINVAL) {
      return false;
    }
  }
  return true;
}

bool combiningCharacter(std::int32_t codePoint) {
  auto character = static_cast<ucs4_t>(codePoint);
  return uc_combining_class(character) != UC_CCC_NR || uc_is_general_category(character, UC_CATEGORY_M);
}
