#include "decompiler.h"

#include <cstring>
#include <optional>
#include <string>

#include "core/compilation_pass.h"
#include "core/source_format.h"
#include "files/source_writer.h"
#include "report/run_diagnostics.h"

namespace {

// Bytes gathered in a buffer of the space; one that would overflow it is
// told, not written.
struct BufferSink final : public ByteSink {
  BufferSink(char* space, std::size_t room) : bytes(space), capacity(room) {}

  void write(std::string_view piece) override {
    if (piece.size() > capacity - size) {
      overflowed = true;
      return;
    }
    std::memcpy(bytes + size, piece.data(), piece.size());
    size += piece.size();
  }

  char* bytes;
  std::size_t capacity;
  std::size_t size = 0;
  bool overflowed = false;
};

struct Decompilation {
  const char* fileName;
  const std::uint8_t* image;  // the bytes after the length word
  std::size_t size;
  const Numbering& numbering;
  DecompilerSpace& space;
  int textCount = 0;
  int first = 0;  // the number of the image's first text
  StyledDiagnostics* findings = nullptr;  // null: the console form
  SourceCharset* inUtf8 = nullptr;        // null: the texts printed as the code page's bytes
};

long long fileOffset(std::size_t imageOffset) { return static_cast<long long>(imageOffset) + 2; }

// Where a finding about a file stands in the gnu and json forms.
struct FaultPlace {
  long long offset = -1;  // the byte of the file; -1: the file as a whole
  int text = -1;          // the text it concerns; -1: none
  const ReferenceRecord* record = nullptr;  // the record that explains it, told in a note
  int recordNumber = -1;
};

// Tells a fatal finding about `fileName`: in the console form as
// `consoleFormat` with `consoleArgs` says it; in the gnu and json forms as a
// diagnostic of the words `format` and `args` make, at `place`.
void tellFault(StyledDiagnostics* findings, const char* fileName, FaultPlace place, const char* consoleFormat,
               MessageArgs consoleArgs, const char* format, MessageArgs args) {
  if (findings == nullptr || findings->style() == DiagnosticStyle::console) {
    printMessage(consoleFormat, consoleArgs);
    return;
  }
  std::string words;
  StringSink sink(words);
  formatMessage(sink, format, args);
  Diagnostic fault{DiagnosticCode::compiledFileFault, Severity::fatal};
  fault.file = fileName;
  fault.words = words.c_str();
  fault.offset = place.offset;
  fault.textNumber = static_cast<std::int16_t>(place.text);
  if (place.record != nullptr) {
    fault.record = place.recordNumber;
    fault.expected = {place.record->textNumber, place.record->maxChars, place.record->maxLineLength,
                      place.record->maxLines};
  }
  findings->report(fault);
}

// A finding about the compiled file of `work`.
void tellFault(const Decompilation& work, FaultPlace place, const char* consoleFormat, MessageArgs consoleArgs,
               const char* format, MessageArgs args) {
  tellFault(work.findings, work.fileName, place, consoleFormat, consoleArgs, format, args);
}

// The reference file as the gnu and json forms name it.
std::string shownReference(const Decompilation& work) { return shownFileName(work.numbering.referenceName); }

// The bytes of text k of the image, its NUL not counted.
std::size_t textBegin(const Decompilation& work, int k) { return work.space.textBegins[k]; }
std::size_t textEnd(const Decompilation& work, int k) { return work.space.textBegins[k + 1] - 1u; }

// The first error a pass reports (a fatal finding ends the pass unsaid).
class FirstError final : public DiagnosticSink {
 public:
  void report(const Diagnostic& diagnostic) override {
    if (seen || diagnostic.severity != Severity::error) return;
    seen = true;
    code = diagnostic.code;
    textNumber = diagnostic.textNumber;
    textLine = diagnostic.textLine;
  }

  bool seen = false;
  DiagnosticCode code = DiagnosticCode::syntaxError;
  std::int16_t textNumber = 0;
  int textLine = 0;
};

// The header of text `number` against the reference records, when one can
// match: a required text, or text 0.
bool referenceHeader(const Decompilation& work, int number, TextHeader& header) {
  const ReferenceRecord& record = work.numbering.table->record(number);
  if (record.textNumber != number) return false;
  if (!limitsFitHeader(record.maxChars, record.maxLineLength, record.maxLines)) return false;
  header = {static_cast<std::int16_t>(number), record.maxChars, record.maxLineLength, record.maxLines};
  return true;
}

// The header that declares the tightest limits for text k, as the pass
// measures its lines. False after a message.
bool measuredHeader(const Decompilation& work, int k, int number, TextHeader& header) {
  std::size_t begin = textBegin(work, k);
  BufferSink lines{work.space.textLines, sizeof work.space.textLines};
  writeTextLines(lines, {reinterpret_cast<const char*>(work.image + begin), textEnd(work, k) - begin});
  FirstError failure;
  TextNeeds needs;
  if (!measureText({lines.bytes, lines.size}, work.space.image, needs, &failure)) {
    FaultPlace place{fileOffset(begin), number};
    if (failure.code == DiagnosticCode::lineTooLong) {
      tellFault(work, place,
                "\n FATAL Error: %s, text %d at byte %d: its line %d is longer than a source line can be (%d)",
                {work.fileName, number, fileOffset(begin), failure.textLine, kMaxSourceLine},
                "line %d of text %04d is longer than a source line can be (%d)",
                {failure.textLine, number, kMaxSourceLine});
    } else {
      tellFault(work, place, "\n FATAL Error: %s, text %d at byte %d: no source line gives it back",
                {work.fileName, number, fileOffset(begin)}, "no source line gives text %04d back", {number});
    }
    return false;
  }
  if (!tightestHeader(needs, static_cast<std::int16_t>(number), header)) {
    tellFault(work, {fileOffset(begin), number},
              "\n FATAL Error: %s, text %d at byte %d: too long for the limits a header can declare",
              {work.fileName, number, fileOffset(begin)}, "text %04d is too long for the limits a header can declare",
              {number});
    return false;
  }
  return true;
}

// Writes the source of the texts into the space's buffer. False after a
// message when a text can have no header.
bool printSource(const Decompilation& work, BufferSink& source) {
  const bool withTable = work.numbering.table != nullptr;
  const char* texts = work.textCount == 1 ? "text" : "texts";
  if (withTable) {
    writeCommentLine(source, "Source of %s, %d %s from number %d, against %s",
                     {shownName(work.fileName), work.textCount, texts, work.first,
                      shownName(work.numbering.referenceName)});
  } else {
    writeCommentLine(source, "Source of %s, %d %s from number %d",
                     {shownName(work.fileName), work.textCount, texts, work.first});
  }
  for (int k = 0; k < work.textCount; ++k) {
    const int number = work.first + k;
    std::size_t begin = textBegin(work, k);
    std::size_t end = textEnd(work, k);
    // An empty text between two others is a number the source skips.
    bool skippable = begin == end && k != 0 && k != work.textCount - 1;
    TextHeader header = {};
    if (withTable) {
      if (!referenceHeader(work, number, header)) {
        if (begin == end && k != 0) continue;
        std::string reference = shownReference(work);
        tellFault(work, {fileOffset(begin), number},
                  "\n FATAL Error: %s, text %d at byte %d: %s requires no text %d a header can match",
                  {work.fileName, number, fileOffset(begin), work.numbering.referenceName, number},
                  "%s requires no text %04d a header can match", {reference.c_str(), number});
        return false;
      }
    } else {
      if (skippable) continue;
      if (!measuredHeader(work, k, number, header)) return false;
    }
    writeSourceLine(source, "");
    writeHeaderLine(source, header);
    const char* text = reinterpret_cast<const char*>(work.image + begin);
    if (work.inUtf8 == nullptr) {
      writeTextLines(source, {text, end - begin});
      continue;
    }
    std::string utf8;
    std::size_t failedAt = 0;
    if (!work.inUtf8->toUtf8({text, end - begin}, utf8, failedAt)) {
      std::size_t at = begin + failedAt;
      tellFault(work, {fileOffset(at), number},
                "\n FATAL Error: %s, text %d at byte %d: the byte stands for no character of %s",
                {work.fileName, number, fileOffset(at), work.inUtf8->codePageName()},
                "the byte stands for no character of %s", {work.inUtf8->codePageName()});
      return false;
    }
    writeTextLines(source, utf8);
  }
  return true;
}

// The text of the image that holds byte `offset`.
int textAt(const Decompilation& work, std::size_t offset) {
  int k = 0;
  while (k + 1 < work.textCount && textBegin(work, k + 1) <= offset) ++k;
  return k;
}

// Compiles the printed source with the pass, as kvat would against the
// reference records (or against what kvatref makes of the source), and holds
// what it lays against the image. False after a message naming the text
// where they part.
bool compilesBack(const Decompilation& work, const BufferSink& source) {
  ReferenceTable* table = nullptr;
  if (work.numbering.table != nullptr) {
    table = &work.space.table;
    *table = *work.numbering.table;
  }
  FirstError failure;
  PassSetup setup;
  setup.sourceName = work.fileName;
  setup.table = table;
  setup.sink = &failure;
  setup.transcoder = work.inUtf8;
  std::optional<std::uint16_t> compiled = compileSourceBytes({source.bytes, source.size}, work.space.image, setup);
  if (!compiled) {
    int k = failure.seen && failure.textNumber >= work.first ? failure.textNumber - work.first : 0;
    if (k >= work.textCount) k = work.textCount - 1;
    int number = work.first + k;
    TextHeader header = {};
    FaultPlace place{fileOffset(textBegin(work, k)), number};
    if (table != nullptr && failure.seen && referenceHeader(work, number, header)) {
      std::string reference = shownReference(work);
      place.record = &work.numbering.table->record(number);
      place.recordNumber = number;
      tellFault(work, place,
                "\n FATAL Error: %s, text %d at byte %d breaks its limits in %s ([%04d:%03d:%03d:%03d])",
                {work.fileName, number, fileOffset(textBegin(work, k)), work.numbering.referenceName,
                 header.textNumber, header.maxChars, header.maxLineLength, header.maxLines},
                "text %04d breaks the limits %s requires of it", {number, reference.c_str()});
    } else {
      tellFault(work, place, "\n FATAL Error: %s, text %d at byte %d: no source gives it back",
                {work.fileName, number, fileOffset(textBegin(work, k))}, "no source gives text %04d back", {number});
    }
    return false;
  }
  std::uint16_t laid = *compiled;
  if (table != nullptr) {
    std::optional<int> missing = table->firstMissing();
    if (missing) {
      std::string reference = shownReference(work);
      int number = table->record(*missing).textNumber;
      FaultPlace place{-1, number, &work.numbering.table->record(*missing), *missing};
      tellFault(work, place, "\n FATAL Error: %s holds no text %d, which %s requires",
                {work.fileName, number, work.numbering.referenceName}, "the file holds no text %04d, which %s requires",
                {number, reference.c_str()});
      return false;
    }
  }
  std::size_t same = 0;
  while (same < laid && same < work.size && work.space.image[same] == work.image[same]) ++same;
  if (same == laid && laid == work.size) return true;
  // The line of the image where the two part: the pass gives it back
  // otherwise, whatever source line stands for it.
  int k = textAt(work, same);
  std::size_t lineStart = same;
  while (lineStart > textBegin(work, k) && work.image[lineStart - 1] != '\n') --lineStart;
  tellFault(work, {fileOffset(lineStart), work.first + k},
            "\n FATAL Error: %s, text %d at byte %d: no source line gives this line back as it stands",
            {work.fileName, work.first + k, fileOffset(lineStart)},
            "no source line gives this line of text %04d back as it stands", {work.first + k});
  return false;
}

// The numbering under which the texts meet the reference records: the last
// text is the highest required one. False after a message.
bool numberByReference(Decompilation& work) {
  const ReferenceTable& table = *work.numbering.table;
  const char* referenceName = work.numbering.referenceName;
  int highest = -1;
  for (int i = 0; i < kReferenceCapacity; ++i) {
    const ReferenceRecord& record = table.record(i);
    if (recordBarsEverySource(record, i)) {
      if (record.textNumber != i) {
        tellFault(work.findings, referenceName, {},
                  "\n FATAL Error: record %d of %s holds text number %d: no source compiles against it",
                  {i, referenceName, record.textNumber},
                  "record %d holds text number %d: no source compiles against it", {i, record.textNumber});
      } else {
        tellFault(work.findings, referenceName, {},
                  "\n FATAL Error: record %d of %s has limits no header can declare: no source compiles against it",
                  {i, referenceName}, "record %d has limits no header can declare: no source compiles against it",
                  {i});
      }
      return false;
    }
    if (record.textNumber != 0) highest = i;
  }
  int last = highest < 0 ? 0 : highest;
  work.first = work.textCount == 0 && highest < 0 ? 0 : last - (work.textCount - 1);
  if (work.first < 0) {
    std::string reference = shownReference(work);
    tellFault(work, {}, "\n FATAL Error: %s holds %d texts, more than %s has numbers for up to text %d",
              {work.fileName, work.textCount, referenceName, last},
              "the file holds %d texts, more than %s has numbers for up to text %04d",
              {work.textCount, reference.c_str(), last});
    return false;
  }
  // A required text below the first has no place in the image: it holds
  // fewer texts than run from the lowest required one to the highest, and
  // which of them it lacks no numbering can tell.
  for (int i = 1; i < work.first; ++i) {
    if (table.record(i).textNumber == i) {
      std::string reference = shownReference(work);
      const char* texts = work.textCount == 1 ? "text" : "texts";
      tellFault(work, {}, "\n FATAL Error: %s holds %d %s, too few for %s, which requires texts from %d to %d",
                {work.fileName, work.textCount, texts, referenceName, i, last},
                "the file holds %d %s, too few for %s, which requires texts from %04d to %04d",
                {work.textCount, texts, reference.c_str(), i, last});
      return false;
    }
  }
  return true;
}

}  // namespace

bool compiledFileFits(const char* fileName, std::size_t size, StyledDiagnostics* findings) {
  if (size <= kLargestCompiledFile) return true;
  tellFault(findings, fileName, {}, "\n FATAL Error: %s is longer than a compiled file can be (65002 bytes)", {fileName},
            "longer than a compiled file can be (65002 bytes)", {});
  return false;
}

bool decompileFile(const char* fileName, std::span<const std::uint8_t> bytes, const Numbering& numbering,
                   DecompilerSpace& space, ByteSink& out, StyledDiagnostics* findings, SourceCharset* inUtf8) {
  std::size_t size = bytes.size();
  if (size < 2) {
    tellFault(findings, fileName, {}, "\n FATAL Error: %s is too short for a compiled file (%d bytes)", {fileName, size},
              "%d bytes are too few for a compiled file", {size});
    return false;
  }
  std::size_t count = static_cast<std::size_t>(bytes[0] | (bytes[1] << 8));
  if (count > kTextImageSize) {
    tellFault(findings, fileName, {0}, "\n FATAL Error: %s: its length word %d is more than 65000", {fileName, count},
              "the length word %d is more than 65000", {count});
    return false;
  }
  if (count != size - 2) {
    tellFault(findings, fileName, {0}, "\n FATAL Error: %s: its length word %d disagrees with the %d bytes after it",
              {fileName, count, size - 2}, "the length word %d disagrees with the %d bytes after it",
              {count, size - 2});
    return false;
  }
  Decompilation work{fileName, bytes.data() + 2, count, numbering, space};
  work.findings = findings;
  work.inUtf8 = inUtf8;
  // Every text a source gives is closed by its NUL.
  if (count > 0 && work.image[count - 1] != 0) {
    tellFault(work, {fileOffset(count - 1)}, "\n FATAL Error: %s, at byte %d: the last text has no final NUL",
              {fileName, fileOffset(count - 1)}, "the last text has no final NUL", {});
    return false;
  }
  std::size_t position = 0;
  while (position < count) {
    if (work.textCount == kReferenceCapacity) {
      tellFault(work, {fileOffset(position)}, "\n FATAL Error: %s holds more than 2000 texts (byte %d)",
                {fileName, fileOffset(position)}, "the file holds more than 2000 texts", {});
      return false;
    }
    space.textBegins[work.textCount++] = static_cast<std::uint16_t>(position);
    const void* nul = std::memchr(work.image + position, 0, count - position);
    position = static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - work.image) + 1;
  }
  space.textBegins[work.textCount] = static_cast<std::uint16_t>(count);
  if (numbering.table != nullptr) {
    if (!numberByReference(work)) return false;
  } else {
    work.first = numbering.first;
    if (work.first < 0 || work.first + work.textCount - 1 >= kReferenceCapacity) {
      tellFault(work, {}, "\n FATAL Error: %s holds %d texts: numbered from %d, they go beyond 1999",
                {fileName, work.textCount, work.first},
                "the file holds %d texts: numbered from %d, they go beyond 1999", {work.textCount, work.first});
      return false;
    }
  }
  BufferSink source{space.source, sizeof space.source};
  if (!printSource(work, source)) return false;
  // The space holds the source of any image (see DecompilerSpace); a source
  // cut short is never held against the file.
  if (source.overflowed) {
    tellFault(work, {}, "\n FATAL Error: %s: its source is longer than unkvat can hold", {fileName},
              "its source is longer than unkvat can hold", {});
    return false;
  }
  if (!compilesBack(work, source)) return false;
  out.write({source.bytes, source.size});
  return true;
}
