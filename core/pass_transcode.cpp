// A text line of a source in another encoding turned into the code page.
#include <cstring>

#include "pass_state.h"

bool transcodeLine(PassState& pass, std::string_view& line) {
  std::string_view written = line;
  // A line longer than the reader keeps is cut after the bytes it kept.
  bool cut = written.size() > kKeptLineLength;
  std::string_view kept = cut ? written.substr(0, kKeptLineLength) : written;
  std::string_view converted;
  std::size_t taken = 0;
  TranscodeFailure failure;
  pass.written = written;
  if (!pass.transcoder->transcode(kept, cut, converted, taken, failure)) {
    bool missing = failure.fault == TranscodeFault::notInCodePage;
    Diagnostic diagnostic = findingAt(pass, missing ? DiagnosticCode::notInCodePage : DiagnosticCode::invalidUtf8,
                                      written, columnOf(failure.charsBefore + 1));
    diagnostic.byteColumn = static_cast<int>(failure.offset) + 1;
    diagnostic.found = failure.codePoint;
    diagnostic.words = pass.transcoder->codePageName();
    report(pass, diagnostic);
    return false;
  }
  if (!cut) {
    line = converted;
    return true;
  }
  // What the reader kept of the rest is an end mark, or stands for
  // characters beyond any limit: those are counted from its bytes.
  bool closing = written.substr(kKeptLineLength) == std::string_view(kEndMark, kEndMarkLength);
  std::memcpy(pass.transcoded, converted.data(), converted.size());
  std::size_t length = converted.size();
  if (closing) {
    std::memcpy(pass.transcoded + length, kEndMark, kEndMarkLength);
    length += kEndMarkLength;
  }
  line = std::string_view(pass.transcoded, length);
  pass.uncountedChars = pass.reader->condensedLength - taken - (closing ? kEndMarkLength : 0);
  return true;
}
