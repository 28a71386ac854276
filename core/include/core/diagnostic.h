// What the reader, the pass and the reference table find, as values: each
// diagnostic says what it is, where it is and the numbers that explain it.
// The core hands every one to a DiagnosticSink and prints nothing; each
// program renders them in its own form.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/reference_table.h"

// How bad it is.
enum class Severity : std::uint8_t {
  fatal,  // the run cannot go on: the pass or the program ends
  error,  // the source is wrong here; the pass goes on, but nothing is written
  warning,  // the source may not say what its writer meant; it changes no status and no file
};

// What was found. The pass's own codes come first.
enum class DiagnosticCode : std::uint8_t {
  // Errors of the pass. An error on a body line abandons its text unless the
  // line carries the text's "[End]"; the lines of an abandoned text up to its
  // closing line or the next header are checked, and never laid.
  syntaxError,        // outside a text, a line that begins with "[" and is no header
  imageFull,          // a byte that no longer fits the image
  illegalTextNumber,  // a header number not above the one before; headerLine: that one's header's
  lineTooLong,        // found: the line's characters; allowed: maxLineLength, or 200 when less
  textTooLong,        // found: characters and line feeds of the whole text; allowed: maxChars + maxLines;
                      // told when the text ends, at the line where the budget was first passed
  tooManyLines,       // found: lines the whole text begins; allowed: maxLines; told as textTooLong
  nulInLine,          // a NUL byte in the line
  notInCodePage,      // a character of a text line (a source in UTF-8) that the code page has not; found: its
                      // code point; words: the code page
  invalidUtf8,        // a sequence of a text line (a source in UTF-8) that is not UTF-8
  noEndMark,          // a text still open or abandoned at the end of the source; line: its header's
  // Warnings of the pass.
  headerInText,  // a header line inside an open or abandoned text: a forgotten "[End]"?
  // Fatal findings of the pass.
  numberOutOfRange,  // a header's number below 0 or above 1999
  headerDiffers,     // a header that its record contradicts; expected: the record
  // Fatal findings about files: `file` names the file.
  fileUnopenable,    // the file cannot be opened
  fileUnreadable,    // a read of the file failed, or it ended short
  tooManyRecords,    // a reference file that promises `found` records, more than 2000
  logUnwritable,     // the error log could not be written whole
  // Fatal findings of the reference table.
  missingText,  // a required text the source lacks; expected: its record
  // Fatal findings of unkvat about a compiled file.
  compiledFileFault,  // what no source gives back: `words` says it; offset: where; textNumber: the text (-1:
                      // none); record: the reference record that explains it (-1: none), expected: its values
};

// One finding. Its views stay valid for the call of the sink only.
struct Diagnostic {
  Diagnostic(DiagnosticCode what, Severity how) : code(what), severity(how) {}

  DiagnosticCode code;
  Severity severity;
  const char* file = "";     // the file it concerns, as the run names it
  std::int64_t line = 0;     // from 1; 0: the file as a whole
  int column = 0;            // from 1, in characters as the limits count them; 0: the line as a whole
  int byteColumn = 0;        // from 1, in bytes of the line as written, where they differ; 0: as `column`
  std::int16_t textNumber = 0;  // the text it arises in (illegalTextNumber, numberOutOfRange: the header's)
  int textLine = 0;             // the line of that text, from 1; 0 outside a text
  std::string_view quoted;      // the source line as read (without a CR dropped)
  long found = 0;               // see DiagnosticCode
  long allowed = 0;
  TextHeader expected = {};     // headerDiffers, missingText: what the record requires
  // The header of the text it arises in, and the header's line (0: none);
  // headerDiffers, numberOutOfRange: the header as written.
  TextHeader header = {};
  std::int64_t headerLine = 0;
  int systemError = 0;  // fileUnopenable: the errno of the failed open; 0: unknown
  const char* words = "";   // compiledFileFault: the finding in words
  std::int64_t offset = -1;  // compiledFileFault: the byte of the file it is at; -1: the file as a whole
  int record = -1;           // compiledFileFault: see there
};

// Takes the diagnostics of a run, in the order they are found.
class DiagnosticSink {
 public:
  virtual void report(const Diagnostic& diagnostic) = 0;

 protected:
  ~DiagnosticSink() = default;
};

// Tells `sink` of a fatal finding about the file `name`: `found` where the
// code names a number, `systemError` (an errno) where a call of the host
// failed.
inline void reportFileFault(DiagnosticSink& sink, DiagnosticCode code, const char* name, long found = 0,
                            int systemError = 0) {
  Diagnostic diagnostic{code, Severity::fatal};
  diagnostic.file = name;
  diagnostic.found = found;
  diagnostic.systemError = systemError;
  sink.report(diagnostic);
}
