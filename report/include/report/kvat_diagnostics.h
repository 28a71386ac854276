// kvat's words for the diagnostics of the core: the console form
// (" NAME.TXT(12): Error: ...") and the form of the error log
// (" NAME.TXT (12) Error: ..."), rendered from the same value.
#pragma once

#include <cstdint>

#include "cli/message.h"
#include "core/diagnostic.h"
#include "files/error_log.h"

// Which of kvat's forms.
enum class DiagnosticForm : std::uint8_t {
  console,  // "\n NAME.TXT(12): Error: ...", every diagnostic
  log,      // "\r\n NAME.TXT (12) Error: ...", errors and warnings
};

// Writes `diagnostic` in `form` to `sink`; nothing when the form has none
// for it.
void formatDiagnostic(const Diagnostic& diagnostic, DiagnosticForm form, ByteSink& sink);

// Prints `diagnostic` in the console form.
void printDiagnostic(const Diagnostic& diagnostic);

// Appends the log form of an error or a warning to `log`; a fatal finding
// has none.
void logDiagnostic(ErrorLog& log, const Diagnostic& diagnostic);

// kvat's sink: every diagnostic on the console, and every error and warning
// also in the log when one is kept.
class KvatDiagnostics final : public DiagnosticSink {
 public:
  explicit KvatDiagnostics(ErrorLog* log = nullptr) : log_(log) {}
  void report(const Diagnostic& diagnostic) override;

 private:
  ErrorLog* log_;
};
