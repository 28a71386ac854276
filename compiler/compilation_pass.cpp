#include "compiler/compilation_pass.h"

#include <cstdio>
#include <cstring>

#include "compiler/error_log.h"
#include "compiler/line_reader.h"
#include "compiler/message.h"
#include "compiler/name_buffer.h"
#include "compiler/reference_file.h"
#include "compiler/reference_table.h"
#include "compiler/source_format.h"
#include "platform/files.h"

namespace {

constexpr ErrorMessage kSyntaxError = {"\n %s(%d): Error: Syntax error in line %s",
                                       "\r\n %s (%d) Error: Syntax error in line %s"};
constexpr ErrorMessage kTextfileTooLong = {"\n %s(%d): Error: Textfile too long (65000 byte)",
                                           "\r\n %s (%d) Error: Textfile too long (65000 byte)"};
constexpr ErrorMessage kIllegalTextNumber = {"\n %s(%d): Error: illegal textnumber %d",
                                             "\r\n %s (%d) Error: illegal textnumber %d"};
constexpr ErrorMessage kLineTooLong = {"\n %s(%d): Error: in text %04d, line too long: %s",
                                       "\r\n %s (%d) Error: in text %04d, line too long: %s"};
constexpr ErrorMessage kTextTooLong = {"\n %s(%d): Error: in text %04d, Text too long",
                                       "\r\n %s (%d) Error: in text %04d, Text too long"};
constexpr ErrorMessage kTooManyLines = {"\n %s(%d): Error: in text %04d, too many lines.",
                                        "\r\n %s (%d) Error: in text %04d, too many lines."};
constexpr ErrorMessage kNulInLine = {"\n %s(%d): Error: NUL byte in line",
                                     "\r\n %s (%d) Error: NUL byte in line"};
constexpr ErrorMessage kNoEndMark = {"\n %s(%d): Error: in text %04d, no [End] before the end of the source",
                                     "\r\n %s (%d) Error: in text %04d, no [End] before the end of the source"};

constexpr char kCantReadSource[] = "\n FATAL Error: can't read file %s";

// Limits that hold any text the image can: the budget is larger than the
// image, and only the longest source line bounds a line.
constexpr TextHeader kWidestLimits = {0, 32767, 32767, 32767};

const PassHooks kNoHooks = {};

// The reader hands out whole every line whose content may be laid (200
// characters and an [End], trailing blanks aside); of a longer one, what it
// hands out is trimmed, quoted and refused as the line itself would be, and
// ends as the line does, so that its [End] is found as in a short one.
static_assert(kKeptLineLength >= kMaxSourceLine + kEndMarkLength);
static_assert(kCondensedTailLength >= kEndMarkLength);

struct PassState {
  const char* sourceName;
  const PassHooks& hooks;
  // Where the errors go: the error hook, or (null) the console and the log.
  void (*errorHook)(void* context, const PassError& error);
  void* errorContext;
  ReferenceTable* table;
  std::uint8_t* image;
  std::uint16_t capacity;
  ErrorLog* log;
  const SourceReader* reader = nullptr;
  bool singleText = false;  // compileText: the pass ends with its text
  std::uint16_t totalBytes = 0;
  std::int16_t previousNumber = -1;
  std::int64_t lineNumber = 1;
  bool errorSeen = false;
  bool inText = false;
  TextHeader header = {};
  int lineLimit = 0;  // the longest line of the current text
  int charBudget = 0;
  int textChars = 0;
  int textLines = 0;
  std::int64_t headerLine = 0;
  std::uint16_t textBegin = 0;
};

// A line of the source as a NUL-terminated text, for a message: the line
// itself lies in the reader's block, which the pass only reads. A message
// quotes at most a line's first kMaxSourceLine characters.
struct QuotedLine {
  char text[kMaxSourceLine + 1];
};

QuotedLine quoteLine(const char* line, std::size_t length) {
  QuotedLine quoted;
  if (length > static_cast<std::size_t>(kMaxSourceLine)) length = kMaxSourceLine;
  std::memcpy(quoted.text, line, length);
  quoted.text[length] = '\0';
  return quoted;
}

// Reports one non-fatal error: to the error hook, or on the console and in
// the log, where the message takes the source name and the line number,
// then the text's number (`namesText`) and the error's line (`quotesLine`).
void report(PassState& pass, const ErrorMessage& message, PassError error, bool quotesLine = false,
            bool namesText = false) {
  pass.errorSeen = true;
  if (pass.errorHook != nullptr) {
    pass.errorHook(pass.errorContext, error);
    return;
  }
  MessageArg quoted("");
  QuotedLine copy;
  if (quotesLine) {
    copy = quoteLine(error.line, error.lineLength);
    quoted = MessageArg(copy.text);
  }
  MessageArg number(error.textNumber);
  if (namesText && quotesLine) {
    reportError(*pass.log, message, {pass.sourceName, error.lineNumber, number, quoted});
  } else if (namesText) {
    reportError(*pass.log, message, {pass.sourceName, error.lineNumber, number});
  } else if (quotesLine) {
    reportError(*pass.log, message, {pass.sourceName, error.lineNumber, quoted});
  } else {
    reportError(*pass.log, message, {pass.sourceName, error.lineNumber});
  }
}

// An error at the current line; `ofText` when it arises in the open text
// (a closing line's has already left it).
PassError errorAt(const PassState& pass, PassErrorKind kind, const char* line, std::size_t length,
                  bool ofText = false) {
  PassError error{kind, pass.lineNumber, 0, 0, 0, 0, line, length};
  if (pass.inText || ofText) {
    error.textNumber = pass.header.textNumber;
    error.textLine = pass.textLines;
  }
  return error;
}

void reportImageFull(PassState& pass, const char* line, std::size_t length, bool ofText = false) {
  report(pass, kTextfileTooLong, errorAt(pass, PassErrorKind::imageFull, line, length, ofText));
}

// Tells the text hook that the open text has ended; its bytes end at `end`.
void finishText(PassState& pass, TextEnd how, std::uint16_t end) {
  if (pass.hooks.text == nullptr) return;
  pass.hooks.text(pass.hooks.context, TextSeen{pass.header, pass.headerLine, pass.textBegin, end, pass.textChars,
                                               pass.textLines, how});
}

// Stores one byte at the end of the image; false when the image is full.
bool layByte(PassState& pass, std::uint8_t byte) {
  if (pass.totalBytes >= pass.capacity) return false;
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

bool checkHeader(PassState& pass) {
  if (pass.hooks.checkHeader != nullptr) {
    return pass.hooks.checkHeader(pass.hooks.context, pass.header, pass.sourceName, pass.lineNumber);
  }
  return matchHeader(*pass.table, pass.header, pass.sourceName, pass.lineNumber);
}

// Opens the text of `header`, whose bytes begin where the image stands.
void openText(PassState& pass, const TextHeader& header) {
  pass.header = header;
  pass.inText = true;
  pass.textLines = 1;
  pass.textChars = 0;
  pass.charBudget = charBudget(header);
  // No header allows a line longer than a text line can be.
  pass.lineLimit = header.maxLineLength < kMaxSourceLine ? header.maxLineLength : kMaxSourceLine;
  pass.headerLine = pass.lineNumber;
  pass.textBegin = pass.totalBytes;
}

// Handles a header line outside a text. False when the pass must end (the
// header contradicts the reference table). The functions that handle lines
// are made twice: kvat's pass calls no hook, so it tests for none.
template <bool kWatched>
bool processHeader(PassState& pass, const char* line, std::size_t length) {
  // Only the header's columns are read; what follows them is a note.
  std::size_t written = length;
  if (length > kHeaderLength) length = kHeaderLength;
  std::int16_t number = numberField(line, length, kNumberColumn);
  if (pass.previousNumber != -1) {
    int gap = number - pass.previousNumber;
    if (gap < 1) {
      PassError error = errorAt(pass, PassErrorKind::illegalTextNumber, line, length);
      error.textNumber = number;
      report(pass, kIllegalTextNumber, error, false, true);
      return true;
    }
    for (int skipped = 1; skipped < gap; ++skipped) {
      if (!layByte(pass, 0)) {
        reportImageFull(pass, line, length);
        break;
      }
    }
  }
  pass.previousNumber = number;
  openText(pass, {number, numberField(line, length, kMaxCharsColumn), numberField(line, length, kMaxLineLengthColumn),
                  numberField(line, length, kMaxLinesColumn)});
  if (!checkHeader(pass)) return false;
  if (kWatched && pass.hooks.header != nullptr) {
    pass.hooks.header(pass.hooks.context, HeaderSeen{pass.header, {pass.lineNumber, line, written}});
  }
  return true;
}

// Handles a line outside a text. False when the pass must end.
template <bool kWatched>
bool processOutsideLine(PassState& pass, const char* line, std::size_t length) {
  if (length == 0 || line[0] != '[') {
    if constexpr (kWatched) {
      if (pass.hooks.comment != nullptr) {
        pass.hooks.comment(pass.hooks.context, LineSeen{pass.lineNumber, line, length});
      }
    }
    return true;
  }
  bool isEndLine = length == kEndMarkLength && std::memcmp(line, kEndMark, kEndMarkLength) == 0;
  bool isHeader = hasHeaderColumns(line, length);
  if (!isHeader && !isEndLine) {
    report(pass, kSyntaxError, errorAt(pass, PassErrorKind::syntaxError, line, length), true);
    return true;
  }
  return processHeader<kWatched>(pass, line, length);
}

// Counts one character or line feed of the current text against its budget;
// false (reported, text abandoned) when the budget is broken.
bool countTextChar(PassState& pass, const char* line, std::size_t length) {
  ++pass.textChars;
  if (pass.textChars <= pass.charBudget) return true;
  PassError error = errorAt(pass, PassErrorKind::textTooLong, line, length, true);
  error.measured = pass.textChars;
  error.limit = pass.charBudget;
  report(pass, kTextTooLong, error, false, true);
  pass.inText = false;
  return false;
}

template <bool kWatched>
void processBodyLine(PassState& pass, const char* line, std::size_t length) {
  std::size_t read = length;
  while (length > 0 && line[length - 1] == ' ') --length;
  std::size_t contentLength = length;
  bool closing = false;
  if (length >= kEndMarkLength && std::memcmp(line + length - kEndMarkLength, kEndMark, kEndMarkLength) == 0) {
    contentLength = length - kEndMarkLength;
    closing = true;
  }
  // A line longer than the reader keeps has the length it told of it.
  std::size_t lineChars = contentLength;
  if (length > kKeptLineLength) lineChars += pass.reader->condensedLength - length;
  if (kWatched && pass.hooks.bodyLine != nullptr) {
    pass.hooks.bodyLine(pass.hooks.context, BodyLineSeen{pass.header.textNumber, pass.textLines,
                                                         {pass.lineNumber, line, read}, lineChars});
  }
  if (static_cast<long>(contentLength) > pass.lineLimit) {
    PassError error = errorAt(pass, PassErrorKind::lineTooLong, line, length, true);
    error.measured = static_cast<long>(lineChars);
    error.limit = pass.lineLimit;
    report(pass, kLineTooLong, error, true, true);
    pass.inText = false;
    finishText(pass, TextEnd::abandoned, pass.totalBytes);
    return;
  }
  if (closing) pass.inText = false;
  // The characters that neither meet the end of the image nor break the
  // budget go in one copy; the one after them, if any, meets a limit.
  std::size_t clear = contentLength;
  std::size_t room = static_cast<std::size_t>(pass.capacity - pass.totalBytes);
  int budgetLeft = pass.charBudget - pass.textChars;
  if (clear > room) clear = room;
  if (budgetLeft < 0) budgetLeft = 0;
  if (clear > static_cast<std::size_t>(budgetLeft)) clear = static_cast<std::size_t>(budgetLeft);
  std::memcpy(pass.image + pass.totalBytes, line, clear);
  pass.totalBytes = static_cast<std::uint16_t>(pass.totalBytes + clear);
  pass.textChars += static_cast<int>(clear);
  if (clear < contentLength) {
    closing = false;
    if (layByte(pass, static_cast<std::uint8_t>(line[clear]))) {
      countTextChar(pass, line, read);  // breaks the budget: the character stays laid
    } else {
      reportImageFull(pass, line, read, true);
      pass.inText = false;
    }
  }
  if (pass.inText) {
    if (!layByte(pass, '\n')) {
      reportImageFull(pass, line, read);
      pass.inText = false;
      finishText(pass, TextEnd::abandoned, pass.totalBytes);
      return;
    }
    if (!countTextChar(pass, line, read)) {
      finishText(pass, TextEnd::abandoned, pass.totalBytes);
      return;
    }
    ++pass.textLines;
    if (pass.textLines > pass.header.maxLines) {
      PassError error = errorAt(pass, PassErrorKind::tooManyLines, line, read, true);
      error.textLine = pass.textLines - 1;
      error.measured = pass.textLines;
      error.limit = pass.header.maxLines;
      report(pass, kTooManyLines, error, false, true);
      pass.inText = false;
      finishText(pass, TextEnd::abandoned, pass.totalBytes);
    }
    return;
  }
  std::uint16_t end = pass.totalBytes;
  if (!layByte(pass, 0)) reportImageFull(pass, line, read, true);
  finishText(pass, closing ? TextEnd::closed : TextEnd::abandoned, end);
}

// Puts the log of a failed pass in place; a log that could not be written
// whole is told, since the errors it should hold are then lost.
void keepErrorLog(ErrorLog& log, const char* logName) {
  if (log.open && !commitErrorLog(log)) printMessage("\n FATAL Error: can't write file %s", {logName});
}

// Handles one line. False when the pass must end at once.
template <bool kWatched>
bool processLine(PassState& pass, const char* line, std::size_t length, bool holdsNul) {
  // A NUL would cut the line short here and shift every later text of the
  // image; the line is refused instead.
  if (holdsNul) {
    report(pass, kNulInLine, errorAt(pass, PassErrorKind::nulInLine, line, length));
    if (pass.inText) {
      pass.inText = false;
      finishText(pass, TextEnd::abandoned, pass.totalBytes);
    }
    return true;
  }
  if (!pass.inText) return processOutsideLine<kWatched>(pass, line, length);
  processBodyLine<kWatched>(pass, line, length);
  return true;
}

// The line loop. False when a header ended the pass at once.
template <bool kWatched>
bool readLines(PassState& pass, SourceReader& reader) {
  while (readSourceLine(reader) == 1) {
    bool holdsNul = reader.lineMayHoldNul && std::memchr(reader.line, '\0', reader.lineLength) != nullptr;
    if (!processLine<kWatched>(pass, reader.line, reader.lineLength, holdsNul)) return false;
    ++pass.lineNumber;
    if (kWatched && pass.singleText && !pass.inText) break;
  }
  return true;
}

// The end of the source: a text whose [End] never came would run into
// whatever follows the image.
void endOfSource(PassState& pass) {
  if (!pass.inText) return;
  PassError error = errorAt(pass, PassErrorKind::noEndMark, nullptr, 0);
  error.lineNumber = pass.headerLine;
  report(pass, kNoEndMark, error, false, true);
  finishText(pass, TextEnd::open, pass.totalBytes);
}

struct MeasureContext {
  const PassHooks* hooks;
  TextNeeds* needs;
};

void measureBodyLine(void* context, const BodyLineSeen& line) {
  TextNeeds& needs = *static_cast<MeasureContext*>(context)->needs;
  if (static_cast<int>(line.contentLength) > needs.longestLine) {
    needs.longestLine = static_cast<int>(line.contentLength);
    needs.longestAt = line.textLine;
  }
}

void measureTextEnd(void* context, const TextSeen& text) {
  TextNeeds& needs = *static_cast<MeasureContext*>(context)->needs;
  needs.chars = text.chars;
  needs.lines = text.lines;
  needs.closed = text.how == TextEnd::closed;
}

void measureError(void* context, const PassError& error) {
  const PassHooks& hooks = *static_cast<MeasureContext*>(context)->hooks;
  if (hooks.error != nullptr) hooks.error(hooks.context, error);
}

// Hands the errors of compileText on with what the whole text needs.
struct CheckContext {
  const PassHooks* hooks;
  const TextNeeds* needs;
};

void checkError(void* context, const PassError& error) {
  const auto& check = *static_cast<CheckContext*>(context);
  PassError told = error;
  if (told.kind == PassErrorKind::textTooLong) told.measured = check.needs->chars;
  if (told.kind == PassErrorKind::tooManyLines) told.measured = check.needs->lines;
  check.hooks->error(check.hooks->context, told);
}

void dropError(void*, const PassError&) {}

// Runs the pass over one text in memory; its errors go to `errorHook` with
// `errorContext`, or nowhere.
std::uint16_t passOverText(const TextHeader& limits, const char* body, std::size_t size, std::uint8_t* image,
                           std::uint16_t capacity, const PassHooks& hooks,
                           void (*errorHook)(void*, const PassError&), void* errorContext) {
  if (errorHook == nullptr) errorHook = dropError;
  PassState pass{"", hooks, errorHook, errorContext, nullptr, image, capacity, nullptr};
  pass.singleText = true;
  pass.previousNumber = limits.textNumber;
  openText(pass, limits);
  SourceReader reader;
  openSourceReader(reader, body, size);
  // The lines follow the text's header: no byte-order mark can lead them.
  reader.atStart = false;
  pass.reader = &reader;
  readLines<true>(pass, reader);
  endOfSource(pass);
  return pass.errorSeen ? kPassFailed : pass.totalBytes;
}

}  // namespace

std::uint16_t compileSource(const char* sourceName, std::uint8_t* image, std::uint16_t capacity,
                            const PassOptions& options) {
  std::FILE* source = nullptr;
  if (options.sourceBytes == nullptr) {
    source = openFileForReading(sourceName);
    if (source == nullptr) {
      printMessage("\n FATAL Error: unable to open %s", {sourceName});
      return kPassFailed;
    }
  }
  auto closeSource = [&] {
    if (source != nullptr) std::fclose(source);
  };
  if (options.sourceIdentity != nullptr && source != nullptr) *options.sourceIdentity = identifyOpenFile(source);
  ReferenceTable* table = options.table;
  if (options.loadReference && !loadReferenceFile(*table, sourceName)) {
    closeSource();
    return kPassFailed;
  }
  NameBuffer logName;
  ErrorLog log;
  if (options.writeErrorLog) {
    if (!logName.reserve(std::strlen(sourceName))) {
      printMessage(kNotEnoughMemory, {});
      closeSource();
      return kPassFailed;
    }
    errorLogName(sourceName, logName.data());
    if (!createErrorLog(log, logName.data(), source)) {
      printMessage("\n FATAL Error: unable to open %s", {logName.data()});
      closeSource();
      return kPassFailed;
    }
  }
  const PassHooks& hooks = options.hooks != nullptr ? *options.hooks : kNoHooks;
  PassState pass{sourceName, hooks, hooks.error, hooks.context, table, image, capacity, &log};

  SourceReader reader;
  if (source != nullptr) {
    openSourceReader(reader, source);
  } else {
    openSourceReader(reader, options.sourceBytes, options.sourceSize);
  }
  pass.reader = &reader;
  bool watched = options.hooks != nullptr;
  if (!(watched ? readLines<true>(pass, reader) : readLines<false>(pass, reader))) {
    // A contradicting header ends the pass; the log keeps what it holds.
    closeSource();
    keepErrorLog(log, logName.data());
    return kPassFailed;
  }
  if (reader.readFailed) {
    // The texts after the failure are unknown: nothing may be written from
    // what was read. The log keeps what it holds.
    printMessage(kCantReadSource, {sourceName});
    closeSource();
    keepErrorLog(log, logName.data());
    return kPassFailed;
  }

  closeSource();
  endOfSource(pass);
  if (pass.errorSeen) {
    keepErrorLog(log, logName.data());
    return kPassFailed;
  }
  discardErrorLog(log);
  if (options.writeErrorLog) removeErrorLog(logName.data());
  return pass.totalBytes;
}

std::uint16_t compileText(const TextHeader& limits, const char* body, std::size_t size, std::uint8_t* image,
                          std::uint16_t capacity, const PassHooks& hooks) {
  if (hooks.error == nullptr) return passOverText(limits, body, size, image, capacity, hooks, nullptr, nullptr);
  // Where the budget or the lines break, the pass has stopped counting: what
  // the text needs comes from a pass that holds it whole.
  TextNeeds needs;
  measureText(body, size, image, needs);
  CheckContext check{&hooks, &needs};
  return passOverText(limits, body, size, image, capacity, hooks, checkError, &check);
}

bool measureText(const char* body, std::size_t size, std::uint8_t* image, TextNeeds& needs, const PassHooks& hooks) {
  needs = TextNeeds{};
  MeasureContext context{&hooks, &needs};
  PassHooks measuring;
  measuring.context = &context;
  measuring.bodyLine = measureBodyLine;
  measuring.text = measureTextEnd;
  return passOverText(kWidestLimits, body, size, image, kTextImageSize, measuring, measureError, &context) !=
         kPassFailed;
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

PassOptions inMemoryPass(const char* bytes, std::size_t size, ReferenceTable* table, const PassHooks* hooks) {
  PassOptions options;
  options.loadReference = false;
  options.writeErrorLog = false;
  options.table = table;
  options.sourceBytes = bytes;
  options.sourceSize = size;
  options.hooks = hooks;
  return options;
}
