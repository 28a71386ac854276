#include "reference_maker.h"

#include <cstring>
#include <optional>
#include <string>

#include "charset/source_charset.h"
#include "cli/command_line.h"
#include "cli/tool_support.h"
#include "core/compilation_pass.h"
#include "core/reference_table.h"
#include "core/source_format.h"
#include "files/reference_file.h"
#include "files/source_file.h"
#include "files/source_writer.h"
#include "files/whole_file.h"
#include "platform/console.h"
#include "platform/name_buffer.h"
#include "report/kvat_diagnostics.h"
#include "report/run_diagnostics.h"

namespace {

// What the pass's headers make of a table when there is no reference file:
// every header the pass takes (its number in the table's range) is the
// record of its number.
class Recorder final : public PassObserver {
 public:
  explicit Recorder(ReferenceTable& table) : table_(table) {}
  void header(const HeaderSeen& seen) override {
    const TextHeader& header = seen.header;
    table_.setRecord(header.textNumber, {header.textNumber, header.maxChars, header.maxLineLength, header.maxLines});
    highestHeader_ = header.textNumber;
  }
  int highestHeader() const { return highestHeader_; }

 private:
  ReferenceTable& table_;
  int highestHeader_ = -1;
};

const ProgramAbout kKvatref = {
    "kvatref",
    "\nusage: kvatref [--force] [--charset CP] [--source-charset ENC] FILENAME.TXT"
    "\n       kvatref --list FILENAME.REF"
    "\n       writes FILENAME.REF for the texts of FILENAME.TXT, or prints the texts"
    "\n       FILENAME.REF requires as the skeleton of a source"};

// Writes the header and the "[End]" of the text a record requires. A text
// whose line length holds no line (every line is at least empty, and every
// text ends in its [End]) is in no source: a comment says so.
void writeSkeletonText(ByteSink& sink, const ReferenceRecord& record, int position) {
  if (record.maxLineLength < 0) {
    writeCommentLine(sink, "Text %d: its line length %d holds no line, so no source can hold it",
                     {position, record.maxLineLength});
    return;
  }
  writeHeaderLine(sink, {static_cast<std::int16_t>(position), record.maxChars, record.maxLineLength,
                                  record.maxLines});
  writeSourceLine(sink, {kEndMark, kEndMarkLength});
}

// True when the pass takes the emptiest text, a lone end mark, under the
// limits of `record` as text `position`: then a source can hold that text,
// since every other lays as much or more.
bool holdsAnyText(const ReferenceRecord& record, int position) {
  std::uint8_t nul[1];
  TextHeader header = {static_cast<std::int16_t>(position), record.maxChars, record.maxLineLength, record.maxLines};
  return compileText(header, {kEndMark, kEndMarkLength}, nul).has_value();
}

}  // namespace

int collectReferences(const char* sourceName, ReferenceTable& table, std::uint8_t* image, FileIdentity* source,
                      DiagnosticSink* sink, LineTranscoder* transcoder) {
  Recorder recorder(table);
  KvatDiagnostics console;
  PassSetup setup;
  setup.sourceName = sourceName;
  setup.observer = &recorder;
  setup.sink = sink != nullptr ? sink : &console;
  setup.transcoder = transcoder;
  if (!compileSourceFile({image, kTextImageSize}, setup, ReferenceFile::ignored, source)) return -1;
  return recorder.highestHeader() + 1;
}

bool writeReferenceFile(const char* name, const ReferenceTable& table, int count, const FileIdentity* source) {
  std::uint8_t bytes[2 + 8 * kReferenceCapacity];
  std::size_t size = 0;
  auto put = [&](std::int16_t value) {
    auto bits = static_cast<std::uint16_t>(value);
    bytes[size++] = static_cast<std::uint8_t>(bits & 0xFF);
    bytes[size++] = static_cast<std::uint8_t>(bits >> 8);
  };
  put(static_cast<std::int16_t>(count));
  for (int i = 0; i < count; ++i) {
    const ReferenceRecord& record = table.record(i);
    put(record.textNumber);
    put(record.maxChars);
    put(record.maxLineLength);
    put(record.maxLines);
  }
  // Never in place: the contract a program depends on is replaced whole or
  // stays as it was.
  return writeWholeFile(name, {{bytes, size}}, source, InPlace::refused);
}

void writeSkeleton(const char* referenceName, const ReferenceTable& table, int count, ByteSink& sink) {
  writeCommentLine(sink, "Skeleton of %s, %d records: each text goes before its [End].",
                   {shownName(referenceName), count});
  // A header shows a record only when the record requires its own number
  // (text 0: requires nothing) with limits a header can declare.
  for (int i = 0; i < count; ++i) {
    const ReferenceRecord& record = table.record(i);
    bool hasLimits = record.maxChars != 0 || record.maxLineLength != 0 || record.maxLines != 0;
    if (record.textNumber == 0 && !hasLimits) continue;
    if (record.textNumber != 0 && record.textNumber != i) {
      writeCommentLine(sink, "Record %d holds text number %d (limits %d, %d, %d): no header can match it",
                       {i, record.textNumber, record.maxChars, record.maxLineLength, record.maxLines});
    } else if (!limitsFitHeader(record.maxChars, record.maxLineLength, record.maxLines)) {
      writeCommentLine(sink, "Record %d requires %s with limits %d, %d, %d, which no header can declare",
                       {i, record.textNumber == 0 ? "no text" : "its text", record.maxChars, record.maxLineLength,
                        record.maxLines});
    } else if (record.textNumber == 0 && i != 0) {
      writeCommentLine(sink, "Record %d requires no text but holds the limits %d, %d, %d",
                       {i, record.maxChars, record.maxLineLength, record.maxLines});
    } else {
      if (i == 0) writeCommentLine(sink, "Text 0 is never required; these are the limits it must declare", {});
      writeSkeletonText(sink, record, i);
    }
  }
}

ReferenceVerdict judgeReference(const ReferenceTable& table, int count) {
  ReferenceVerdict verdict;
  for (int i = 0; i < count; ++i) {
    const ReferenceRecord& record = table.record(i);
    bool required = record.textNumber != 0 && record.textNumber == i;
    if (recordBarsEverySource(record, i) || (required && !holdsAnyText(record, i))) return {ReferenceFault::noSource, i};
    if (i == 0 && record.textNumber == 0 && (recordRefusesTextZero(record) || !holdsAnyText(record, 0))) {
      verdict = {ReferenceFault::textZeroRefused, 0};
    }
  }
  return verdict;
}

namespace {

// kvatref's options, by name.
struct ReferenceMakerOptions {
  ReferenceMakerOptions() = default;
  ReferenceMakerOptions(const ReferenceMakerOptions&) = delete;
  ReferenceMakerOptions& operator=(const ReferenceMakerOptions&) = delete;

  ToolOption all[6] = {{"--list", false},   {"--force", false},         kDiagnosticsOption, kDisplayNameOption,
                       {"--charset", true}, {"--source-charset", true}};
  ToolOption& list = all[0];
  ToolOption& force = all[1];
  ToolOption& diagnostics = all[2];
  ToolOption& displayName = all[3];
  ToolOption& charset = all[4];
  ToolOption& sourceCharset = all[5];
};

}  // namespace

int runReferenceMaker(int argc, char** argv) {
  ReferenceMakerOptions options;
  DiagnosedToolStart start = startDiagnosedTool(argc, argv, kKvatref, options.all, options.diagnostics);
  if (start.finished) return *start.finished;
  ParsedCommandLine& commandLine = start.commandLine;
  bool list = options.list.given;
  bool force = options.force.given;
  if (commandLine.operandCount != 1 || (list && force)) {
    printMessage("%s", {kKvatref.usage});
    return endRun(1);
  }
  // The name as typed, before the run upper-cases it.
  std::string shown = options.displayName.given ? options.displayName.value : commandLine.operands[0];
  RunName runName;
  runName.take(commandLine.operands[0]);
  char* name = runName.name();
  StyledDiagnostics findings(start.style, {kKvatref.name, name, shown.c_str(), true});
  // What the gnu form's summary says was written, or not.
  std::string product = list ? "the skeleton" : "the reference file";
  auto finish = [&](int status) { return endToolRun(status, shown.c_str(), product.c_str()); };
  // A source is named as kvat takes it; its output is never the source.
  NameRules rules = {"source name", true, "\n FATAL Error: %s would be overwritten by the compiled file kvat makes of it",
                     "REF"};
  if (!runName.accept(list ? NameRules{} : rules)) return finish(1);
  std::size_t length = std::strlen(name);

  ReferenceTable* tableSpace = allocateReferenceTable();
  if (tableSpace == nullptr) return finish(1);
  ReferenceTable& table = *tableSpace;
  NameBuffer referenceName;
  if (!referenceName.reserve(length)) {
    printMessage(kNotEnoughMemory, {});
    return finish(1);
  }
  referenceFileName(name, referenceName.data());
  if (!list) product = shownFileName(referenceName.data());

  if (list) {
    int count = 0;
    if (!loadReferenceFile(table, name, findings, &count)) return finish(1);
    finishMessageLines();
  if (!consoleFlush()) return 1;
    static PrintedOutput output;
    writeSkeleton(referenceName.data(), table, count, output);
    if (!finishPrintedOutput(output)) {
      printMessage(kCantWriteStandardOutput, {});
      return finish(1);
    }
    // The skeleton's reference file would compile sources this one refuses:
    // no script may take the skeleton for the contract.
    ReferenceVerdict verdict = judgeReference(table, count);
    if (verdict.fault == ReferenceFault::noSource) {
      printMessage("\n FATAL Error: %s can compile no source (record %d)", {referenceName.data(), verdict.record});
      return finish(1);
    }
    if (verdict.fault == ReferenceFault::textZeroRefused) {
      printMessage("\n FATAL Error: %s refuses every text 0 (record 0)", {referenceName.data()});
      return finish(1);
    }
    return finish(0);
  }

  auto* image = static_cast<std::uint8_t*>(allocateForRun(kTextImageSize, 1));
  if (image == nullptr) return finish(1);
  FileIdentity source;
  SourceCharset charset;
  LineTranscoder* transcoder = nullptr;
  if (!takeSourceCharset(options.charset.value, options.sourceCharset.value, charset, transcoder, kKvatref.usage)) return finish(1);
  int count = collectReferences(name, table, image, &source, &findings, transcoder);
  if (count < 0) return finish(1);
  if (!force && nameTaken(referenceName.data())) {
    printMessage("\n FATAL Error: %s exists; it is replaced only with --force", {referenceName.data()});
    return finish(1);
  }
  if (!writeReferenceFile(referenceName.data(), table, count, &source)) return finish(1);
  printMessage("\n%s written: %d records for the texts of %s", {referenceName.data(), count, name});
  return finish(0);
}
