// The diagnostics in the forms other programs read: "gnu"
// (FILE:LINE:COLUMN: error: MESSAGE, as compilers write them, for editors
// and build tools) and "json" (JSON Lines, one object per diagnostic), with
// the numbers in words shared by every program. kvat's own console form is
// in kvat_diagnostics.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/command_line.h"
#include "core/diagnostic.h"
#include "files/error_log.h"

// Which form the diagnostics of a run take (--diagnostics=).
enum class DiagnosticStyle : std::uint8_t {
  console,  // the program's established form
  gnu,      // FILE:LINE:COLUMN: error: MESSAGE lines on the standard error
  json,     // JSON Lines on the standard error
};

// The style named by an option's value: "console", "gnu" or "json".
std::optional<DiagnosticStyle> diagnosticStyleNamed(std::string_view value);

// How a run names its files in these forms.
struct DiagnosticNames {
  const char* program = "kvat";  // leads a line about no file of its own
  const char* runName = "";      // the source as the run names it (the diagnostics' `file`)
  const char* shownSource = "";  // ... and as these forms show it: as typed, or --display-name
  // In the console form, a file that could not be opened is told with the
  // system's reason (the tools' own form; kvat's words stay as they are).
  bool openFailureReason = false;
};

// A file the run derives from its source, named as the host finds it, or
// as it would be created.
std::string shownFileName(const char* file);

// The words of a diagnostic with its numbers: the MESSAGE of both forms.
std::string diagnosticMessage(const Diagnostic& diagnostic, const DiagnosticNames& names);

// The buffers a renderer reuses from one diagnostic to the next, so that a
// run of many diagnostics allocates once.
struct RenderBuffers {
  std::string message;
  std::string file;
  std::string noteFile;
  std::string noteMessage;
  std::int64_t noteHeaderLine = 0;  // the header line noteMessage names; 0: none
};

// Appends `diagnostic` in `style` (gnu or json) to `out`: its line (LF
// ended), and in gnu the lines of its notes after it.
void renderDiagnostic(const Diagnostic& diagnostic, DiagnosticStyle style, const DiagnosticNames& names,
                      std::string& out, RenderBuffers& buffers);
void renderDiagnostic(const Diagnostic& diagnostic, DiagnosticStyle style, const DiagnosticNames& names,
                      std::string& out);

// Appends `text` to `out` as a JSON string, quotes included: every byte
// sequence that is not UTF-8 as U+FFFD.
void appendJsonString(std::string_view text, std::string& out);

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
