/*
 * Turns a command line into one pass over one compiled file: the options are checked, the file is
 * read whole into a buffer, a numbering is chosen, and the source is printed on the standard
 * output. Each stage ends the run with a failing status as soon as something is wrong, so later
 * stages can rely on what earlier ones set up. The numbering comes from a reference file when one
 * is used, otherwise from the number given with --first, or 0.
 */
#include "unkvat_run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/command_line.h"
#include "cli/tool_support.h"
#include "decompiler.h"
#include "files/reference_file.h"
#include "files/source_writer.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/name_buffer.h"
#include "report/kvat_diagnostics.h"
#include "report/run_diagnostics.h"

namespace {

const ProgramAbout kUnkvat = {
    "unkvat",
    "\nusage: unkvat [--no-ref] [--first N] [--charset CP] [--source-charset ENC] FILENAME.CXT"
    "\n       prints the source that kvat compiles into FILENAME.CXT, against"
    "\n       FILENAME.REF when there is one; --first N numbers the texts from N without it;"
    "\n       --source-charset UTF-8 prints it in UTF-8 (the texts' bytes are of --charset)"};

// A text number: decimal digits only, 0 to 1999.
bool parseFirst(const char* text, int& value) {
  value = 0;
  if (*text == '\0') return false;
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9') return false;
    value = value * 10 + (*text - '0');
    // Checking after each digit, not once at the end, keeps a long digit string from overflowing
    // the int. "2000" reaches 200 after three digits, then 200 * 10 + 0 = 2000 and is refused;
    // "007" passes as 7.
    if (value >= kReferenceCapacity) return false;
  }
  return true;
}

// unkvat's options, by name.
struct DecompilerOptions {
  DecompilerOptions() = default;
  // The reference members point into this object's own array. A default copy would leave them
  // bound to the array of the object copied from, so copying is ruled out.
  DecompilerOptions(const DecompilerOptions&) = delete;
  DecompilerOptions& operator=(const DecompilerOptions&) = delete;

  ToolOption all[6] = {{"--no-ref", false},  {"--first", true},          kDiagnosticsOption, kDisplayNameOption,
                       {"--charset", true}, {"--source-charset", true}};
  // These names are tied to positions in the array, so reordering its entries means changing the
  // indexes too.
  ToolOption& noReference = all[0];
  ToolOption& first = all[1];
  ToolOption& diagnostics = all[2];
  ToolOption& displayName = all[3];
  ToolOption& charset = all[4];
  ToolOption& sourceCharset = all[5];
};

}  // namespace

int runDecompiler(int argc, char** argv) {
  DecompilerOptions options;
  DiagnosedToolStart start = startDiagnosedTool(argc, argv, kUnkvat, options.all, options.diagnostics);
  // A value here is the exit status of a run that has already ended.
  if (start.finished) return *start.finished;
  ParsedCommandLine& commandLine = start.commandLine;
  bool noReference = options.noReference.given;
  bool firstGiven = options.first.given;
  int first = 0;
  if (firstGiven && !parseFirst(options.first.value, first)) {
    printMessage("\n FATAL Error: --first takes a text number from 0 to 1999", {});
    return endRun(1);
  }
  if (commandLine.operandCount != 1) {
    printMessage("%s", {kUnkvat.usage});
    return endRun(1);
  }
  SourceCharset charset;
  LineTranscoder* transcoder = nullptr;
  if (!takeSourceCharset(options.charset.value, options.sourceCharset.value, charset, transcoder, kUnkvat.usage)) return endRun(1);
  // The name as typed, before the run upper-cases it.
  std::string shown = options.displayName.given ? options.displayName.value : commandLine.operands[0];
  RunName runName;
  runName.take(commandLine.operands[0]);
  char* name = runName.name();
  StyledDiagnostics findings(start.style, {kUnkvat.name, name, shown.c_str(), true});
  // What the gnu form's summary says was written, or not.
  constexpr const char* kProduct = "its source";
  auto finish = [&](int status) { return endToolRun(status, shown.c_str(), kProduct); };
  if (!runName.accept(NameRules{"file name"})) return finish(1);
  std::size_t length = std::strlen(name);

  // One byte more than the largest compiled file tells a longer one.
  auto* bytes = static_cast<std::uint8_t*>(allocateForRun(kLargestCompiledFile + 1, 1));
  if (bytes == nullptr) return finish(1);
  NameBuffer referenceName;
  if (!referenceName.reserve(length)) {
    printMessage(kNotEnoughMemory, {});
    return finish(1);
  }
  std::FILE* file = openFileForReading(name);
  if (file == nullptr) {
    Diagnostic failed{DiagnosticCode::fileUnopenable, Severity::fatal};
    failed.file = name;
    // Taken straight after the failed open, before another library call can change errno.
    failed.systemError = errno;
    findings.report(failed);
    return finish(1);
  }
  std::size_t size = std::fread(bytes, 1, kLargestCompiledFile + 1, file);
  // A short count from fread means either end of file or an error; only the stream can tell which,
  // so it is asked before it is closed.
  bool readFailed = std::ferror(file) != 0;
  std::fclose(file);
  if (readFailed) {
    printMessage("\n FATAL Error: can't read file %s", {name});
    return finish(1);
  }
  if (!compiledFileFits(name, size, &findings)) return finish(1);

  Numbering numbering;
  numbering.first = first;
  referenceFileName(name, referenceName.data());
  // Only the pointer is stored, so referenceName must outlive the use of numbering below.
  numbering.referenceName = referenceName.data();
  // With --no-ref the reference file is not even looked for. Without it, an existing file supplies
  // the numbers and rules out --first; if there is none, the table stays unset and --first 100
  // works on its own.
  if (!noReference && nameTaken(referenceName.data())) {
    if (firstGiven) {
      printMessage("\n FATAL Error: %s gives the numbers; --first needs --no-ref", {referenceName.data()});
      return finish(1);
    }
    ReferenceTable* table = allocateReferenceTable();
    if (table == nullptr) return finish(1);
    if (!loadReferenceFile(*table, name, findings)) return finish(1);
    numbering.table = table;
  }
  auto* space = static_cast<DecompilerSpace*>(allocateForRun(1, sizeof(DecompilerSpace)));
  if (space == nullptr) return finish(1);
  static PrintedOutput output;
  // The charset is passed only when a transcoder was set; otherwise the null pointer says that
  // none applies.
  if (!decompileFile(name, {bytes, size}, numbering, *space, output, &findings,
                     transcoder != nullptr ? &charset : nullptr)) {
    return finish(1);
  }
  // Messages are completed and flushed before the printed output is finished, and status 0 is
  // reached only when both succeed. A failed flush returns 1 directly, without going through
  // finish.
  finishMessageLines();
  if (!consoleFlush()) return 1;
  if (!finishPrintedOutput(output)) {
    printMessage(kCantWriteStandardOutput, {});
    return finish(1);
  }
  return finish(0);
}
