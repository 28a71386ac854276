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

// A message of `program` (not about a place of a file) as a json line: code
// "message", severity "error" when `fatal`, else "note", no file.
void renderJsonMessageLine(const char* program, std::string_view words, bool fatal, std::string& out);
