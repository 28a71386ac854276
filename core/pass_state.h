// The state of one compilation pass, shared by the modules of the pass: the
// line loop and the body of a text (compilation_pass.cpp), the findings and
// those held to a text's end (pass_findings.cpp), the header line's fields and
// checks (pass_header.cpp), the code-page conversion of a text line
// (pass_transcode.cpp) and the passes over one text (text_measure.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/compilation_pass.h"
#include "core/diagnostic.h"
#include "core/line_reader.h"
#include "core/line_transcoder.h"
#include "core/reference_table.h"
#include "core/source_format.h"

// Where the pass stands in the source.
enum class Reading : std::uint8_t {
  outside,    // between texts
  open,       // in a text whose lines are laid
  abandoned,  // in a text an error ended: its lines are checked, not laid
  refused,    // after a header the numbering refused: its lines are skipped
};

// The observer of a pass that has none: the functions that handle lines are
// made twice, and kvat's own pass calls no observer, so it tests for none.
class NoObserver final : public PassObserver {};

// What a finding belongs to.
enum class FindingScope : std::uint8_t {
  line,  // the current line: the open text's, if any
  text,  // the text the line closed or opened, also when the pass has left it
};

// A finding told when its text ends, with the first characters of its line
// (what a message quotes).
struct HeldFinding {
  std::optional<Diagnostic> diagnostic;
  char quoted[kMaxSourceLine];
  std::size_t quotedLength;
};

struct PassState {
  const char* sourceName;
  PassObserver* observer;
  DiagnosticSink& sink;
  ReferenceTable* table;
  std::span<std::uint8_t> image;
  const SourceReader* reader = nullptr;
  LineTranscoder* transcoder = nullptr;
  // The text line as written while the pass works on it in the code page
  // (the findings quote it and give its byte columns); empty otherwise.
  std::string_view written = {};
  // Of a long line in the code page: the characters beyond what the reader
  // kept, counted from the bytes as written.
  std::size_t uncountedChars = 0;
  // A long line's kept start in the code page, with its end mark.
  char transcoded[kKeptLineLength + kEndMarkLength] = {};
  bool singleText = false;  // compileText: the pass ends with its text
  std::uint16_t totalBytes = 0;
  std::int16_t previousNumber = -1;
  std::int64_t previousHeaderLine = 0;  // the line of that number's header; 0: none
  std::int64_t lineNumber = 1;
  bool errorSeen = false;
  long errorsTold = 0;  // errors of the pass so far, those held back included
  Reading reading = Reading::outside;
  TextHeader header = {};
  int lineLimit = 0;  // the longest line of the current text
  int charBudget = 0;
  int textChars = 0;
  int textLines = 0;
  std::int64_t headerLine = 0;
  std::uint16_t textBegin = 0;
  // The budget and the lines are each told once per text, when it ends, with
  // what the whole text holds.
  bool budgetPassed = false;
  bool linesPassed = false;
  HeldFinding heldBudget = {};
  HeldFinding heldLines = {};
};

inline std::uint16_t capacityOf(const PassState& pass) { return static_cast<std::uint16_t>(pass.image.size()); }

inline bool inAText(const PassState& pass) {
  return pass.reading == Reading::open || pass.reading == Reading::abandoned;
}

// Stores one byte at the end of the image; false when the image is full.
inline bool layByte(PassState& pass, std::uint8_t byte) {
  if (pass.totalBytes >= capacityOf(pass)) return false;
  pass.image[pass.totalBytes++] = byte;
  return true;
}

// The column of the `count`-th character of a line (from 1): a line longer
// than reader keeps is counted as it stands in the source.
inline int columnOf(std::size_t count) { return static_cast<int>(count); }

// A body line as the limits see it.
struct BodyContent {
  std::size_t trimmed;     // the line without trailing blanks
  std::size_t content;     // ... and without a closing "[End]"
  std::size_t characters;  // the content's characters as they stand in the source
  bool carriesEnd;         // the line ends with "[End]"
};

inline BodyContent measureBody(const PassState& pass, std::string_view line) {
  BodyContent body{line.size(), line.size(), line.size(), false};
  body.trimmed = withoutTrailingBlanks(line);
  body.content = body.trimmed;
  if (endsInEndMark(line.substr(0, body.trimmed))) {
    body.content = body.trimmed - kEndMarkLength;
    body.carriesEnd = true;
  }
  // A line longer than the reader keeps has the length it told of it.
  body.characters = body.content;
  if (pass.transcoder != nullptr) {
    body.characters += pass.uncountedChars;
  } else if (body.trimmed > kKeptLineLength) {
    body.characters += pass.reader->condensedLength - body.trimmed;
  }
  return body;
}

// --- The findings (pass_findings.cpp) ---

// Hands one finding to the sink; an error marks the pass failed.
void report(PassState& pass, const Diagnostic& diagnostic);

// A finding at the current line, quoting `line` (none: the finding quotes
// nothing), at character `column` from 1.
Diagnostic findingAt(const PassState& pass, DiagnosticCode code, std::optional<std::string_view> line, int column,
                     FindingScope scope = FindingScope::line);

// Holds back the budget's or the lines' finding at the current line (column
// `column`, `textLine` of its text) until the text ends.
void holdLimitFinding(PassState& pass, DiagnosticCode code, std::string_view line, int column, int textLine);

// Tells the findings held back for the text that ends, in the order of their
// lines, with what the whole text holds.
void tellHeldFindings(PassState& pass);

// The current text, open or abandoned, ends here.
inline void leaveText(PassState& pass) {
  if (pass.heldBudget.diagnostic || pass.heldLines.diagnostic) tellHeldFindings(pass);
  pass.reading = Reading::outside;
}

// Tells that the image is full at `column` of the current line.
void reportImageFull(PassState& pass, std::string_view line, int column, FindingScope scope = FindingScope::line);

// The warning of a header line inside the current text.
void warnOfHeaderInText(PassState& pass, std::string_view line);

// A line of an abandoned text (not a header): checked against its text's
// limits, never laid; its "[End]" closes the text.
void checkAbandonedLine(PassState& pass, std::string_view line);

// --- The header line (pass_header.cpp) ---

// Reads the decimal field at `position`: blanks and tabs, an optional sign,
// digits up to the first other character; no digits (or a position beyond
// the line) give 0.
std::int16_t numberField(std::string_view line, std::size_t position);

// Takes the open text's header from the table, or, without one, any header
// whose number the table's range holds. False after the fatal finding.
bool takeHeader(PassState& pass, std::string_view line);

// Opens the text of `header`, whose bytes begin where the image stands.
void openText(PassState& pass, const TextHeader& header);

// True for a line of a header's shape, whatever follows its columns: it
// ends any text before it.
inline bool isHeaderLine(std::string_view line) { return !line.empty() && line[0] == '[' && hasHeaderColumns(line); }

// --- The code page (pass_transcode.cpp) ---

// Turns a text line into the code page: `line` then holds it. False after
// its fault was told.
bool transcodeLine(PassState& pass, std::string_view& line);

// --- One text in memory (compilation_pass.cpp) ---

// Runs the pass over the text of `limits` whose lines are `body`.
std::optional<std::uint16_t> passOverText(const TextHeader& limits, std::string_view body, std::span<std::uint8_t> image,
                                          PassObserver& observer, DiagnosticSink& sink);
