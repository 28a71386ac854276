// Text converted between charsets, and Unicode's composed form (NFC): the
// one conversion layer of every program. On POSIX hosts it is iconv and GNU
// libunistring; on Windows the code-page API and NormalizeString. Charsets
// are named as iconv names them ("CP850", "UTF-8", "ISO-8859-1"); the
// Windows implementation reads the number of a code page from such a name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// One direction of conversion between two charsets.
class TextConverter {
 public:
  TextConverter() = default;
  ~TextConverter();
  TextConverter(const TextConverter&) = delete;
  TextConverter& operator=(const TextConverter&) = delete;

  // Prepares conversion from `from` to `to`; false when the host knows
  // either name not (or cannot convert between them).
  bool open(const char* from, const char* to);

  // Converts `input` into `out` (replacing what it held). Exact: no
  // character is approximated or dropped. False when a character of the
  // input has none in the target, or the input is no valid text of its
  // charset; `failedAt` then gets the offset in the input where that
  // character (or invalid sequence) begins, and `out` holds what came
  // before it.
  bool convert(std::string_view input, std::string& out, std::size_t& failedAt);

 private:
  void* handle_ = nullptr;  // the host's conversion; null: none open
};

// The character whose UTF-8 sequence begins at `bytes` (`size` bytes
// available, at least one): its code point, and in `length` the bytes it
// takes. -1 for a sequence that is not UTF-8 (overlong, a surrogate, beyond
// U+10FFFF, cut short), with `length` 1.
std::int32_t decodeUtf8Character(const char* bytes, std::size_t size, std::size_t& length);

// Appends the UTF-8 bytes of `codePoint` (at most U+10FFFF) to `out`.
void appendUtf8Character(std::int32_t codePoint, std::string& out);

// `text` (valid UTF-8) in Unicode's composed form (NFC) in `out`: "u"
// followed by U+0308 becomes "ü". False (with `out` untouched) only when
// memory runs out.
bool composeText(std::string_view text, std::string& out);

// `character` (one character in UTF-8) as the host's close characters
// write it in `charset`: true, with its bytes in `out`, when the host
// offers a close character or characters ("'" for U+2019 in CP437), false
// when it has none or `charset` is unknown.
bool transliterateCharacter(const char* charset, std::string_view character, std::string& out);

// True when the charset `name` (which the host knows) encodes every
// character in one byte: no byte of it begins a longer sequence.
bool singleByteCharset(const char* name);

// How a conversion into or out of a code page failed.
enum class ConversionFault : std::uint8_t {
  none,
  invalidUtf8,      // a sequence that is not UTF-8
  notInCodePage,    // a character (after composition) the code page has not
  noCharacter,      // a byte of the code page that stands for no character
  outOfMemory,
};

// Where and why a conversion failed.
struct ConversionFailure {
  ConversionFault fault = ConversionFault::none;
  std::size_t offset = 0;        // the byte of the input where the fault begins
  std::size_t outputBefore = 0;  // the bytes of output the input before it gives: in a code page,
                                 // its characters
  std::int32_t codePoint = -1;   // notInCodePage: the character; -1: none
};

// Why a code page did not open.
enum class CodePageOpening : std::uint8_t {
  opened,
  unknown,        // the host knows no charset of that name
  notSingleByte,  // a charset whose characters take more than one byte
  notAscii,       // one byte each, but the ASCII characters are not its bytes 0x20 to 0x7E
};

// A single-byte code page that keeps ASCII (CP437, CP850, CP852, CP866,
// CP1252, ...), with its characters read once from the host: converts text
// between UTF-8 and it, composing UTF-8 first.
class CodePage {
 public:
  // Opens the code page `name`; anything else than `opened` leaves it
  // closed.
  CodePageOpening open(const char* name);
  bool isOpen() const { return open_; }

  // `text` (UTF-8) composed (NFC) and in the code page, appended to `out`.
  // False at the first fault: an invalid UTF-8 sequence, or a character the
  // code page has not, whichever comes first; `failure` then tells it, and
  // `out` holds what came before it.
  bool fromUtf8(std::string_view text, std::string& out, ConversionFailure& failure) const;

  // `bytes` of the code page as UTF-8, appended to `out`. False at the
  // first byte that stands for no character.
  bool toUtf8(std::string_view bytes, std::string& out, ConversionFailure& failure) const;

 private:
  // A character of the code page other than ASCII.
  struct Entry {
    std::int32_t codePoint;
    std::uint8_t byte;
    bool composes;  // it may change under composition: the text that holds it is composed first
  };
  // The entry of `codePoint`; null when the code page has it not.
  const Entry* find(std::int32_t codePoint) const;
  // fromUtf8 when the text needs composing, or holds a fault.
  bool composeAndEncode(std::string_view text, std::string& out, ConversionFailure& failure) const;
  // Encodes composed text; false with the offset in `text` of the first
  // character the code page has not.
  bool encodeComposed(std::string_view text, std::string& out, std::size_t& failedAt, std::int32_t& codePoint) const;

  // Of a character below U+0800 (two bytes in UTF-8, as most of a code
  // page's are): its byte | kPresent, | kComposes where it may change under
  // composition; 0: none.
  static constexpr std::uint16_t kPresent = 0x100;
  static constexpr std::uint16_t kComposes = 0x200;

  bool open_ = false;
  std::array<std::uint16_t, 0x800> low_ = {};
  std::array<std::int32_t, 256> characters_ = {};  // byte -> code point; -1: none
  std::array<Entry, 128> entries_ = {};            // by code point
  std::size_t entryCount_ = 0;
};

// True when two charset names name the same charset: equal when ASCII
// letter case, '-' and '_' are ignored ("utf8" and "UTF-8").
bool sameCharsetName(const char* left, const char* right);

// True when `codePoint` is a combining mark (a nonzero combining class, or
// a mark of any kind): text that holds one may change under composition.
bool combiningCharacter(std::int32_t codePoint);
