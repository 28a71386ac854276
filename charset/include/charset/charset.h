// Texts converted between a program's code page and UTF-8, through the
// host's conversion layer (platform/text_conversion.h): the PO tools' one
// way of turning bytes into characters and back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "charset/source_charset.h"
#include "platform/text_conversion.h"

// The code page a source is in unless the user names another: kvat's.
inline constexpr const char* kDefaultCharset = kDefaultCodePage;

// One direction of conversion between two charsets, as iconv names them.
class CharsetConverter {
 public:
  // Prepares conversion from `from` to `to`; false when the host knows
  // either name not (or cannot convert between them).
  bool open(const char* from, const char* to) { return converter_.open(from, to); }

  // Converts `size` bytes into `out` (replacing what it held). Exact: no
  // character is approximated or dropped. False when a character of the
  // input has none in the target, or the input is no valid text of its
  // charset; `failedAt` then gets the offset in the input where that
  // character (or invalid sequence) begins, and `out` holds what came
  // before it.
  bool convert(const char* bytes, std::size_t size, std::string& out, std::size_t& failedAt) {
    return converter_.convert(std::string_view(bytes, size), out, failedAt);
  }

 private:
  TextConverter converter_;
};

// The character whose UTF-8 sequence begins at `bytes` (`size` bytes
// available): its code point, and in `length` the bytes it takes. -1 for a
// sequence that is not UTF-8 (overlong, a surrogate, beyond U+10FFFF, cut
// short), with `length` 1.
std::int32_t decodeUtf8(const char* bytes, std::size_t size, std::size_t& length);

// True when all `size` bytes are valid UTF-8; otherwise false with the
// offset of the first invalid sequence in `failedAt`.
bool validUtf8(const char* bytes, std::size_t size, std::size_t& failedAt);

// `character` (one character in UTF-8) as the host's transliteration writes it
// in `charset`: true, with its bytes in `out`, when that offers a close
// character or characters ("'" for U+2019 in CP437), false when it has none
// or `charset` is unknown.
bool transliterate(const char* charset, std::string_view character, std::string& out);

// True when every non-ASCII byte of the `size` bytes belongs to a
// well-formed UTF-8 sequence of two bytes or more, and there is at least
// one: text that is UTF-8 whatever a header says.
bool nonAsciiIsUtf8(const char* bytes, std::size_t size);

// singleByteCharset (platform/text_conversion.h) tells a code page of one
// byte a character.

// What is wrong with a code page's name as a user gives it.
enum class CharsetNameFault : std::uint8_t {
  none,
  empty,
  suffix,  // iconv's "//TRANSLIT" or "//IGNORE", or any other '/'
};
CharsetNameFault charsetNameFault(const char* name);

// "U+00E9": a code point as the messages name it (at least four hex digits).
struct CodePointName {
  char text[12];
};
CodePointName codePointName(std::int32_t codePoint);

// sameCharsetName (platform/text_conversion.h) tells two names of one
// charset.

// `text`, outside text in UTF-8, as a message quotes it: each control
// character (C0, DEL and C1, U+0080 to U+009F) and each byte of a sequence
// that is not UTF-8 becomes '?', so that the message stays one line of
// characters. At most `limit` bytes, characters kept whole.
std::string quotedText(std::string_view text, std::size_t limit = std::string_view::npos);
