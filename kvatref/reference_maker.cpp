#include "kvatref/reference_maker.h"

#include <cstring>

#include "compiler/command_line.h"
#include "compiler/compilation_pass.h"
#include "compiler/name_buffer.h"
#include "compiler/reference_table.h"
#include "compiler/source_writer.h"
#include "compiler/tool_support.h"
#include "platform/allocation.h"
#include "platform/console.h"
#include "platform/replace_file.h"

namespace {

constexpr char kNotEnoughMemory[] = "\n FATAL Error:  not enough memory";

int highestHeader = -1;

// The pass's header check when there is no reference file: every header in
// the table's range is the record of its number.
bool recordHeader(const TextHeader& header, const char* sourceName, std::int64_t lineNumber) {
  if (!headerNumberInTable(header, sourceName, lineNumber)) return false;
  referenceTable[header.textNumber] = {header.textNumber, header.maxChars, header.maxLineLength, header.maxLines};
  highestHeader = header.textNumber;
  return true;
}

const ProgramAbout kKvatref = {
    "kvatref",
    "\nusage: kvatref [--force] FILENAME.TXT"
    "\n       kvatref --list FILENAME.REF"
    "\n       writes FILENAME.REF for the texts of FILENAME.TXT, or prints the texts"
    "\n       FILENAME.REF requires as the skeleton of a source"};

// Writes the header and the "[End]" of the text a record requires. A text
// whose line length holds no line (every line is at least empty) can only be
// left open, as the last text of its source: that one is written by
// writeOpenText after every other line.
void writeSkeletonText(ByteSink sink, void* context, const ReferenceRecord& record, int position, bool last) {
  if (record.maxLineLength < 0) {
    if (!last) {
      writeCommentLine(sink, context, "Text %d: its line length %d holds no line, and no text but the last stays open",
                       {position, record.maxLineLength});
    }
    return;
  }
  writeHeaderLine(sink, context, {static_cast<std::int16_t>(position), record.maxChars, record.maxLineLength,
                                  record.maxLines});
  writeSourceLine(sink, context, "[End]", 5);
}

void writeOpenText(ByteSink sink, void* context, const ReferenceRecord& record, int position) {
  writeCommentLine(sink, context, "Text %d: its line length %d holds no line; it stays open, with no [End]",
                   {position, record.maxLineLength});
  writeHeaderLine(sink, context, {static_cast<std::int16_t>(position), record.maxChars, record.maxLineLength,
                                  record.maxLines});
}

}  // namespace

int collectReferences(const char* sourceName, std::uint8_t* image) {
  highestHeader = -1;
  PassOptions options;
  options.loadReference = false;
  options.checkHeader = recordHeader;
  options.writeErrorLog = false;
  if (compileSource(sourceName, image, kTextImageSize, options) == kPassFailed) return -1;
  return highestHeader + 1;
}

bool writeReferenceFile(const char* name, int count) {
  Replacement replacement;
  if (!beginReplacement(name, replacement)) {
    printMessage("\n FATAL Error: unable to open file %s", {name});
    return false;
  }
  std::uint8_t bytes[2 + 8 * kReferenceCapacity];
  std::size_t size = 0;
  auto put = [&](std::int16_t value) {
    auto bits = static_cast<std::uint16_t>(value);
    bytes[size++] = static_cast<std::uint8_t>(bits & 0xFF);
    bytes[size++] = static_cast<std::uint8_t>(bits >> 8);
  };
  put(static_cast<std::int16_t>(count));
  for (int i = 0; i < count; ++i) {
    const ReferenceRecord& record = referenceTable[i];
    put(record.textNumber);
    put(record.maxChars);
    put(record.maxLineLength);
    put(record.maxLines);
  }
  writeReplacement(replacement, bytes, size);
  if (!commitReplacement(replacement)) {
    printMessage("\n FATAL Error: can't write file %s", {name});
    return false;
  }
  return true;
}

void writeSkeleton(const char* referenceName, int count, ByteSink sink, void* context) {
  writeCommentLine(sink, context, "Skeleton of %s, %d records: each text goes before its [End].",
                   {shownName(referenceName), count});
  // A header shows a record only when the record requires its own number
  // (text 0: requires nothing) with limits a header can declare.
  auto showable = [](const ReferenceRecord& record, int position) {
    return record.textNumber == position && limitsFitHeader(record.maxChars, record.maxLineLength, record.maxLines);
  };
  int lastShown = -1;
  for (int i = 0; i < count; ++i) {
    const ReferenceRecord& record = referenceTable[i];
    bool hasLimits = record.maxChars != 0 || record.maxLineLength != 0 || record.maxLines != 0;
    if (showable(record, i) && (i != 0 || hasLimits)) lastShown = i;
  }
  for (int i = 0; i < count; ++i) {
    const ReferenceRecord& record = referenceTable[i];
    bool hasLimits = record.maxChars != 0 || record.maxLineLength != 0 || record.maxLines != 0;
    if (record.textNumber == 0 && !hasLimits) continue;
    if (record.textNumber != 0 && record.textNumber != i) {
      writeCommentLine(sink, context, "Record %d holds text number %d (limits %d, %d, %d): no header can match it",
                       {i, record.textNumber, record.maxChars, record.maxLineLength, record.maxLines});
    } else if (!limitsFitHeader(record.maxChars, record.maxLineLength, record.maxLines)) {
      writeCommentLine(sink, context, "Record %d requires %s with limits %d, %d, %d, which no header can declare",
                       {i, record.textNumber == 0 ? "no text" : "its text", record.maxChars, record.maxLineLength,
                        record.maxLines});
    } else if (record.textNumber == 0 && i != 0) {
      writeCommentLine(sink, context, "Record %d requires no text but holds the limits %d, %d, %d",
                       {i, record.maxChars, record.maxLineLength, record.maxLines});
    } else {
      if (i == 0) writeCommentLine(sink, context, "Text 0 is never required; these are the limits it must declare", {});
      writeSkeletonText(sink, context, record, i, i == lastShown);
    }
  }
  if (lastShown >= 0 && referenceTable[lastShown].maxLineLength < 0) {
    writeOpenText(sink, context, referenceTable[lastShown], lastShown);
  }
}

int runReferenceMaker(int argc, char** argv) {
  consoleClaimStandardStreams();
  ToolOption options[] = {{"--list", false}, {"--force", false}};
  ParsedCommandLine commandLine = parseToolCommandLine(argc, argv, kKvatref, options);
  if (commandLine.outcome == CommandLineOutcome::answered) return endRun(0);
  if (commandLine.outcome == CommandLineOutcome::refused) return endRun(1);
  bool list = options[0].given;
  bool force = options[1].given;
  if (commandLine.operandCount != 1 || (list && force)) {
    printMessage(kKvatref.usage, {});
    return endRun(1);
  }
  char* name = commandLine.operands[0];
  TypedNameInUse typedName;
  bool typedNameKept = typedName.take(name);
  upperCaseName(name);
  std::size_t length = std::strlen(name);
  if (length < 3) {
    printMessage("\n FATAL Error: source name %s too short (3 characters at least)", {name});
    return endRun(1);
  }
  if (!typedNameKept) {
    printMessage(kNotEnoughMemory, {});
    return endRun(1);
  }

  referenceTable = static_cast<ReferenceRecord*>(allocateZeroed(kReferenceCapacity, sizeof(ReferenceRecord)));
  NameBuffer referenceName;
  if (referenceTable == nullptr || !referenceName.reserve(length)) {
    printMessage(kNotEnoughMemory, {});
    return endRun(1);
  }
  referenceFileName(name, referenceName.data());

  if (list) {
    int count = 0;
    if (!loadReferenceTable(name, &count)) return endRun(1);
    if (!consoleFlush()) return 1;
    static PrintedOutput output;
    writeSkeleton(referenceName.data(), count, printedOutputSink, &output);
    return finishPrintedOutput(output) ? endRun(0) : 1;
  }

  if (std::strcmp(name + length - 3, "REF") == 0) {
    printMessage("\n FATAL Error: %s would be overwritten by its own output", {name});
    return endRun(1);
  }
  auto* image = static_cast<std::uint8_t*>(allocateZeroed(kTextImageSize, 1));
  if (image == nullptr) {
    printMessage(kNotEnoughMemory, {});
    return endRun(1);
  }
  int count = collectReferences(name, image);
  if (count < 0) return endRun(1);
  if (!force && nameTaken(referenceName.data())) {
    printMessage("\n FATAL Error: %s exists; it is replaced only with --force", {referenceName.data()});
    return endRun(1);
  }
  if (!writeReferenceFile(referenceName.data(), count)) return endRun(1);
  printMessage("\n%s written: %d records for the texts of %s", {referenceName.data(), count, name});
  return endRun(0);
}
