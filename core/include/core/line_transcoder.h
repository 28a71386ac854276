// A source in another encoding than the program's code page: each text line
// is turned into the code page before the pass measures and lays it. The
// pass sees only this interface; the conversion itself lives with the
// charsets (charset/source_charset.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Why a text line could not be turned into the code page.
enum class TranscodeFault : std::uint8_t {
  invalidUtf8,    // a sequence that is not UTF-8
  notInCodePage,  // a character the code page has not
};

// Where a text line's fault is.
struct TranscodeFailure {
  TranscodeFault fault = TranscodeFault::invalidUtf8;
  std::size_t offset = 0;       // the byte of the line where the fault begins
  std::size_t charsBefore = 0;  // the characters before it, as the code page holds them
  std::int32_t codePoint = -1;  // notInCodePage: the character
};

class LineTranscoder {
 public:
  // The code page's name, as the messages give it.
  virtual const char* codePageName() const = 0;
  // `line` (a text line without its line end) in the code page, in `out`,
  // valid until the next call. With `cut`, the line is the start of a
  // longer one and may end inside a character: that character is left out,
  // and `taken` says how many bytes were converted. False at the first
  // fault, which `failure` tells.
  virtual bool transcode(std::string_view line, bool cut, std::string_view& out, std::size_t& taken,
                         TranscodeFailure& failure) = 0;

 protected:
  ~LineTranscoder() = default;
};
