#include "unkvat/decompiler.h"

#include <cstring>

#include "compiler/command_line.h"
#include "compiler/compilation_pass.h"
#include "compiler/line_reader.h"
#include "compiler/name_buffer.h"
#include "compiler/source_writer.h"
#include "compiler/tool_support.h"
#include "platform/allocation.h"
#include "platform/console.h"
#include "platform/files.h"

namespace {

constexpr char kNotEnoughMemory[] = "\n FATAL Error:  not enough memory";
constexpr char kEndMark[] = "[End]";
constexpr std::size_t kEndMarkLength = sizeof kEndMark - 1;
constexpr std::size_t kMaxLine = static_cast<std::size_t>(kMaxSourceLine);

// One text of the image: the bytes [begin, end), followed by its closing NUL
// unless the image ends inside it.
struct TextSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool closed = true;
};

// What a text's lines need of a header.
struct TextMeasure {
  int chars = 0;      // characters, line feeds not counted
  int lineFeeds = 0;
  int longest = 0;    // the longest line, a closing line's content included
  bool hasLines = false;
};

struct Decompilation {
  const char* fileName;
  const std::uint8_t* image;  // the bytes after the length word
  std::size_t size;
  int textCount = 0;          // the image's texts, an open last one included
  bool endsOpen = false;      // the image ends inside its last text
  const Numbering* numbering;
  int first = 0;              // the number of the image's first text
  bool emptyOpenTail = false; // an empty text left open follows the image's texts
};

long long fileOffset(std::size_t imageOffset) { return static_cast<long long>(imageOffset) + 2; }

// The text that starts at `position`; moves `position` past its NUL.
TextSpan nextText(const Decompilation& work, std::size_t& position) {
  TextSpan text;
  text.begin = position;
  const void* nul = std::memchr(work.image + position, 0, work.size - position);
  if (nul == nullptr) {
    text.end = work.size;
    text.closed = false;
    position = work.size;
  } else {
    text.end = static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - work.image);
    position = text.end + 1;
  }
  return text;
}

bool endsWith(const std::uint8_t* bytes, std::size_t size, const char* tail, std::size_t tailSize) {
  return size >= tailSize && std::memcmp(bytes + size - tailSize, tail, tailSize) == 0;
}

// Checks that the line reader gives every line of `text` back as it stands
// and measures them. False, after a message when `report`, when no source
// can give them.
bool measureText(const Decompilation& work, const TextSpan& text, int number, bool report, TextMeasure& measure) {
  measure = TextMeasure{};
  std::size_t start = text.begin;
  auto refuse = [&](const char* what) {
    if (report) {
      printMessage("\n FATAL Error: %s, text %d at byte %d: %s", {work.fileName, number, fileOffset(start), what});
    }
    return false;
  };
  while (true) {
    const void* feed = std::memchr(work.image + start, '\n', text.end - start);
    if (feed == nullptr) break;
    std::size_t end = static_cast<std::size_t>(static_cast<const std::uint8_t*>(feed) - work.image);
    const std::uint8_t* line = work.image + start;
    std::size_t length = end - start;
    if (length > kMaxLine) return refuse("a line of more than 200 characters");
    if (length > 0 && line[length - 1] == ' ') return refuse("a line that ends in a blank");
    if (endsWith(line, length, kEndMark, kEndMarkLength)) return refuse("a line that ends in [End]");
    // The reader drops a CR at the end of every line it delivers.
    if (length == kMaxLine && line[length - 1] == '\r') return refuse("a line of 200 characters that ends in CR");
    measure.chars += static_cast<int>(length);
    ++measure.lineFeeds;
    if (static_cast<int>(length) > measure.longest) measure.longest = static_cast<int>(length);
    measure.hasLines = true;
    start = end + 1;
  }
  if (!text.closed) return true;  // an open text ends in its LF
  std::size_t length = text.end - start;
  if (length + kEndMarkLength > kMaxLine) return refuse("a last line of more than 195 characters before its [End]");
  measure.chars += static_cast<int>(length);
  if (static_cast<int>(length) > measure.longest) measure.longest = static_cast<int>(length);
  measure.hasLines = true;
  return true;
}

// True when a text of `measure` passes the limits of `header`, as the pass
// tests them.
bool withinLimits(const TextMeasure& measure, const TextHeader& header) {
  if (!measure.hasLines) return true;
  int budget = static_cast<std::int16_t>(header.maxChars + header.maxLines);
  // The budget is held against each character laid, the lines against each
  // line feed: a text without them meets neither.
  int laid = measure.chars + measure.lineFeeds;
  return measure.longest <= header.maxLineLength && (laid == 0 || laid <= budget) &&
         (measure.lineFeeds == 0 || measure.lineFeeds + 1 <= header.maxLines);
}

// The tightest header for a text: its longest line, its lines, and its
// characters; a text of more than 999 characters takes the rest of its
// budget from the lines. False when no header can hold it.
bool tightestHeader(const TextMeasure& measure, int number, TextHeader& header) {
  int maxChars = measure.chars < kHeaderLimitMax ? measure.chars : kHeaderLimitMax;
  int maxLines = measure.lineFeeds + 1;
  int bytes = measure.chars + measure.lineFeeds;
  if (bytes - maxChars > maxLines) maxLines = bytes - maxChars;
  if (maxLines > kHeaderLimitMax) return false;
  header = {static_cast<std::int16_t>(number), static_cast<std::int16_t>(maxChars),
            static_cast<std::int16_t>(measure.longest), static_cast<std::int16_t>(maxLines)};
  return true;
}

bool required(const Decompilation& work, int number) {
  return number != 0 && work.numbering->table[number].textNumber == number;
}

// The header of text `number` against the reference records, when one can
// match: a required text, or text 0.
bool referenceHeader(const Decompilation& work, int number, TextHeader& header) {
  const ReferenceRecord& record = work.numbering->table[number];
  if (record.textNumber != number) return false;
  if (!limitsFitHeader(record.maxChars, record.maxLineLength, record.maxLines)) return false;
  header = {static_cast<std::int16_t>(number), record.maxChars, record.maxLineLength, record.maxLines};
  return true;
}

// Walks the texts with the numbering of `work`: checks them (`sink` null,
// messages when `report`) or writes the source. False when the texts do not
// fit it.
bool walkTexts(const Decompilation& work, bool report, ByteSink sink, void* context) {
  const bool withTable = work.numbering->table != nullptr;
  const int lastNumber = work.first + work.textCount - 1 + (work.emptyOpenTail ? 1 : 0);
  if (sink != nullptr) {
    const char* texts = work.textCount == 1 ? "text" : "texts";
    if (withTable) {
      writeCommentLine(sink, context, "Source of %s, %d %s from number %d, against %s",
                       {shownName(work.fileName), work.textCount, texts, work.first,
                        shownName(work.numbering->referenceName)});
    } else {
      writeCommentLine(sink, context, "Source of %s, %d %s from number %d",
                       {shownName(work.fileName), work.textCount, texts, work.first});
    }
  }
  std::size_t position = 0;
  for (int k = 0; k < work.textCount + (work.emptyOpenTail ? 1 : 0); ++k) {
    const int number = work.first + k;
    TextSpan text;
    if (k < work.textCount) {
      text = nextText(work, position);
    } else {
      text = TextSpan{work.size, work.size, false};
    }
    TextMeasure measure;
    if (!measureText(work, text, number, report, measure)) return false;
    bool empty = text.closed && text.begin == text.end;
    TextHeader header = {};
    if (withTable) {
      if (!referenceHeader(work, number, header)) {
        if (k == 0 || !empty) {
          if (report) {
            printMessage("\n FATAL Error: %s, text %d at byte %d: %s requires no text %d a header can match",
                         {work.fileName, number, fileOffset(text.begin), work.numbering->referenceName, number});
          }
          return false;
        }
        continue;  // an empty text between two others: a number the source skips
      }
      if (!withinLimits(measure, header)) {
        if (report) {
          printMessage("\n FATAL Error: %s, text %d at byte %d breaks its limits in %s ([%04d:%03d:%03d:%03d])",
                       {work.fileName, number, fileOffset(text.begin), work.numbering->referenceName,
                        header.textNumber, header.maxChars, header.maxLineLength, header.maxLines});
        }
        return false;
      }
    } else {
      if (empty && k != 0 && number != lastNumber) continue;
      if (!tightestHeader(measure, number, header)) {
        if (report) {
          printMessage("\n FATAL Error: %s, text %d at byte %d: too long for the limits a header can declare",
                       {work.fileName, number, fileOffset(text.begin)});
        }
        return false;
      }
    }
    if (sink == nullptr) continue;
    writeSourceLine(sink, context, "", 0);
    writeHeaderLine(sink, context, header);
    std::size_t start = text.begin;
    while (start < text.end) {
      const void* feed = std::memchr(work.image + start, '\n', text.end - start);
      if (feed == nullptr) break;
      std::size_t end = static_cast<std::size_t>(static_cast<const std::uint8_t*>(feed) - work.image);
      writeSourceLine(sink, context, reinterpret_cast<const char*>(work.image + start), end - start);
      start = end + 1;
    }
    if (text.closed) {
      char closing[kMaxSourceLine + 1];
      std::size_t length = text.end - start;
      std::memcpy(closing, work.image + start, length);
      std::memcpy(closing + length, kEndMark, kEndMarkLength);
      writeSourceLine(sink, context, closing, length + kEndMarkLength);
    }
  }
  return true;
}

// Finds the numbering under which the texts meet the reference records: the
// last text is the highest required one, or an empty text left open that
// follows the image's texts. False after a message.
bool numberByReference(Decompilation& work) {
  const ReferenceRecord* table = work.numbering->table;
  const char* referenceName = work.numbering->referenceName;
  int highest = -1;
  for (int i = 0; i < kReferenceCapacity; ++i) {
    const ReferenceRecord& record = table[i];
    if (record.textNumber != 0 && record.textNumber != i) {
      printMessage("\n FATAL Error: record %d of %s holds text number %d: no source compiles against it",
                   {i, referenceName, record.textNumber});
      return false;
    }
    if (record.textNumber == 0) continue;
    if (!limitsFitHeader(record.maxChars, record.maxLineLength, record.maxLines)) {
      printMessage("\n FATAL Error: record %d of %s has limits no header can declare: no source compiles against it",
                   {i, referenceName});
      return false;
    }
    highest = i;
  }
  auto lowestRequired = [&](int below) {
    for (int i = 1; i < below; ++i) {
      if (required(work, i)) return i;
    }
    return -1;
  };
  auto fits = [&](int first, bool emptyOpenTail, bool report) {
    work.first = first;
    work.emptyOpenTail = emptyOpenTail;
    if (first < 0) {
      if (report) {
        printMessage("\n FATAL Error: %s holds %d texts, more than %s has numbers for up to text %d",
                     {work.fileName, work.textCount, referenceName, highest < 0 ? 0 : highest});
      }
      return false;
    }
    int missing = lowestRequired(first);
    if (missing >= 0) {
      if (report) {
        printMessage("\n FATAL Error: %s holds no text %d, which %s requires", {work.fileName, missing, referenceName});
      }
      return false;
    }
    return walkTexts(work, report, nullptr, nullptr);
  };
  int last = highest < 0 ? 0 : highest;
  int first = last - (work.textCount - 1);
  if (work.textCount == 0 && highest < 0) return fits(0, false, true);
  if (work.textCount > 0 && fits(first, false, false)) return true;
  if (!work.endsOpen && highest > 0 && fits(highest - work.textCount, true, false)) return true;
  if (work.textCount == 0) return fits(highest - work.textCount, true, true);
  return fits(first, false, true);
}

}  // namespace

bool decompileFile(const char* fileName, const std::uint8_t* bytes, std::size_t size, const Numbering& numbering,
                   ByteSink sink, void* context) {
  if (size < 2) {
    printMessage("\n FATAL Error: %s is too short for a compiled file (%d bytes)", {fileName, size});
    return false;
  }
  std::size_t count = static_cast<std::size_t>(bytes[0] | (bytes[1] << 8));
  if (count > kTextImageSize) {
    printMessage("\n FATAL Error: %s: its length word %d is more than 65000", {fileName, count});
    return false;
  }
  if (count != size - 2) {
    printMessage("\n FATAL Error: %s: its length word %d disagrees with the %d bytes after it",
                 {fileName, count, size - 2});
    return false;
  }
  Decompilation work{fileName, bytes + 2, count, 0, false, &numbering};
  if (count > 0 && work.image[count - 1] != 0) {
    // A source that ends inside a text leaves it without its NUL, after the
    // LF of its last line.
    if (work.image[count - 1] != '\n') {
      printMessage("\n FATAL Error: %s, at byte %d: the last text has no final NUL", {fileName, fileOffset(count - 1)});
      return false;
    }
    work.endsOpen = true;
  }
  std::size_t position = 0;
  while (position < count) {
    nextText(work, position);
    if (++work.textCount > kReferenceCapacity) {
      printMessage("\n FATAL Error: %s holds more than 2000 texts (byte %d)", {fileName, fileOffset(position)});
      return false;
    }
  }
  if (numbering.table != nullptr) {
    if (!numberByReference(work)) return false;
  } else {
    work.first = numbering.first;
    if (work.first < 0 || work.first + work.textCount - 1 >= kReferenceCapacity) {
      printMessage("\n FATAL Error: %s holds %d texts: numbered from %d, they go beyond 1999",
                   {fileName, work.textCount, work.first});
      return false;
    }
    if (!walkTexts(work, true, nullptr, nullptr)) return false;
  }
  return walkTexts(work, false, sink, context);
}

namespace {

constexpr std::size_t kLargestCompiledFile = 2 + kTextImageSize;

const ProgramAbout kUnkvat = {
    "unkvat",
    "\nusage: unkvat [--no-ref] [--first N] FILENAME.CXT"
    "\n       prints the source that kvat compiles into FILENAME.CXT, against"
    "\n       FILENAME.REF when there is one; --first N numbers the texts from N without it"};

// A text number: decimal digits only, 0 to 1999.
bool parseFirst(const char* text, int& value) {
  value = 0;
  if (*text == '\0') return false;
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9') return false;
    value = value * 10 + (*text - '0');
    if (value >= kReferenceCapacity) return false;
  }
  return true;
}

}  // namespace

int runDecompiler(int argc, char** argv) {
  consoleClaimStandardStreams();
  ToolOption options[] = {{"--no-ref", false}, {"--first", true}};
  ParsedCommandLine commandLine = parseToolCommandLine(argc, argv, kUnkvat, options);
  if (commandLine.outcome == CommandLineOutcome::answered) return endRun(0);
  if (commandLine.outcome == CommandLineOutcome::refused) return endRun(1);
  bool noReference = options[0].given;
  bool firstGiven = options[1].given;
  int first = 0;
  if (firstGiven && !parseFirst(options[1].value, first)) {
    printMessage("\n FATAL Error: --first takes a text number from 0 to 1999", {});
    return endRun(1);
  }
  if (commandLine.operandCount != 1) {
    printMessage(kUnkvat.usage, {});
    return endRun(1);
  }
  char* name = commandLine.operands[0];
  TypedNameInUse typedName;
  bool typedNameKept = typedName.take(name);
  upperCaseName(name);
  std::size_t length = std::strlen(name);
  if (length < 3) {
    printMessage("\n FATAL Error: file name %s too short (3 characters at least)", {name});
    return endRun(1);
  }
  if (!typedNameKept) {
    printMessage(kNotEnoughMemory, {});
    return endRun(1);
  }

  // One byte more than the largest compiled file tells a longer one.
  auto* bytes = static_cast<std::uint8_t*>(allocateZeroed(kLargestCompiledFile + 1, 1));
  NameBuffer referenceName;
  if (bytes == nullptr || !referenceName.reserve(length)) {
    printMessage(kNotEnoughMemory, {});
    return endRun(1);
  }
  std::FILE* file = openFileForReading(name);
  if (file == nullptr) {
    printMessage("\n FATAL Error: unable to open %s", {name});
    return endRun(1);
  }
  std::size_t size = std::fread(bytes, 1, kLargestCompiledFile + 1, file);
  bool readFailed = std::ferror(file) != 0;
  std::fclose(file);
  if (readFailed) {
    printMessage("\n FATAL Error: can't read file %s", {name});
    return endRun(1);
  }
  if (size > kLargestCompiledFile) {
    printMessage("\n FATAL Error: %s is longer than a compiled file can be (65002 bytes)", {name});
    return endRun(1);
  }

  Numbering numbering;
  numbering.first = first;
  referenceFileName(name, referenceName.data());
  numbering.referenceName = referenceName.data();
  if (!noReference && nameTaken(referenceName.data())) {
    if (firstGiven) {
      printMessage("\n FATAL Error: %s gives the numbers; --first needs --no-ref", {referenceName.data()});
      return endRun(1);
    }
    referenceTable = static_cast<ReferenceRecord*>(allocateZeroed(kReferenceCapacity, sizeof(ReferenceRecord)));
    if (referenceTable == nullptr) {
      printMessage(kNotEnoughMemory, {});
      return endRun(1);
    }
    if (!loadReferenceTable(name)) return endRun(1);
    numbering.table = referenceTable;
  }
  static PrintedOutput output;
  if (!decompileFile(name, bytes, size, numbering, printedOutputSink, &output)) return endRun(1);
  if (!consoleFlush()) return 1;
  return finishPrintedOutput(output) ? 0 : 1;
}
