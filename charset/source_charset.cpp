/*
 * Opens the code page and decides from the two names whether lines need converting, then converts
 * them one at a time. `open` must come first, as the conversions work through the code page it
 * sets up. The result of `transcode` lives in a buffer that the next call overwrites.
 */
#include "charset/source_charset.h"

namespace {

// The bytes of `line` up to its last whole character: a line cut inside a
// character loses that character.
std::size_t wholeCharacters(std::string_view line) {
  // A UTF-8 sequence is at most four bytes: its lead is among the last four.
  for (std::size_t back = 1; back <= 4 && back <= line.size(); ++back) {
    // Walks back over continuation bytes to the last lead byte and compares the length it
    // announces with the bytes present. "ab" and a lone 0xC3 needs 2 but has 1, so 2 bytes are
    // kept; with 0xA9 after it, all 4 are.
    auto byte = static_cast<unsigned char>(line[line.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;
    std::size_t needs = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return needs > back ? line.size() - back : line.size();
  }
  // No lead byte was found, so the line is kept whole and the conversion judges it.
  return line.size();
}

}  // namespace

SourceCharsetChoice SourceCharset::open(const char* codePage, const char* source) {
  // Stored before anything can fail, since the error message asks for this name.
  name_ = codePage != nullptr ? codePage : kDefaultCodePage;
  switch (codePage_.open(name_.c_str())) {
    case CodePageOpening::opened: break;
    case CodePageOpening::unknown: return SourceCharsetChoice::unknownCodePage;
    case CodePageOpening::notSingleByte: return SourceCharsetChoice::notSingleByte;
    case CodePageOpening::notAscii: return SourceCharsetChoice::notAscii;
  }
  // The code page is settled first, so a bad --charset is reported even if the source name is bad
  // too.
  if (source == nullptr || sameCharsetName(source, name_.c_str())) return SourceCharsetChoice::codePage;
  if (sameCharsetName(source, "UTF-8")) return SourceCharsetChoice::utf8;
  return SourceCharsetChoice::unknownSource;
}

bool SourceCharset::transcode(std::string_view line, bool cut, std::string_view& out, std::size_t& taken,
                              TranscodeFailure& failure) {
  // Only a cut line may lose its tail. In a whole line an unfinished sequence goes to the
  // conversion as it is.
  taken = cut ? wholeCharacters(line) : line.size();
  converted_.clear();
  ConversionFailure fault;
  if (!codePage_.fromUtf8(line.substr(0, taken), converted_, fault)) {
    failure.fault = fault.fault == ConversionFault::notInCodePage ? TranscodeFault::notInCodePage
                                                                   : TranscodeFault::invalidUtf8;
    failure.offset = fault.offset;
    failure.charsBefore = fault.outputBefore;
    failure.codePoint = fault.codePoint;
    return false;
  }
  // A view, not a copy: it holds until `converted_` changes.
  out = converted_;
  return true;
}

bool SourceCharset::toUtf8(std::string_view bytes, std::string& out, std::size_t& failedAt) const {
  ConversionFailure failure;
  if (codePage_.toUtf8(bytes, out, failure)) return true;
  failedAt = failure.offset;
  return false;
}

const char* sourceCharsetFault(SourceCharsetChoice choice) {
  switch (choice) {
    case SourceCharsetChoice::codePage:
    case SourceCharsetChoice::utf8: return nullptr;
    case SourceCharsetChoice::unknownCodePage: return "no code page of that name is known here";
    case SourceCharsetChoice::notSingleByte: return "not a code page of one byte a character";
    case SourceCharsetChoice::notAscii: return "a code page whose bytes 0x20 to 0x7E are not ASCII";
    case SourceCharsetChoice::unknownSource: return "the source is UTF-8 or in the code page itself";
  }
  return nullptr;
}
