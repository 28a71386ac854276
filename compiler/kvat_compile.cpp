/*
 * Compiles one source under an error log. The source is opened, its reference file loaded and the
 * log begun before any line is compiled; a failure up to then is told on the console and ends the
 * run. After that the result of the pass alone decides whether the log is committed or dropped.
 */
#include "compiler/kvat_compile.h"

#include <cstring>

#include "compiler/compilation_pass.h"
#include "compiler/error_log.h"
#include "compiler/kvat_diagnostics.h"
#include "compiler/line_reader.h"
#include "compiler/message.h"
#include "platform/name_buffer.h"
#include "compiler/reference_file.h"

namespace {

// Reports a fatal finding about the file `name` in kvat's words.
void reportFileFault(DiagnosticCode code, const char* name) {
  Diagnostic diagnostic{code, Severity::fatal};
  diagnostic.file = name;
  printDiagnostic(diagnostic);
}

}  // namespace

std::optional<std::uint16_t> compileWithErrorLog(const char* sourceName, std::span<std::uint8_t> image,
                                                 ReferenceTable& table, FileIdentity& identity) {
  OpenStream source(openFileForReading(sourceName));
  if (source == nullptr) {
    reportFileFault(DiagnosticCode::fileUnopenable, sourceName);
    return std::nullopt;
  }
  // Taken from the open stream, not the name, so it describes the very file that is read.
  identity = identifyOpenFile(source.get());
  KvatDiagnostics console;
  if (!loadReferenceFile(table, sourceName, console)) return std::nullopt;
  NameBuffer logName;
  if (!logName.reserve(std::strlen(sourceName))) {
    printMessage(kNotEnoughMemory, {});
    return std::nullopt;
  }
  errorLogName(sourceName, logName.data());
  ErrorLog log;
  if (!createErrorLog(log, logName.data(), source.get())) {
    reportFileFault(DiagnosticCode::fileUnopenable, logName.data());
    return std::nullopt;
  }
  // Unlike the console object above, this one is given the log, which had to exist first.
  KvatDiagnostics findings(&log);
  PassSetup setup;
  setup.sourceName = sourceName;
  setup.table = &table;
  setup.sink = &findings;
  SourceReader reader;
  openSourceReader(reader, source.get());
  std::optional<std::uint16_t> laid = compileLines(reader, image, setup);
  // The reader still refers to this stream, so no line may be read from here on.
  source.reset();
  if (!laid) {
    // The log keeps what it holds; one that could not be written whole is
    // told, since the errors it should hold are then lost.
    if (!commitErrorLog(log)) reportFileFault(DiagnosticCode::logUnwritable, logName.data());
    return std::nullopt;
  }
  // Two steps for two files: the log begun in this run, then one an earlier run may have left
  // under the name.
  discardErrorLog(log);
  removeErrorLog(logName.data());
  return laid;
}
