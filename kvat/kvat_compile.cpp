/*
 * Wraps one compile pass in the life of its error log. The source is opened and identified, the
 * reference records are loaded and the log is created; a failure in any of these steps returns
 * nothing before a line is compiled. The result of the pass then decides whether the log is
 * committed or discarded.
 */
#include "kvat/kvat_compile.h"

#include <cerrno>
#include <cstring>

#include "cli/message.h"
#include "core/compilation_pass.h"
#include "core/line_reader.h"
#include "files/error_log.h"
#include "files/reference_file.h"
#include "platform/name_buffer.h"


std::optional<std::uint16_t> compileWithErrorLog(const char* sourceName, std::span<std::uint8_t> image,
                                                 ReferenceTable& table, FileIdentity& identity,
                                                 StyledDiagnostics* findings, LineTranscoder* transcoder) {
  DiagnosticNames consoleNames;
  StyledDiagnostics console(DiagnosticStyle::console, consoleNames);
  StyledDiagnostics& told = findings != nullptr ? *findings : console;
  OpenStream source(openFileForReading(sourceName));
  if (source == nullptr) {
    reportFileFault(told, DiagnosticCode::fileUnopenable, sourceName, 0, errno);
    return std::nullopt;
  }
  identity = identifyOpenFile(source.get());
  if (!loadReferenceFile(table, sourceName, told)) return std::nullopt;
  NameBuffer logName;
  if (!logName.reserve(std::strlen(sourceName))) {
    printMessage(kNotEnoughMemory, {});
    return std::nullopt;
  }
  errorLogName(sourceName, logName.data());
  ErrorLog log;
  if (!createErrorLog(log, logName.data(), source.get())) {
    reportFileFault(told, DiagnosticCode::fileUnopenable, logName.data(), 0, errno);
    return std::nullopt;
  }
  // `log` is a local while `findings` belongs to the caller, so the pointer lent here is taken
  // back right after the pass. That also keeps a failed commit from being told to the very log
  // that failed.
  told.keepLog(&log);
  PassSetup setup;
  setup.sourceName = sourceName;
  setup.table = &table;
  setup.sink = &told;
  setup.transcoder = transcoder;
  SourceReader reader;
  openSourceReader(reader, source.get());
  std::optional<std::uint16_t> laid = compileLines(reader, image, setup);
  told.keepLog(nullptr);
  // The reader draws on this stream, so it is closed only once the pass is over.
  source.reset();
  // This tests whether there is a result, not its value: a pass that lays 0 bytes still counts as
  // clean.
  if (!laid) {
    // The log keeps what it holds; one that could not be written whole is
    // told, since the errors it should hold are then lost.
    if (!commitErrorLog(log)) reportFileFault(told, DiagnosticCode::logUnwritable, logName.data());
    return std::nullopt;
  }
  discardErrorLog(log);
  removeErrorLog(logName.data());
  return laid;
}
