// kvat's --charset and --source-charset: the program's code page, and the
// encoding its source is written in. A source in UTF-8 has each text line
// turned into the code page through the host's conversion layer
// (platform/text_conversion.h) before the pass measures and lays it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/line_transcoder.h"
#include "platform/text_conversion.h"

// The code page a source is in unless the user names another.
inline constexpr char kDefaultCodePage[] = "CP437";

// What a pair of --charset and --source-charset asks for.
enum class SourceCharsetChoice : std::uint8_t {
  codePage,          // the source is in the code page: its bytes are taken as they stand
  utf8,              // the source is UTF-8: its text lines are converted
  unknownCodePage,   // --charset names no charset the host knows
  notSingleByte,     // --charset names a charset of more than one byte a character
  notAscii,          // --charset names a code page whose bytes 0x20 to 0x7E are not ASCII
  unknownSource,     // --source-charset is neither UTF-8 nor the code page
};

// The text lines of a UTF-8 source, turned into a code page.
class SourceCharset final : public LineTranscoder {
 public:
  // Opens the pair: `codePage` (null: kDefaultCodePage) and `source` (null:
  // the code page). Only a choice of `utf8` leaves it ready to transcode.
  SourceCharsetChoice open(const char* codePage, const char* source);

  const char* codePageName() const override { return name_.c_str(); }
  // `bytes` of the code page in UTF-8, appended to `out`: what a source in
  // UTF-8 holds for them. False with the offset of the first byte that
  // stands for no character in `failedAt`.
  bool toUtf8(std::string_view bytes, std::string& out, std::size_t& failedAt) const;
  bool transcode(std::string_view line, bool cut, std::string_view& out, std::size_t& taken,
                 TranscodeFailure& failure) override;

 private:
  CodePage codePage_;
  std::string name_;
  std::string converted_;
};

// The words of a choice that is a fault, for the message that refuses the
// command line: "no code page of that name is known here", ...; null for
// the two that are not.
const char* sourceCharsetFault(SourceCharsetChoice choice);

// Opens `charset` with the values of --charset and --source-charset (null:
// not given) as a program's command line gives them; `transcoder` is then
// `charset` for a source in UTF-8, null otherwise. Without either option
// nothing is opened. False after the FATAL Error that names the option, its
// value and what is wrong with it, and `usage` (console text).
bool takeSourceCharset(const char* codePage, const char* source, SourceCharset& charset,
                       LineTranscoder*& transcoder, const char* usage);
