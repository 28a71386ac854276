/*
 * Tells the diagnostics of a tool's run in the chosen style and sums them up at the end. A tool
 * starts through startDiagnosedTool, which sets the style before anything is reported, then
 * reports through StyledDiagnostics, and finishes through endToolRun. The counts and the style are
 * kept for the whole process, so several sinks add to one summary; each sink also keeps counts of
 * its own. They are plain variables without locking and are not reset here.
 */
#include "report/run_diagnostics.h"

#include <cstring>
#include <string_view>

#include "cli/message.h"
#include "platform/console.h"
#include "report/kvat_diagnostics.h"

namespace {

// What every sink of the run was told, for a tool's summary, and the style
// its messages take.
int runErrors = 0;
int runWarnings = 0;
// Stays console until beginStyledOutput changes it; a sink's own style_ is separate and has to be
// given the same value.
DiagnosticStyle runStyle = DiagnosticStyle::console;

}  // namespace

// Everything that is not a warning counts as an error, fatal findings included.
void StyledDiagnostics::report(const Diagnostic& diagnostic) {
  if (diagnostic.severity == Severity::warning) {
    ++warnings_;
    ++runWarnings;
  } else {
    ++errors_;
    ++runErrors;
  }
  // Replaces only the console words, and only when a system error is known; otherwise the usual
  // wording is printed.
  if (style_ == DiagnosticStyle::console && names_.openFailureReason &&
      diagnostic.code == DiagnosticCode::fileUnopenable && diagnostic.systemError != 0) {
    printMessage("\n FATAL Error: unable to open %s: %s", {diagnostic.file, std::strerror(diagnostic.systemError)});
  } else if (style_ == DiagnosticStyle::console) {
    printDiagnostic(diagnostic);
  } else {
    // The line goes straight to consoleWrite, past printMessage, so the message lines are finished
    // first, as in endToolRun.
    finishMessageLines();
    // renderDiagnostic appends to the reused string; without this, earlier diagnostics would be
    // written again.
    line_.clear();
    renderDiagnostic(diagnostic, style_, names_, line_, buffers_);
    consoleWrite(line_.data(), line_.size());
    consoleEndMessage();
  }
  if (log_ != nullptr) logDiagnostic(*log_, diagnostic);
}

// Only json supplies a renderer for messages; the other styles pass null.
void beginStyledOutput(const char* program, DiagnosticStyle style) {
  runStyle = style;
  sendMessagesAsLines(program, style == DiagnosticStyle::json ? renderJsonMessageLine : nullptr);
}

// With 3 errors, 1 warning and `written` false the parts are "3 errors", ", ", "1 warning" and ";
// GAME.CXT not written". The comma needs both counts to be above 0.
std::string gnuSummary(const char* shownSource, int errors, int warnings, const char* product, bool written) {
  std::string summary = shownSource;
  summary += ": ";
  StringSink sink(summary);
  if (errors > 0) formatMessage(sink, errors == 1 ? "%d error" : "%d errors", {errors});
  if (errors > 0 && warnings > 0) summary += ", ";
  if (warnings > 0) formatMessage(sink, warnings == 1 ? "%d warning" : "%d warnings", {warnings});
  if (errors == 0 && warnings == 0) summary += "no errors";
  formatMessage(sink, written ? "; %s written\n" : "; %s not written\n", {product});
  return summary;
}

void countToldMessage(Severity severity) {
  if (severity == Severity::warning) {
    ++runWarnings;
  } else {
    ++runErrors;
  }
}

bool messagesNameTheirKind() { return runStyle == DiagnosticStyle::gnu; }

const char* errorKindWords() { return messagesNameTheirKind() ? "error: " : ""; }

// The one error is assumed only when none was counted: status 1 with no errors gives "1 error",
// with 3 it stays 3. Whether the product was written is judged by the status alone.
int endToolRun(int status, const char* shownSource, const char* product) {
  if (runStyle == DiagnosticStyle::gnu) {
    // A failure told as a message, outside the sinks, counts as well.
    int errors = status != 0 && runErrors == 0 ? 1 : runErrors;
    std::string summary = gnuSummary(shownSource, errors, runWarnings, product, status == 0);
    finishMessageLines();
    consoleWrite(summary.data(), summary.size());
  }
  return endRun(status);
}

std::optional<DiagnosticStyle> startToolDiagnostics(const ToolOption& option, const ProgramAbout& program) {
  if (!option.given) return DiagnosticStyle::console;
  std::optional<DiagnosticStyle> style = diagnosticStyleNamed(option.value);
  if (!style) {
    // Told before any style is set, so it appears in the console form.
    printMessage("\n FATAL Error: --diagnostics takes console, gnu or json, not %s", {option.value});
    printMessage("%s", {program.usage});
    return std::nullopt;
  }
  if (*style != DiagnosticStyle::console) beginStyledOutput(program.name, *style);
  return style;
}

// `diagnostics` is read only after startTool has gone over `options`, so it should refer to an
// element of that span and not to a copy.
DiagnosedToolStart startDiagnosedTool(int argc, char** argv, const ProgramAbout& program,
                                      std::span<ToolOption> options, const ToolOption& diagnostics) {
  ToolStart start = startTool(argc, argv, program, options);
  if (start.finished) return {start.commandLine, DiagnosticStyle::console, start.finished};
  std::optional<DiagnosticStyle> style = startToolDiagnostics(diagnostics, program);
  // The run is ended here, so the caller must return `finished` and not end it again.
  if (!style) return {start.commandLine, DiagnosticStyle::console, endRun(1)};
  return {start.commandLine, *style, std::nullopt};
}
