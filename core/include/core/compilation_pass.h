// The compilation pass: one reading of the source that checks every text and
// lays all texts into the TextImage. It reads lines from a SourceReader,
// takes its headers from a reference table, tells what it finds to a
// DiagnosticSink and what it sees to a PassObserver; it opens no file and
// prints nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/diagnostic.h"
#include "core/line_reader.h"
#include "core/line_transcoder.h"
#include "core/reference_table.h"

constexpr std::uint16_t kTextImageSize = 65000;

// A source line the pass saw, valid for the call of the observer only.
struct LineSeen {
  std::int64_t lineNumber;
  std::string_view line;  // as the reader delivered it (see readSourceLine)
};

// A header line that opened a text: it passed the numbering rule and its
// check.
struct HeaderSeen {
  TextHeader header;
  LineSeen line;  // the header line as written
};

// A body line of an open text, with the content the pass holds against the
// limits (trailing blanks and a closing "[End]" left out).
struct BodyLineSeen {
  std::int16_t textNumber;
  int textLine;  // from 1
  LineSeen line;
  std::size_t contentLength;  // of a line longer than the reader keeps: its length less trailing blanks,
                              // and less an end mark the pass took it to close with
};

// How a text stopped being open.
enum class TextEnd : std::uint8_t {
  closed,     // by its "[End]"
  abandoned,  // by an error in one of its lines
  open,       // still open when the source ended
};

// A text the pass has finished: its bytes are image[begin, end), the closing
// NUL (if it fitted) at `end` after a closed or abandoned text.
struct TextSeen {
  TextHeader header;
  std::int64_t headerLine;
  std::uint16_t begin;
  std::uint16_t end;
  int chars;  // characters and line feeds counted against maxChars + maxLines
  int lines;  // lines begun (a line feed begins one)
  TextEnd how;
};

// What a tool sees of a pass as it goes. Each method does nothing unless
// overridden.
class PassObserver {
 public:
  // Every line outside a text that is neither a header nor an error: the
  // comments and blank lines, also the lines of a text abandoned after an
  // error.
  virtual void comment(const LineSeen&) {}
  // A header that opened a text.
  virtual void header(const HeaderSeen&) {}
  virtual void bodyLine(const BodyLineSeen&) {}
  virtual void text(const TextSeen&) {}

 protected:
  ~PassObserver() = default;
};

// What a pass holds its headers against, who sees it and who hears what it
// finds.
struct PassSetup {
  const char* sourceName = "";  // the name the diagnostics give the source
  // Each header is taken from it; null: any header whose number is in the
  // table's range is taken.
  ReferenceTable* table = nullptr;
  PassObserver* observer = nullptr;  // null: none, the fastest pass
  DiagnosticSink* sink = nullptr;    // takes every diagnostic; never null
  // Turns each text line into the code page before it is measured and
  // laid (headers, "[End]" lines and the lines outside texts are taken as
  // they stand); null: the source is in the code page.
  LineTranscoder* transcoder = nullptr;
};

// The one pass: reads `reader` to its end (or to a fatal finding), checks
// every text and lays them into `image` (its size below 65535). Returns the
// number of bytes laid when the whole source was read without a finding;
// otherwise nothing, after every finding went to the sink.
std::optional<std::uint16_t> compileLines(SourceReader& reader, std::span<std::uint8_t> image,
                                          const PassSetup& setup);

// Compiles `bytes` as the source `setup.sourceName` would be if it held them.
std::optional<std::uint16_t> compileSourceBytes(std::string_view bytes, std::span<std::uint8_t> image,
                                                const PassSetup& setup);

// Compiles one text in memory: `body` holds its lines as a source holds
// them after the header (every line ends in a LF, CR LF or the end of the
// bytes), held against `limits`. The pass stops at the end of that text: its
// "[End]", its first error, or the end of the bytes (the text then stays
// open). Its findings go to `sink`, if any; those of the budget and of the
// lines carry in `found` what the whole text needs (see measureText).
// Returns the bytes laid, the closing NUL included; nothing after a finding.
std::optional<std::uint16_t> compileText(const TextHeader& limits, std::string_view body, std::span<std::uint8_t> image,
                                         PassObserver* observer = nullptr, DiagnosticSink* sink = nullptr);

// What a text needs of the limits of its header, as the pass counts it.
struct TextNeeds {
  int chars = 0;        // characters and line feeds: at most maxChars + maxLines
  int lines = 0;        // lines: at most maxLines
  int longestLine = 0;  // characters of its longest line: at most maxLineLength
  int longestAt = 0;    // the first line of that length, from 1
  bool closed = false;  // its "[End]" came
};

// Measures the text in `body` (as for compileText) by compiling it under
// limits that hold any text, into `image` (kTextImageSize bytes). False
// when even those fail it (a line longer than any source line, a NUL, a full
// image): then the findings went to `sink`, if any.
bool measureText(std::string_view body, std::span<std::uint8_t> image, TextNeeds& needs,
                 DiagnosticSink* sink = nullptr);

// The header of text `number` with the tightest limits that hold a text of
// `needs`: its longest line, its lines, and its characters; a text of more
// than 999 characters takes the rest of its budget from the lines. False
// when no header line can declare them.
bool tightestHeader(const TextNeeds& needs, std::int16_t number, TextHeader& header);
