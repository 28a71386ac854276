// The diagnostics of a tool's run: the sink in the style --diagnostics asks
// for, what every sink of the run was told, and the gnu style's summary at
// the end.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "cli/command_line.h"
#include "cli/tool_support.h"
#include "core/diagnostic.h"
#include "files/error_log.h"
#include "report/diagnostic_format.h"

// A sink for a run in any style: the console form through kvat's sink, the
// others as lines on the console stream (the standard error, with plain
// line feeds: see beginStyledOutput). Errors and warnings also go to the
// log when one is kept. Counts what it is told.
class StyledDiagnostics final : public DiagnosticSink {
 public:
  StyledDiagnostics(DiagnosticStyle style, const DiagnosticNames& names) : style_(style), names_(names) {}
  void report(const Diagnostic& diagnostic) override;
  void keepLog(ErrorLog* log) { log_ = log; }
  DiagnosticStyle style() const { return style_; }
  const DiagnosticNames& names() const { return names_; }
  int errors() const { return errors_; }
  int warnings() const { return warnings_; }

 private:
  DiagnosticStyle style_;
  DiagnosticNames names_;
  ErrorLog* log_ = nullptr;
  int errors_ = 0;
  int warnings_ = 0;
  std::string line_;
  RenderBuffers buffers_;
};

// Sends the messages of the rest of the run to the standard error as lines
// that end in a plain LF (see sendMessagesAsLines): in the gnu style a fatal
// one led by `program`, in the json style each line an object of its own
// (code "message", severity "error" or "note", no file).
void beginStyledOutput(const char* program, DiagnosticStyle style);

// The options of a tool that reports on a file, to be given to
// parseToolCommandLine after its own.
constexpr ToolOption kDiagnosticsOption = {"--diagnostics", true};
constexpr ToolOption kDisplayNameOption = {"--display-name", true};

// The style a tool's --diagnostics option asks for (console when not
// given), its messages sent as lines in the gnu and json styles; nothing
// after the message and the usage when the value names no style.
std::optional<DiagnosticStyle> startToolDiagnostics(const ToolOption& option, const ProgramAbout& program);

// The gnu style's last line: "game.txt: 3 errors, 1 warning; GAME.CXT not
// written". `errors` counts the failures told outside the sink too.
std::string gnuSummary(const char* shownSource, int errors, int warnings, const char* product, bool written);

// True in the gnu style: a tool's message about a place of a file then
// names its kind ("de.po:18: error: ...", "de.po:18: warning: ..."), as
// editors read it; the console form names errors with no kind.
bool messagesNameTheirKind();

// "error: " when messagesNameTheirKind(), else nothing: for a message that
// reads "NAME: %serror's words".
const char* errorKindWords();

// Counts, for a tool's summary, an error or a warning told as a message
// rather than through a sink.
void countToldMessage(Severity severity);

// Ends a tool's run with `status` (see endRun); in the gnu style after its
// summary, which counts what every sink of the run was told (a failure told
// only as a message counts as one error) and says whether `product` was
// written.
int endToolRun(int status, const char* shownSource, const char* product);

// How a tool that reports on a file begins its run: startTool, then the
// style its `diagnostics` option asks for.
struct DiagnosedToolStart {
  ParsedCommandLine commandLine;
  DiagnosticStyle style = DiagnosticStyle::console;
  // The status the run ended with when it is over already (see ToolStart);
  // 1 also after a --diagnostics value that names no style, which was told.
  std::optional<int> finished;
};
DiagnosedToolStart startDiagnosedTool(int argc, char** argv, const ProgramAbout& program,
                                      std::span<ToolOption> options, const ToolOption& diagnostics);
