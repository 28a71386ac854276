#include "compiler/compilation_pass.h"

#include <cstdio>
#include <cstring>

#include "compiler/error_log.h"
#include "compiler/line_reader.h"
#include "compiler/message.h"
#include "compiler/name_buffer.h"
#include "compiler/reference_table.h"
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

constexpr char kEndMark[] = "[End]";
constexpr std::size_t kEndMarkLength = sizeof kEndMark - 1;
constexpr std::size_t kHeaderLength = 18;
// The reader hands out whole every line whose content may be laid (200
// characters and an [End], trailing blanks aside); of a longer one, what it
// hands out is trimmed, quoted and refused as the line itself would be.
static_assert(kKeptLineLength >= kMaxSourceLine + kEndMarkLength);

struct PassState {
  const char* sourceName;
  HeaderCheck checkHeader;
  std::uint8_t* image;
  std::uint16_t capacity;
  ErrorLog log;
  std::uint16_t totalBytes = 0;
  std::int16_t previousNumber = -1;
  std::int64_t lineNumber = 1;
  bool errorSeen = false;
  bool inText = false;
  TextHeader header = {};
  std::int64_t headerLine = 0;  // the line of the current text's header
  std::int16_t lineLimit = 0;   // the longest line of the current text
  std::int16_t charBudget = 0;
  std::int16_t textChars = 0;
  std::int16_t textLines = 0;
};

void report(PassState& pass, const ErrorMessage& message, MessageArgs args) {
  reportError(pass.log, message, args);
  pass.errorSeen = true;
}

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

void reportImageFull(PassState& pass) { report(pass, kTextfileTooLong, {pass.sourceName, pass.lineNumber}); }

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

// Handles a header line outside a text. False when the pass must end (the
// header contradicts the reference table).
bool processHeader(PassState& pass, const char* line, std::size_t length) {
  // Only the header's columns are read; what follows them is a note.
  if (length > kHeaderLength) length = kHeaderLength;
  std::int16_t number = numberField(line, length, 1);
  if (pass.previousNumber != -1) {
    int gap = number - pass.previousNumber;
    if (gap < 1) {
      report(pass, kIllegalTextNumber, {pass.sourceName, pass.lineNumber, number});
      return true;
    }
    for (int skipped = 1; skipped < gap; ++skipped) {
      if (!layByte(pass, 0)) {
        reportImageFull(pass);
        break;
      }
    }
  }
  pass.previousNumber = number;
  pass.header = {number, numberField(line, length, 6), numberField(line, length, 10),
                 numberField(line, length, 14)};
  pass.inText = true;
  pass.headerLine = pass.lineNumber;
  pass.textLines = 1;
  pass.textChars = 0;
  if (!pass.checkHeader(pass.header, pass.sourceName, pass.lineNumber)) return false;
  pass.charBudget = static_cast<std::int16_t>(pass.header.maxChars + pass.header.maxLines);
  // No header allows a line longer than a text line can be.
  pass.lineLimit = pass.header.maxLineLength < kMaxSourceLine ? pass.header.maxLineLength : kMaxSourceLine;
  return true;
}

// Handles a line outside a text. False when the pass must end.
bool processOutsideLine(PassState& pass, const char* line, std::size_t length) {
  if (length == 0 || line[0] != '[') return true;
  bool isEndLine = length == kEndMarkLength && std::memcmp(line, kEndMark, kEndMarkLength) == 0;
  bool isHeader = length >= kHeaderLength && line[5] == ':' && line[9] == ':' && line[13] == ':' && line[17] == ']';
  if (!isHeader && !isEndLine) {
    report(pass, kSyntaxError, {pass.sourceName, pass.lineNumber, quoteLine(line, length).text});
    return true;
  }
  return processHeader(pass, line, length);
}

// Counts one character or line feed of the current text against its budget;
// false (reported, text abandoned) when the budget is broken.
bool countTextChar(PassState& pass) {
  ++pass.textChars;
  if (pass.textChars <= pass.charBudget) return true;
  report(pass, kTextTooLong, {pass.sourceName, pass.lineNumber, pass.header.textNumber});
  pass.inText = false;
  return false;
}

void processBodyLine(PassState& pass, const char* line, std::size_t length) {
  while (length > 0 && line[length - 1] == ' ') --length;
  std::size_t contentLength = length;
  if (length >= kEndMarkLength && std::memcmp(line + length - kEndMarkLength, kEndMark, kEndMarkLength) == 0) {
    contentLength = length - kEndMarkLength;
    pass.inText = false;
  }
  if (static_cast<long>(contentLength) > pass.lineLimit) {
    report(pass, kLineTooLong,
           {pass.sourceName, pass.lineNumber, pass.header.textNumber, quoteLine(line, length).text});
    pass.inText = false;
    return;
  }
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
  pass.textChars = static_cast<std::int16_t>(pass.textChars + static_cast<int>(clear));
  if (clear < contentLength) {
    if (layByte(pass, static_cast<std::uint8_t>(line[clear]))) {
      countTextChar(pass);  // breaks the budget: the character stays laid
    } else {
      reportImageFull(pass);
      pass.inText = false;
    }
  }
  if (pass.inText) {
    if (!layByte(pass, '\n')) {
      reportImageFull(pass);
      pass.inText = false;
      return;
    }
    if (!countTextChar(pass)) return;
    ++pass.textLines;
    if (pass.textLines > pass.header.maxLines) {
      report(pass, kTooManyLines, {pass.sourceName, pass.lineNumber, pass.header.textNumber});
      pass.inText = false;
    }
  } else if (!layByte(pass, 0)) {
    reportImageFull(pass);
  }
}

// Puts the log of a failed pass in place; a log that could not be written
// whole is told, since the errors it should hold are then lost.
void keepErrorLog(ErrorLog& log, const char* logName) {
  if (log.open && !commitErrorLog(log)) printMessage("\n FATAL Error: can't write file %s", {logName});
}

// Handles one line. False when the pass must end at once.
bool processLine(PassState& pass, const char* line, std::size_t length, bool holdsNul) {
  // A NUL would cut the line short here and shift every later text of the
  // image; the line is refused instead.
  if (holdsNul) {
    report(pass, kNulInLine, {pass.sourceName, pass.lineNumber});
    pass.inText = false;
    return true;
  }
  if (!pass.inText) return processOutsideLine(pass, line, length);
  processBodyLine(pass, line, length);
  return true;
}

}  // namespace

std::uint16_t compileSource(const char* sourceName, std::uint8_t* image, std::uint16_t capacity,
                            const PassOptions& options) {
  std::FILE* source = openFileForReading(sourceName);
  if (source == nullptr) {
    printMessage("\n FATAL Error: unable to open %s", {sourceName});
    return kPassFailed;
  }
  if (options.sourceIdentity != nullptr) *options.sourceIdentity = identifyOpenFile(source);
  if (options.loadReference && !loadReferenceTable(sourceName)) {
    std::fclose(source);
    return kPassFailed;
  }
  NameBuffer logName;
  if (!logName.reserve(std::strlen(sourceName))) {
    printMessage("\n FATAL Error:  not enough memory", {});
    std::fclose(source);
    return kPassFailed;
  }
  errorLogName(sourceName, logName.data());
  PassState pass{sourceName, options.checkHeader, image, capacity, {}};
  if (options.writeErrorLog && !createErrorLog(pass.log, logName.data(), source)) {
    printMessage("\n FATAL Error: unable to open %s", {logName.data()});
    std::fclose(source);
    return kPassFailed;
  }

  SourceReader reader;
  openSourceReader(reader, source);
  while (readSourceLine(reader) == 1) {
    bool holdsNul = reader.lineMayHoldNul && std::memchr(reader.line, '\0', reader.lineLength) != nullptr;
    if (!processLine(pass, reader.line, reader.lineLength, holdsNul)) {
      // A contradicting header ends the pass; the log keeps what it holds.
      std::fclose(source);
      keepErrorLog(pass.log, logName.data());
      return kPassFailed;
    }
    ++pass.lineNumber;
  }
  if (reader.readFailed) {
    // The texts after the failure are unknown: nothing may be written from
    // what was read. The log keeps what it holds.
    printMessage(kCantReadSource, {sourceName});
    std::fclose(source);
    keepErrorLog(pass.log, logName.data());
    return kPassFailed;
  }

  std::fclose(source);
  // A text whose [End] never came would run into whatever follows the image.
  if (pass.inText) report(pass, kNoEndMark, {sourceName, pass.headerLine, pass.header.textNumber});
  if (pass.errorSeen) {
    keepErrorLog(pass.log, logName.data());
    return kPassFailed;
  }
  discardErrorLog(pass.log);
  if (options.writeErrorLog) removeErrorLog(logName.data());
  return pass.totalBytes;
}
