#include "core/compilation_pass.h"

#include <cstring>
#include <utility>

#include "core/line_reader.h"
#include "core/reference_table.h"
#include "core/source_format.h"

namespace {

// Limits that hold any text the image can: the budget is larger than the
// image, and only the longest source line bounds a line.
constexpr TextHeader kWidestLimits = {0, 32767, 32767, 32767};

// The reader hands out whole every line whose content may be laid (200
// characters and an [End], trailing blanks aside); of a longer one, what it
// hands out is trimmed, quoted and refused as the line itself would be, and
// ends as the line does, so that its [End] is found as in a short one.
static_assert(kKeptLineLength >= kMaxSourceLine + kEndMarkLength);
static_assert(kCondensedTailLength >= kEndMarkLength);

// The observer of a pass that has none: the functions that handle lines are
// made twice, and kvat's own pass calls no observer, so it tests for none.
class NoObserver final : public PassObserver {};

// Where the pass stands in the source.
enum class Reading : std::uint8_t {
  outside,    // between texts
  open,       // in a text whose lines are laid
  abandoned,  // in a text an error ended: its lines are checked, not laid
  refused,    // after a header the numbering refused: its lines are skipped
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

std::uint16_t capacityOf(const PassState& pass) { return static_cast<std::uint16_t>(pass.image.size()); }

bool inAText(const PassState& pass) { return pass.reading == Reading::open || pass.reading == Reading::abandoned; }

// Hands one finding to the sink; an error marks the pass failed.
void report(PassState& pass, const Diagnostic& diagnostic) {
  if (diagnostic.severity != Severity::warning) {
    pass.errorSeen = true;
    ++pass.errorsTold;
  }
  pass.sink.report(diagnostic);
}

// The byte of a line as written (UTF-8) where its `column`-th character
// stands, from 1; past its end, the bytes run on as characters.
int byteColumnOf(std::string_view written, int column) {
  std::size_t at = 0;
  for (int counted = 1; counted < column; ++counted) {
    if (at >= written.size()) {
      at += static_cast<std::size_t>(column - counted);
      break;
    }
    ++at;
    while (at < written.size() && (static_cast<unsigned char>(written[at]) & 0xC0) == 0x80) ++at;
  }
  return static_cast<int>(at) + 1;
}

// A finding at the current line; `ofText` when it arises in the open text
// (a closing line's has already left it).
Diagnostic findingAt(const PassState& pass, DiagnosticCode code, const char* line, std::size_t length, int column,
                     bool ofText = false) {
  Diagnostic diagnostic{code, Severity::error};
  diagnostic.file = pass.sourceName;
  diagnostic.line = pass.lineNumber;
  diagnostic.column = column;
  diagnostic.quoted = line != nullptr ? std::string_view(line, length) : std::string_view();
  if (!pass.written.empty() && line != nullptr) {
    diagnostic.quoted = pass.written;
    diagnostic.byteColumn = byteColumnOf(pass.written, column);
  }
  if (inAText(pass) || ofText) {
    diagnostic.textNumber = pass.header.textNumber;
    diagnostic.textLine = pass.textLines;
    if (pass.reading != Reading::refused) diagnostic.header = pass.header;
    diagnostic.headerLine = pass.headerLine;
  }
  return diagnostic;
}

// Holds back the budget's or the lines' finding at the current line (column
// `column`, `textLine` of its text) until the text ends.
void holdLimitFinding(PassState& pass, DiagnosticCode code, const char* line, std::size_t length, int column,
                      int textLine) {
  HeldFinding& held = code == DiagnosticCode::textTooLong ? pass.heldBudget : pass.heldLines;
  // The line as written is quoted; it is gone by the time the finding is told.
  std::string_view shown = pass.written.empty() ? std::string_view(line, length) : pass.written;
  held.quotedLength = shown.size() < sizeof held.quoted ? shown.size() : sizeof held.quoted;
  if (held.quotedLength > 0) std::memcpy(held.quoted, shown.data(), held.quotedLength);
  Diagnostic diagnostic = findingAt(pass, code, held.quoted, held.quotedLength, column, true);
  diagnostic.quoted = std::string_view(held.quoted, held.quotedLength);
  diagnostic.textLine = textLine;
  diagnostic.allowed = code == DiagnosticCode::textTooLong ? pass.charBudget : pass.header.maxLines;
  held.diagnostic = diagnostic;
  pass.errorSeen = true;
  ++pass.errorsTold;
}

// Tells the findings held back for the text that ends, in the order of their
// lines, with what the whole text holds.
void tellHeldFindings(PassState& pass) {
  HeldFinding* first = &pass.heldBudget;
  HeldFinding* second = &pass.heldLines;
  if (first->diagnostic) first->diagnostic->found = pass.textChars;
  if (second->diagnostic) second->diagnostic->found = pass.textLines;
  if (first->diagnostic && second->diagnostic && second->diagnostic->line < first->diagnostic->line) {
    std::swap(first, second);
  }
  for (HeldFinding* held : {first, second}) {
    if (held->diagnostic) pass.sink.report(*held->diagnostic);
    held->diagnostic.reset();
  }
}

// The current text, open or abandoned, ends here.
void leaveText(PassState& pass) {
  tellHeldFindings(pass);
  pass.reading = Reading::outside;
}

void reportImageFull(PassState& pass, const char* line, std::size_t length, int column, bool ofText = false) {
  report(pass, findingAt(pass, DiagnosticCode::imageFull, line, length, column, ofText));
}

// Tells the observer that the open text has ended; its bytes end at `end`.
template <bool kWatched>
void finishText(PassState& pass, TextEnd how, std::uint16_t end) {
  if constexpr (kWatched) {
    pass.observer->text(TextSeen{pass.header, pass.headerLine, pass.textBegin, end, pass.textChars, pass.textLines,
                                 how});
  }
}

// Stores one byte at the end of the image; false when the image is full.
bool layByte(PassState& pass, std::uint8_t byte) {
  if (pass.totalBytes >= capacityOf(pass)) return false;
  pass.image[pass.totalBytes++] = byte;
  return true;
}

// Reads the decimal field at `position`: blanks and tabs, an optional sign,
// digits up to the first other character; no digits (or a position beyond
// the line) give 0.
std::int16_t numberField(const char* line, std::size_t length, std::size_t position) {
  const char* p = line + position;
  const char* end = line + length;
  if (position >= length) return 0;
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  int value = 0;
  // The fixed delimiters keep a field to four characters; the bound only
  // guards the arithmetic.
  while (p < end && *p >= '0' && *p <= '9' && value < 100000) value = value * 10 + (*p++ - '0');
  return static_cast<std::int16_t>(negative ? -value : value);
}

// The column of the first header field in which `header` differs from
// `wanted`: the number, the characters, the line length, the lines.
int differingField(const TextHeader& header, const ReferenceRecord& wanted) {
  if (header.textNumber != wanted.textNumber) return static_cast<int>(kNumberColumn) + 1;
  if (header.maxChars != wanted.maxChars) return static_cast<int>(kMaxCharsColumn) + 1;
  if (header.maxLineLength != wanted.maxLineLength) return static_cast<int>(kMaxLineLengthColumn) + 1;
  return static_cast<int>(kMaxLinesColumn) + 1;
}

// Takes the open text's header from the table, or, without one, any header
// whose number the table's range holds. False after the fatal finding.
bool takeHeader(PassState& pass, const char* line, std::size_t length) {
  HeaderVerdict verdict = pass.table != nullptr ? pass.table->take(pass.header)
                          : ReferenceTable::holds(pass.header.textNumber) ? HeaderVerdict::matches
                                                                          : HeaderVerdict::outOfRange;
  if (verdict == HeaderVerdict::matches) return true;
  Diagnostic diagnostic = findingAt(pass, DiagnosticCode::numberOutOfRange, line, length,
                                    static_cast<int>(kNumberColumn) + 1);
  diagnostic.severity = Severity::fatal;
  diagnostic.textNumber = pass.header.textNumber;
  diagnostic.header = pass.header;
  diagnostic.headerLine = pass.lineNumber;
  if (verdict == HeaderVerdict::differs) {
    ReferenceRecord wanted = pass.table->expected(pass.header.textNumber);
    diagnostic.code = DiagnosticCode::headerDiffers;
    diagnostic.column = differingField(pass.header, wanted);
    diagnostic.expected = {wanted.textNumber, wanted.maxChars, wanted.maxLineLength, wanted.maxLines};
  }
  report(pass, diagnostic);
  return false;
}

// Opens the text of `header`, whose bytes begin where the image stands.
void openText(PassState& pass, const TextHeader& header) {
  pass.header = header;
  pass.reading = Reading::open;
  pass.textLines = 1;
  pass.textChars = 0;
  pass.charBudget = charBudget(header);
  // No header allows a line longer than a text line can be.
  pass.lineLimit = header.maxLineLength < kMaxSourceLine ? header.maxLineLength : kMaxSourceLine;
  pass.headerLine = pass.lineNumber;
  pass.textBegin = pass.totalBytes;
  pass.budgetPassed = false;
  pass.linesPassed = false;
}

// True for a line of a header's shape, whatever follows its columns: it
// ends any text before it.
bool isHeaderLine(const char* line, std::size_t length) {
  return length > 0 && line[0] == '[' && hasHeaderColumns(line, length);
}

// The warning of a header line inside the current text.
void warnOfHeaderInText(PassState& pass, const char* line, std::size_t length) {
  Diagnostic diagnostic = findingAt(pass, DiagnosticCode::headerInText, line, length, 1, true);
  diagnostic.severity = Severity::warning;
  report(pass, diagnostic);
}

// Handles a header line outside a text. False when the pass must end (the
// header contradicts the reference table).
template <bool kWatched>
bool processHeader(PassState& pass, const char* line, std::size_t length) {
  // Only the header's columns are read; what follows them is a note.
  std::size_t written = length;
  if (length > kHeaderLength) length = kHeaderLength;
  std::int16_t number = numberField(line, length, kNumberColumn);
  if (pass.previousNumber != -1) {
    int gap = number - pass.previousNumber;
    if (gap < 1) {
      Diagnostic diagnostic = findingAt(pass, DiagnosticCode::illegalTextNumber, line, length, 1);
      diagnostic.textNumber = number;
      diagnostic.found = number;
      diagnostic.allowed = pass.previousNumber + 1;
      diagnostic.headerLine = pass.previousHeaderLine;
      report(pass, diagnostic);
      // The lines of a refused header are its text's, up to its end: the
      // lone "[End]" is its own line.
      if (isHeaderLine(line, written)) {
        pass.reading = Reading::refused;
        pass.header = {number, 0, 0, 0};
        pass.headerLine = pass.lineNumber;
        pass.textLines = 1;
      }
      return true;
    }
    for (int skipped = 1; skipped < gap; ++skipped) {
      if (!layByte(pass, 0)) {
        reportImageFull(pass, line, length, 1);
        break;
      }
    }
  }
  pass.previousNumber = number;
  pass.previousHeaderLine = pass.lineNumber;
  openText(pass, {number, numberField(line, length, kMaxCharsColumn), numberField(line, length, kMaxLineLengthColumn),
                  numberField(line, length, kMaxLinesColumn)});
  if (!takeHeader(pass, line, written)) return false;
  if constexpr (kWatched) pass.observer->header(HeaderSeen{pass.header, {pass.lineNumber, line, written}});
  return true;
}

// Handles a line outside a text. False when the pass must end.
template <bool kWatched>
bool processOutsideLine(PassState& pass, const char* line, std::size_t length) {
  if (length == 0 || line[0] != '[') {
    if constexpr (kWatched) pass.observer->comment(LineSeen{pass.lineNumber, line, length});
    return true;
  }
  bool isEndLine = length == kEndMarkLength && std::memcmp(line, kEndMark, kEndMarkLength) == 0;
  bool isHeader = hasHeaderColumns(line, length);
  if (!isHeader && !isEndLine) {
    report(pass, findingAt(pass, DiagnosticCode::syntaxError, line, length, 1));
    return true;
  }
  return processHeader<kWatched>(pass, line, length);
}

// The column of the `count`-th character of a line (from 1): a line longer
// than reader keeps is counted as it stands in the source.
int columnOf(std::size_t count) { return static_cast<int>(count); }

// A body line as the limits see it.
struct BodyContent {
  std::size_t trimmed;        // the line without trailing blanks
  std::size_t content;        // ... and without a closing "[End]"
  std::size_t characters;     // the content's characters as they stand in the source
  bool carriesEnd;            // the line ends with "[End]"
};

BodyContent measureBody(const PassState& pass, const char* line, std::size_t length) {
  BodyContent body{length, length, length, false};
  body.trimmed = withoutTrailingBlanks(line, length);
  body.content = body.trimmed;
  if (endsInEndMark(line, body.trimmed)) {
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

// Counts one character or line feed of the current text against its budget;
// false (held back, text ended) when the budget is broken. `column`: where
// that character stands.
bool countTextChar(PassState& pass, const char* line, std::size_t length, int column) {
  ++pass.textChars;
  if (pass.textChars <= pass.charBudget) return true;
  pass.budgetPassed = true;
  holdLimitFinding(pass, DiagnosticCode::textTooLong, line, length, column, pass.textLines);
  return false;
}

// An error at the current line ended the open text: on the line with its
// "[End]" the text ends there; otherwise it is abandoned. The whole line is
// counted against the limits, which it passes unsaid: its error is told.
template <bool kWatched>
void endOnError(PassState& pass, const BodyContent& body, int charsBefore, int linesBefore) {
  pass.textChars = charsBefore + static_cast<int>(body.characters);
  pass.textLines = linesBefore;
  if (!body.carriesEnd) {
    ++pass.textChars;
    ++pass.textLines;
  }
  if (pass.textChars > pass.charBudget) pass.budgetPassed = true;
  if (pass.textLines > pass.header.maxLines) pass.linesPassed = true;
  if (body.carriesEnd) {
    leaveText(pass);
  } else {
    pass.reading = Reading::abandoned;
  }
}

template <bool kWatched>
void processBodyLine(PassState& pass, const char* line, std::size_t length) {
  std::size_t read = length;
  BodyContent body = measureBody(pass, line, length);
  length = body.trimmed;
  std::size_t contentLength = body.content;
  std::size_t lineChars = body.characters;
  bool closing = body.carriesEnd;
  int charsBefore = pass.textChars;
  int linesBefore = pass.textLines;
  if constexpr (kWatched) {
    pass.observer->bodyLine(
        BodyLineSeen{pass.header.textNumber, pass.textLines, {pass.lineNumber, line, read}, lineChars});
  }
  if (static_cast<long>(contentLength) > pass.lineLimit) {
    Diagnostic diagnostic =
        findingAt(pass, DiagnosticCode::lineTooLong, line, length, pass.lineLimit + 1, true);
    diagnostic.found = static_cast<long>(lineChars);
    diagnostic.allowed = pass.lineLimit;
    report(pass, diagnostic);
    finishText<kWatched>(pass, TextEnd::abandoned, pass.totalBytes);
    endOnError<kWatched>(pass, body, charsBefore, linesBefore);
    return;
  }
  bool failed = false;
  // The characters that neither meet the end of the image nor break the
  // budget go in one copy; the one after them, if any, meets a limit.
  std::size_t clear = contentLength;
  std::size_t room = static_cast<std::size_t>(capacityOf(pass) - pass.totalBytes);
  int budgetLeft = pass.charBudget - pass.textChars;
  if (clear > room) clear = room;
  if (budgetLeft < 0) budgetLeft = 0;
  if (clear > static_cast<std::size_t>(budgetLeft)) clear = static_cast<std::size_t>(budgetLeft);
  if (clear > 0) std::memcpy(pass.image.data() + pass.totalBytes, line, clear);
  pass.totalBytes = static_cast<std::uint16_t>(pass.totalBytes + clear);
  pass.textChars += static_cast<int>(clear);
  if (clear < contentLength) {
    failed = true;
    if (layByte(pass, static_cast<std::uint8_t>(line[clear]))) {
      // Breaks the budget: the character stays laid.
      countTextChar(pass, line, read, columnOf(clear + 1));
    } else {
      reportImageFull(pass, line, read, columnOf(clear + 1), true);
    }
  }
  if (!failed && !closing) {
    // The line feed stands one past the line's last character.
    int lineFeedColumn = columnOf(lineChars + 1);
    if (!layByte(pass, '\n')) {
      reportImageFull(pass, line, read, lineFeedColumn);
      finishText<kWatched>(pass, TextEnd::abandoned, pass.totalBytes);
      endOnError<kWatched>(pass, body, charsBefore, linesBefore);
      return;
    }
    if (!countTextChar(pass, line, read, lineFeedColumn)) {
      finishText<kWatched>(pass, TextEnd::abandoned, pass.totalBytes);
      endOnError<kWatched>(pass, body, charsBefore, linesBefore);
      return;
    }
    ++pass.textLines;
    if (pass.textLines > pass.header.maxLines) {
      pass.linesPassed = true;
      holdLimitFinding(pass, DiagnosticCode::tooManyLines, line, read, lineFeedColumn, pass.textLines - 1);
      finishText<kWatched>(pass, TextEnd::abandoned, pass.totalBytes);
      endOnError<kWatched>(pass, body, charsBefore, linesBefore);
    }
    return;
  }
  std::uint16_t end = pass.totalBytes;
  // An abandoned text goes on to its closing line; the text that ends here
  // takes its NUL.
  if ((!failed || closing) && !layByte(pass, 0)) {
    reportImageFull(pass, line, read, columnOf(contentLength + 1), true);
  }
  finishText<kWatched>(pass, failed ? TextEnd::abandoned : TextEnd::closed, end);
  if (failed) {
    endOnError<kWatched>(pass, body, charsBefore, linesBefore);
  } else {
    leaveText(pass);
  }
}

// A line of an abandoned text (not a header): checked against its text's
// limits, never laid; its "[End]" closes the text.
template <bool kWatched>
void processAbandonedLine(PassState& pass, const char* line, std::size_t length) {
  if constexpr (kWatched) pass.observer->comment(LineSeen{pass.lineNumber, line, length});
  BodyContent body = measureBody(pass, line, length);
  if (pass.reading == Reading::abandoned) {
    bool told = false;
    if (static_cast<long>(body.content) > pass.lineLimit) {
      Diagnostic diagnostic =
          findingAt(pass, DiagnosticCode::lineTooLong, line, body.trimmed, pass.lineLimit + 1, true);
      diagnostic.found = static_cast<long>(body.characters);
      diagnostic.allowed = pass.lineLimit;
      report(pass, diagnostic);
      told = true;
    }
    int before = pass.textChars;
    int textLine = pass.textLines;
    pass.textChars += static_cast<int>(body.characters);
    if (!pass.budgetPassed && pass.textChars > pass.charBudget) {
      pass.budgetPassed = true;
      if (!told) {
        holdLimitFinding(pass, DiagnosticCode::textTooLong, line, length, pass.charBudget - before + 1, textLine);
      }
      told = true;
    }
    if (!body.carriesEnd) {
      int lineFeedColumn = columnOf(body.characters + 1);
      ++pass.textChars;
      ++pass.textLines;
      if (!pass.budgetPassed && pass.textChars > pass.charBudget) {
        pass.budgetPassed = true;
        if (!told) holdLimitFinding(pass, DiagnosticCode::textTooLong, line, length, lineFeedColumn, textLine);
        told = true;
      }
      if (!pass.linesPassed && pass.textLines > pass.header.maxLines) {
        pass.linesPassed = true;
        if (!told) holdLimitFinding(pass, DiagnosticCode::tooManyLines, line, length, lineFeedColumn, textLine);
      }
    }
  } else if (!body.carriesEnd) {
    ++pass.textLines;
  }
  if (body.carriesEnd) leaveText(pass);
}

// Turns a text line into the code page: `line` and `length` then hold it.
// False after its fault was told.
bool transcodeLine(PassState& pass, const char*& line, std::size_t& length) {
  std::string_view written(line, length);
  // A line longer than the reader keeps is cut after the bytes it kept.
  bool cut = length > kKeptLineLength;
  std::string_view kept = cut ? written.substr(0, kKeptLineLength) : written;
  std::string_view converted;
  std::size_t taken = 0;
  TranscodeFailure failure;
  pass.written = written;
  if (!pass.transcoder->transcode(kept, cut, converted, taken, failure)) {
    bool missing = failure.fault == TranscodeFault::notInCodePage;
    Diagnostic diagnostic = findingAt(pass, missing ? DiagnosticCode::notInCodePage : DiagnosticCode::invalidUtf8,
                                      line, length, columnOf(failure.charsBefore + 1));
    diagnostic.byteColumn = static_cast<int>(failure.offset) + 1;
    diagnostic.found = failure.codePoint;
    diagnostic.words = pass.transcoder->codePageName();
    report(pass, diagnostic);
    return false;
  }
  if (!cut) {
    line = converted.data();
    length = converted.size();
    return true;
  }
  // What the reader kept of the rest is an end mark, or stands for
  // characters beyond any limit: those are counted from its bytes.
  bool closing = written.substr(kKeptLineLength) == std::string_view(kEndMark, kEndMarkLength);
  std::memcpy(pass.transcoded, converted.data(), converted.size());
  length = converted.size();
  if (closing) {
    std::memcpy(pass.transcoded + length, kEndMark, kEndMarkLength);
    length += kEndMarkLength;
  }
  line = pass.transcoded;
  pass.uncountedChars = pass.reader->condensedLength - taken - (closing ? kEndMarkLength : 0);
  return true;
}

// Handles a line of an open or abandoned text as it stands in the code page.
template <bool kWatched>
void processTextLine(PassState& pass, const char* line, std::size_t length) {
  if (pass.reading == Reading::open) {
    processBodyLine<kWatched>(pass, line, length);
  } else {
    processAbandonedLine<kWatched>(pass, line, length);
  }
}

// Handles a line of an open or abandoned text of a source in another
// encoding: turned into the code page, or refused as a line with a NUL is.
template <bool kWatched>
void processWrittenLine(PassState& pass, const char* line, std::size_t length) {
  const char* converted = line;
  std::size_t convertedLength = length;
  if (transcodeLine(pass, converted, convertedLength)) {
    processTextLine<kWatched>(pass, converted, convertedLength);
  } else {
    BodyContent body = measureBody(pass, line, length);
    if (pass.reading == Reading::open) {
      finishText<kWatched>(pass, TextEnd::abandoned, pass.totalBytes);
      endOnError<kWatched>(pass, body, pass.textChars, pass.textLines);
    } else if (body.carriesEnd) {
      leaveText(pass);
    } else {
      ++pass.textLines;
    }
  }
  pass.written = {};
  pass.uncountedChars = 0;
}

// Handles one line. False when the pass must end at once.
template <bool kWatched>
bool processLine(PassState& pass, const char* line, std::size_t length, bool holdsNul) {
  // A NUL would cut the line short here and shift every later text of the
  // image; the line is refused instead.
  if (holdsNul) {
    const void* nul = std::memchr(line, '\0', length);
    std::size_t before = static_cast<std::size_t>(static_cast<const char*>(nul) - line);
    Diagnostic diagnostic = findingAt(pass, DiagnosticCode::nulInLine, line, length, columnOf(before + 1));
    if (pass.transcoder != nullptr && pass.reading != Reading::outside) {
      // A text line in UTF-8 counts its characters: the bytes that begin one.
      std::size_t characters = 0;
      for (std::size_t i = 0; i < before; ++i) characters += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
      diagnostic.column = columnOf(characters + 1);
      diagnostic.byteColumn = columnOf(before + 1);
    }
    report(pass, diagnostic);
    if (pass.reading == Reading::outside) return true;
    BodyContent body = measureBody(pass, line, length);
    if (pass.reading == Reading::open) {
      finishText<kWatched>(pass, TextEnd::abandoned, pass.totalBytes);
      endOnError<kWatched>(pass, body, pass.textChars, pass.textLines);
    } else if (body.carriesEnd) {
      leaveText(pass);
    } else {
      ++pass.textLines;
    }
    return true;
  }
  if (pass.reading == Reading::outside) return processOutsideLine<kWatched>(pass, line, length);
  if (!isHeaderLine(line, length)) {
    if (pass.transcoder != nullptr) {
      processWrittenLine<kWatched>(pass, line, length);
    } else {
      processTextLine<kWatched>(pass, line, length);
    }
    return true;
  }
  // A header line inside a text: its [End] may be missing. In an open text
  // the line is laid when it fits; otherwise it is the next text's header.
  // The findings of the text before it come first.
  if (pass.reading == Reading::open) {
    warnOfHeaderInText(pass, line, length);
    long errorsBefore = pass.errorsTold;
    if (pass.transcoder != nullptr) {
      processWrittenLine<kWatched>(pass, line, length);
    } else {
      processBodyLine<kWatched>(pass, line, length);
    }
    if (pass.errorsTold == errorsBefore || pass.singleText) return true;
    if (pass.reading != Reading::outside) leaveText(pass);
  } else {
    tellHeldFindings(pass);
    warnOfHeaderInText(pass, line, length);
    pass.reading = Reading::outside;
  }
  return processHeader<kWatched>(pass, line, length);
}

// The line loop. False when a header ended the pass at once.
template <bool kWatched>
bool readLines(PassState& pass, SourceReader& reader) {
  while (readSourceLine(reader)) {
    bool holdsNul = reader.lineMayHoldNul && std::memchr(reader.line, '\0', reader.lineLength) != nullptr;
    if (!processLine<kWatched>(pass, reader.line, reader.lineLength, holdsNul)) return false;
    ++pass.lineNumber;
    if (kWatched && pass.singleText && pass.reading != Reading::open) {
      // One text's pass ends with the text, at its [End] or its first error.
      leaveText(pass);
      break;
    }
  }
  return true;
}

// The end of the source: a text whose [End] never came would run into
// whatever follows the image.
template <bool kWatched>
void endOfSource(PassState& pass) {
  if (pass.reading == Reading::outside) return;
  bool open = pass.reading == Reading::open;
  tellHeldFindings(pass);
  Diagnostic diagnostic = findingAt(pass, DiagnosticCode::noEndMark, nullptr, 0, 1, true);
  diagnostic.line = pass.headerLine;
  report(pass, diagnostic);
  if (open) finishText<kWatched>(pass, TextEnd::open, pass.totalBytes);
  pass.reading = Reading::outside;
}

// Runs the pass over `reader` once it is set up; `kWatched` when it has an
// observer.
template <bool kWatched>
std::optional<std::uint16_t> runPass(PassState& pass, SourceReader& reader) {
  pass.reader = &reader;
  // A header that contradicts the table ends the pass at once.
  if (!readLines<kWatched>(pass, reader)) return std::nullopt;
  if (reader.readFailed) {
    // The texts after the failure are unknown: nothing may be written from
    // what was read.
    Diagnostic diagnostic{DiagnosticCode::fileUnreadable, Severity::fatal};
    diagnostic.file = pass.sourceName;
    report(pass, diagnostic);
    return std::nullopt;
  }
  endOfSource<kWatched>(pass);
  if (pass.errorSeen) return std::nullopt;
  return pass.totalBytes;
}

// Takes the findings of no one.
class DroppedFindings final : public DiagnosticSink {
 public:
  void report(const Diagnostic&) override {}
};

// Runs the pass over one text in memory.
std::optional<std::uint16_t> passOverText(const TextHeader& limits, std::string_view body, std::span<std::uint8_t> image,
                                          PassObserver& observer, DiagnosticSink& sink) {
  PassState pass{"", &observer, sink, nullptr, image};
  pass.singleText = true;
  pass.previousNumber = limits.textNumber;
  openText(pass, limits);
  SourceReader reader;
  openSourceReader(reader, body.data(), body.size());
  // The lines follow the text's header: no byte-order mark can lead them.
  reader.atStart = false;
  return runPass<true>(pass, reader);
}

// What measureText sees of the text it measures.
class Measurer final : public PassObserver {
 public:
  explicit Measurer(TextNeeds& needs) : needs_(needs) {}
  void bodyLine(const BodyLineSeen& line) override {
    if (static_cast<int>(line.contentLength) > needs_.longestLine) {
      needs_.longestLine = static_cast<int>(line.contentLength);
      needs_.longestAt = line.textLine;
    }
  }
  void text(const TextSeen& text) override {
    needs_.chars = text.chars;
    needs_.lines = text.lines;
    needs_.closed = text.how == TextEnd::closed;
  }

 private:
  TextNeeds& needs_;
};

// Hands the findings of compileText on with what the whole text needs.
class WholeTextFindings final : public DiagnosticSink {
 public:
  WholeTextFindings(DiagnosticSink& sink, const TextNeeds& needs) : sink_(sink), needs_(needs) {}
  void report(const Diagnostic& diagnostic) override {
    Diagnostic told = diagnostic;
    if (told.code == DiagnosticCode::textTooLong) told.found = needs_.chars;
    if (told.code == DiagnosticCode::tooManyLines) told.found = needs_.lines;
    sink_.report(told);
  }

 private:
  DiagnosticSink& sink_;
  const TextNeeds& needs_;
};

}  // namespace

std::optional<std::uint16_t> compileLines(SourceReader& reader, std::span<std::uint8_t> image,
                                          const PassSetup& setup) {
  PassState pass{setup.sourceName, setup.observer, *setup.sink, setup.table, image};
  pass.transcoder = setup.transcoder;
  if (setup.observer == nullptr) {
    NoObserver none;
    pass.observer = &none;
    return runPass<false>(pass, reader);
  }
  return runPass<true>(pass, reader);
}

std::optional<std::uint16_t> compileText(const TextHeader& limits, std::string_view body, std::span<std::uint8_t> image,
                                         PassObserver* observer, DiagnosticSink* sink) {
  NoObserver none;
  PassObserver& seeing = observer != nullptr ? *observer : none;
  if (sink == nullptr) {
    DroppedFindings dropped;
    return passOverText(limits, body, image, seeing, dropped);
  }
  // Where the budget or the lines break, the pass has stopped counting: what
  // the text needs comes from a pass that holds it whole.
  TextNeeds needs;
  measureText(body, image, needs);
  WholeTextFindings findings(*sink, needs);
  return passOverText(limits, body, image, seeing, findings);
}

bool measureText(std::string_view body, std::span<std::uint8_t> image, TextNeeds& needs, DiagnosticSink* sink) {
  needs = TextNeeds{};
  Measurer measurer(needs);
  DroppedFindings dropped;
  return passOverText(kWidestLimits, body, image, measurer,
                      sink != nullptr ? *sink : dropped)
      .has_value();
}

bool tightestHeader(const TextNeeds& needs, std::int16_t number, TextHeader& header) {
  int lineFeeds = needs.lines - 1;
  int characters = needs.chars - lineFeeds;
  int maxChars = characters < kHeaderLimitMax ? characters : kHeaderLimitMax;
  int maxLines = needs.lines;
  if (needs.chars - maxChars > maxLines) maxLines = needs.chars - maxChars;
  if (maxLines > kHeaderLimitMax || needs.longestLine > kHeaderLimitMax) return false;
  header = {number, static_cast<std::int16_t>(maxChars), static_cast<std::int16_t>(needs.longestLine),
            static_cast<std::int16_t>(maxLines)};
  return true;
}

std::optional<std::uint16_t> compileSourceBytes(std::string_view bytes, std::span<std::uint8_t> image,
                                                const PassSetup& setup) {
  SourceReader reader;
  openSourceReader(reader, bytes.data(), bytes.size());
  return compileLines(reader, image, setup);
}
