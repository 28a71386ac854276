// The compilation pass: one reading of the source that checks every text and
// lays all texts into the TextImage. kvat runs it over a file against the
// run's reference table; the tools run the same pass over a file or over
// bytes in memory, and see what it sees through hooks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "compiler/reference_table.h"
#include "platform/files.h"

constexpr std::uint16_t kTextImageSize = 65000;

// The result of a pass that reported a failure: all bits set.
constexpr std::uint16_t kPassFailed = 0xFFFF;

// Holds one header of the source, which has passed the numbering rule,
// against what the caller keeps in `context`; false ends the pass (the check
// has said why, if anything is to be said).
using HeaderCheck = bool (*)(void* context, const TextHeader& header, const char* sourceName,
                             std::int64_t lineNumber);

// The non-fatal errors of the pass. Each abandons the text it arises in.
enum class PassErrorKind : std::uint8_t {
  syntaxError,        // outside a text, a line that begins with "[" and is no header
  imageFull,          // a byte that no longer fits the image
  illegalTextNumber,  // a header number not above the one before
  lineTooLong,        // measured: the line's characters; limit: maxLineLength, or 200 when less
  textTooLong,        // measured: characters and line feeds laid; limit: maxChars + maxLines
  tooManyLines,       // measured: lines begun; limit: maxLines
  nulInLine,          // a NUL byte in the line
  noEndMark,          // a text still open at the end of the source; lineNumber: its header's
};

// One non-fatal error as the pass found it. The line's bytes are valid for
// the call of the hook only.
struct PassError {
  PassErrorKind kind;
  std::int64_t lineNumber;  // the source line
  std::int16_t textNumber;  // the text it arises in (illegalTextNumber: the header's number); 0 outside a text
  int textLine;             // the line of that text, from 1; 0 outside a text
  long measured;            // see PassErrorKind; 0 where it names none
  long limit;
  const char* line;         // the source line as read (without a CR dropped; lineTooLong: its trailing blanks)
  std::size_t lineLength;
};

// A source line the pass saw, valid for the call of the hook only.
struct LineSeen {
  std::int64_t lineNumber;
  const char* line;
  std::size_t lineLength;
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

// What a tool sees of a pass as it goes; every hook may be null, and each is
// called with `context`.
struct PassHooks {
  void* context = nullptr;
  // Holds each header in place of matchHeader against the table of the pass.
  HeaderCheck checkHeader = nullptr;
  // Every line outside a text that is neither a header nor an error: the
  // comments and blank lines, also the lines of a text abandoned after an
  // error.
  void (*comment)(void* context, const LineSeen& line) = nullptr;
  void (*header)(void* context, const HeaderSeen& header) = nullptr;
  void (*bodyLine)(void* context, const BodyLineSeen& line) = nullptr;
  void (*text)(void* context, const TextSeen& text) = nullptr;
  // Takes every non-fatal error in place of the console and the log: with
  // it, the pass prints none of them and logs none.
  void (*error)(void* context, const PassError& error) = nullptr;
};

// What a pass holds its headers against, what it reads and which files it
// keeps besides the source. kvat's own pass is the default: the file of that
// name, NAME.REF loaded into `table`, every header held against it by
// matchHeader, NAME.CER written.
struct PassOptions {
  bool loadReference = true;
  bool writeErrorLog = true;
  // The table NAME.REF is loaded into (its records all zero before) and the
  // headers are taken from; may be null only with a checkHeader hook.
  ReferenceTable* table = nullptr;
  // The source's bytes when it is read from memory: the name then only names
  // it in messages (and its reference file).
  const char* sourceBytes = nullptr;
  std::size_t sourceSize = 0;
  const PassHooks* hooks = nullptr;
  // Where to note the identity of the source the pass opened (nullptr: not
  // noted), so that a file written after the pass never replaces it and the
  // source is never opened again.
  FileIdentity* sourceIdentity = nullptr;
};

// The options of a pass over `size` bytes held in memory, its headers taken
// from `table` (null only with a checkHeader hook), seen through `hooks`: no
// reference file is loaded and no log is written.
PassOptions inMemoryPass(const char* bytes, std::size_t size, ReferenceTable* table, const PassHooks* hooks);

// Compiles the source `sourceName` against its reference file into `image`
// (at least `capacity` bytes, capacity below 65535). Returns the number of
// bytes laid when the whole source was read without an error; then nothing
// was printed and the error log is gone. Otherwise returns kPassFailed after
// every failure was reported (non-fatal errors also in the error log, which
// stays on disk, or to the error hook). Without `writeErrorLog` no NAME.CER
// is created, changed or removed.
std::uint16_t compileSource(const char* sourceName, std::uint8_t* image, std::uint16_t capacity,
                            const PassOptions& options = {});

// Compiles one text in memory: `body` holds its lines as a source holds
// them after the header (every line ends in a LF, CR LF or the end of the
// bytes), held against `limits`. The pass stops at the end of that text: its
// "[End]", its first error, or the end of the bytes (the text then stays
// open). Errors go to the error hook of `hooks`, if any; those of the
// budget and of the lines carry in `measured` what the whole text needs (see
// measureText). Nothing is printed or logged; `hooks.checkHeader` is not
// called. Returns the bytes laid, the closing NUL included, or kPassFailed.
std::uint16_t compileText(const TextHeader& limits, const char* body, std::size_t size, std::uint8_t* image,
                          std::uint16_t capacity, const PassHooks& hooks = {});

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
// image): then the errors went to the error hook of `hooks`, if any. Nothing
// is printed.
bool measureText(const char* body, std::size_t size, std::uint8_t* image, TextNeeds& needs,
                 const PassHooks& hooks = {});

// The header of text `number` with the tightest limits that hold a text of
// `needs`: its longest line, its lines, and its characters; a text of more
// than 999 characters takes the rest of its budget from the lines. False
// when no header line can declare them.
bool tightestHeader(const TextNeeds& needs, std::int16_t number, TextHeader& header);
