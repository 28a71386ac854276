#include "core/compilation_pass.h"

#include <cstring>

#include "core/line_reader.h"
#include "core/source_format.h"
#include "pass_state.h"

namespace {

// The reader hands out whole every line whose content may be laid (200
// characters and an [End], trailing blanks aside); of a longer one, what it
// hands out is trimmed, quoted and refused as the line itself would be, and
// ends as the line does, so that its [End] is found as in a short one.
static_assert(kKeptLineLength >= kMaxSourceLine + kEndMarkLength);
static_assert(kCondensedTailLength >= kEndMarkLength);

// Tells the observer that the open text has ended; its bytes end at `end`.
template <bool kWatched>
void finishText(PassState& pass, TextEnd how, std::uint16_t end) {
  if constexpr (kWatched) {
    pass.observer->text(TextSeen{pass.header, pass.headerLine, pass.textBegin, end, pass.textChars, pass.textLines,
                                 how});
  }
}

// Handles a header line outside a text. False when the pass must end (the
// header contradicts the reference table).
template <bool kWatched>
bool processHeader(PassState& pass, std::string_view written) {
  // Only the header's columns are read; what follows them is a note.
  std::string_view line = written.substr(0, kHeaderLength);
  std::int16_t number = numberField(line, kNumberColumn);
  if (pass.previousNumber != -1) {
    int gap = number - pass.previousNumber;
    if (gap < 1) {
      Diagnostic diagnostic = findingAt(pass, DiagnosticCode::illegalTextNumber, line, 1);
      diagnostic.textNumber = number;
      diagnostic.found = number;
      diagnostic.allowed = pass.previousNumber + 1;
      diagnostic.headerLine = pass.previousHeaderLine;
      report(pass, diagnostic);
      // The lines of a refused header are its text's, up to its end: the
      // lone "[End]" is its own line.
      if (isHeaderLine(written)) {
        pass.reading = Reading::refused;
        pass.header = {number, 0, 0, 0};
        pass.headerLine = pass.lineNumber;
        pass.textLines = 1;
      }
      return true;
    }
    for (int skipped = 1; skipped < gap; ++skipped) {
      if (!layByte(pass, 0)) {
        reportImageFull(pass, line, 1);
        break;
      }
    }
  }
  pass.previousNumber = number;
  pass.previousHeaderLine = pass.lineNumber;
  openText(pass, {number, numberField(line, kMaxCharsColumn), numberField(line, kMaxLineLengthColumn),
                  numberField(line, kMaxLinesColumn)});
  if (!takeHeader(pass, written)) return false;
  if constexpr (kWatched) {
    pass.observer->header(HeaderSeen{pass.header, {pass.lineNumber, written}});
  }
  return true;
}

// Handles a line outside a text. False when the pass must end.
template <bool kWatched>
bool processOutsideLine(PassState& pass, std::string_view line) {
  if (line.empty() || line[0] != '[') {
    if constexpr (kWatched) pass.observer->comment(LineSeen{pass.lineNumber, line});
    return true;
  }
  bool isEndLine = line == std::string_view(kEndMark, kEndMarkLength);
  if (!hasHeaderColumns(line) && !isEndLine) {
    report(pass, findingAt(pass, DiagnosticCode::syntaxError, line, 1));
    return true;
  }
  return processHeader<kWatched>(pass, line);
}

// Counts one character or line feed of the current text against its budget;
// false (held back, text ended) when the budget is broken. `column`: where
// that character stands.
bool countTextChar(PassState& pass, std::string_view line, int column) {
  ++pass.textChars;
  if (pass.textChars <= pass.charBudget) return true;
  pass.budgetPassed = true;
  holdLimitFinding(pass, DiagnosticCode::textTooLong, line, column, pass.textLines);
  return false;
}

// An error at the current line ended the open text: on the line with its
// "[End]" the text ends there; otherwise it is abandoned. The whole line is
// counted against the limits, which it passes unsaid: its error is told.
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
void processBodyLine(PassState& pass, std::string_view read) {
  BodyContent body = measureBody(pass, read);
  const char* line = read.data();
  std::size_t contentLength = body.content;
  std::size_t lineChars = body.characters;
  bool closing = body.carriesEnd;
  int charsBefore = pass.textChars;
  int linesBefore = pass.textLines;
  if constexpr (kWatched) {
    pass.observer->bodyLine(
        BodyLineSeen{pass.header.textNumber, pass.textLines, {pass.lineNumber, read}, lineChars});
  }
  if (static_cast<long>(contentLength) > pass.lineLimit) {
    Diagnostic diagnostic =
        findingAt(pass, DiagnosticCode::lineTooLong, read.substr(0, body.trimmed), pass.lineLimit + 1, FindingScope::text);
    diagnostic.found = static_cast<long>(lineChars);
    diagnostic.allowed = pass.lineLimit;
    report(pass, diagnostic);
    finishText<kWatched>(pass, TextEnd::abandoned, pass.totalBytes);
    endOnError(pass, body, charsBefore, linesBefore);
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
      countTextChar(pass, read, columnOf(clear + 1));
    } else {
      reportImageFull(pass, read, columnOf(clear + 1), FindingScope::text);
    }
  }
  if (!failed && !closing) {
    // The line feed stands one past the line's last character.
    int lineFeedColumn = columnOf(lineChars + 1);
    if (!layByte(pass, '\n')) {
      reportImageFull(pass, read, lineFeedColumn);
      finishText<kWatched>(pass, TextEnd::abandoned, pass.totalBytes);
      endOnError(pass, body, charsBefore, linesBefore);
      return;
    }
    if (!countTextChar(pass, read, lineFeedColumn)) {
      finishText<kWatched>(pass, TextEnd::abandoned, pass.totalBytes);
      endOnError(pass, body, charsBefore, linesBefore);
      return;
    }
    ++pass.textLines;
    if (pass.textLines > pass.header.maxLines) {
      pass.linesPassed = true;
      holdLimitFinding(pass, DiagnosticCode::tooManyLines, read, lineFeedColumn, pass.textLines - 1);
      finishText<kWatched>(pass, TextEnd::abandoned, pass.totalBytes);
      endOnError(pass, body, charsBefore, linesBefore);
    }
    return;
  }
  std::uint16_t end = pass.totalBytes;
  // An abandoned text goes on to its closing line; the text that ends here
  // takes its NUL.
  if ((!failed || closing) && !layByte(pass, 0)) {
    reportImageFull(pass, read, columnOf(contentLength + 1), FindingScope::text);
  }
  finishText<kWatched>(pass, failed ? TextEnd::abandoned : TextEnd::closed, end);
  if (failed) {
    endOnError(pass, body, charsBefore, linesBefore);
  } else {
    leaveText(pass);
  }
}

// Handles a line of an open or abandoned text as it stands in the code page.
template <bool kWatched>
void processTextLine(PassState& pass, std::string_view line) {
  if (pass.reading == Reading::open) {
    processBodyLine<kWatched>(pass, line);
  } else {
    if constexpr (kWatched) pass.observer->comment(LineSeen{pass.lineNumber, line});
    checkAbandonedLine(pass, line);
  }
}

// A line of an open or abandoned text refused whole (its fault told): an
// open text is abandoned, and the line counts as the text's.
template <bool kWatched>
void refuseTextLine(PassState& pass, std::string_view line) {
  BodyContent body = measureBody(pass, line);
  if (pass.reading == Reading::open) {
    finishText<kWatched>(pass, TextEnd::abandoned, pass.totalBytes);
    endOnError(pass, body, pass.textChars, pass.textLines);
  } else if (body.carriesEnd) {
    leaveText(pass);
  } else {
    ++pass.textLines;
  }
}

// Handles a line of an open or abandoned text of a source in another
// encoding: turned into the code page, or refused as a line with a NUL is.
template <bool kWatched>
void processWrittenLine(PassState& pass, std::string_view line) {
  std::string_view converted = line;
  if (transcodeLine(pass, converted)) {
    processTextLine<kWatched>(pass, converted);
  } else {
    refuseTextLine<kWatched>(pass, line);
  }
  pass.written = {};
  pass.uncountedChars = 0;
}

// Handles one line. False when the pass must end at once.
template <bool kWatched>
bool processLine(PassState& pass, std::string_view line, bool holdsNul) {
  // A NUL would cut the line short here and shift every later text of the
  // image; the line is refused instead.
  if (holdsNul) {
    std::size_t before = line.find('\0');
    Diagnostic diagnostic = findingAt(pass, DiagnosticCode::nulInLine, line, columnOf(before + 1));
    if (pass.transcoder != nullptr && pass.reading != Reading::outside) {
      // A text line in UTF-8 counts its characters: the bytes that begin one.
      std::size_t characters = 0;
      for (std::size_t i = 0; i < before; ++i) characters += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
      diagnostic.column = columnOf(characters + 1);
      diagnostic.byteColumn = columnOf(before + 1);
    }
    report(pass, diagnostic);
    if (pass.reading != Reading::outside) refuseTextLine<kWatched>(pass, line);
    return true;
  }
  if (pass.reading == Reading::outside) return processOutsideLine<kWatched>(pass, line);
  if (!isHeaderLine(line)) {
    if (pass.transcoder != nullptr) {
      processWrittenLine<kWatched>(pass, line);
    } else {
      processTextLine<kWatched>(pass, line);
    }
    return true;
  }
  // A header line inside a text: its [End] may be missing. In an open text
  // the line is laid when it fits; otherwise it is the next text's header.
  // The findings of the text before it come first.
  if (pass.reading == Reading::open) {
    warnOfHeaderInText(pass, line);
    long errorsBefore = pass.errorsTold;
    if (pass.transcoder != nullptr) {
      processWrittenLine<kWatched>(pass, line);
    } else {
      processBodyLine<kWatched>(pass, line);
    }
    if (pass.errorsTold == errorsBefore || pass.singleText) return true;
    if (pass.reading != Reading::outside) leaveText(pass);
  } else {
    tellHeldFindings(pass);
    warnOfHeaderInText(pass, line);
    pass.reading = Reading::outside;
  }
  return processHeader<kWatched>(pass, line);
}

// The line loop. False when a header ended the pass at once.
template <bool kWatched>
bool readLines(PassState& pass, SourceReader& reader) {
  while (readSourceLine(reader)) {
    bool holdsNul = reader.lineMayHoldNul && std::memchr(reader.line, '\0', reader.lineLength) != nullptr;
    if (!processLine<kWatched>(pass, {reader.line, reader.lineLength}, holdsNul)) return false;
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
  Diagnostic diagnostic = findingAt(pass, DiagnosticCode::noEndMark, std::nullopt, 1, FindingScope::text);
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

}  // namespace

// Runs the pass over one text in memory.
std::optional<std::uint16_t> passOverText(const TextHeader& limits, std::string_view body, std::span<std::uint8_t> image,
                                          PassObserver& observer, DiagnosticSink& sink) {
  PassState pass{"", &observer, sink, nullptr, image};
  pass.singleText = true;
  pass.previousNumber = limits.textNumber;
  openText(pass, limits);
  SourceReader reader;
  openSourceReader(reader, body);
  // The lines follow the text's header: no byte-order mark can lead them.
  reader.atStart = false;
  return runPass<true>(pass, reader);
}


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

std::optional<std::uint16_t> compileSourceBytes(std::string_view bytes, std::span<std::uint8_t> image,
                                                const PassSetup& setup) {
  SourceReader reader;
  openSourceReader(reader, bytes);
  return compileLines(reader, image, setup);
}
