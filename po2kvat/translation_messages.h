// po2kvat's messages kept as values: each printed as it is told and kept,
// with what a reader needs to show it at its text, for kvatview and tests.
#pragma once

#include <string>
#include <vector>

#include "cli/message.h"
#include "core/diagnostic.h"

// One message a translation told, as a value: what it is about and, for a
// broken limit, where.
struct TranslationFinding {
  int number = 0;                       // the text it is about; -1: the PO file or the run as a whole
  Severity severity = Severity::error;  // a fault of a fuzzy entry not taken is a warning
  // lineTooLong, tooManyLines or textTooLong for a broken limit (with the
  // numbers below, as the pass gives them); syntaxError for any other message.
  DiagnosticCode code = DiagnosticCode::syntaxError;
  int textLine = 0;  // the line of the text, from 1
  int column = 0;    // textTooLong: the first character past the budget, from 1
  long found = 0;
  long allowed = 0;
  std::string message;  // as printed, without its leading line end
};

// Where a broken limit is, for the finding kept of its message.
struct LimitAt {
  DiagnosticCode code;
  int textLine;
  int column;
  long found;
  long allowed;
};

// Prints one message about text `number` (-1: none) and keeps it in
// `findings`.
void tellTo(std::vector<TranslationFinding>& findings, int number, Severity severity, const char* format,
            MessageArgs args, const LimitAt* limit = nullptr);

// A piece of outside text in a message: its first line, at most 40 bytes,
// quoted (see quotedText).
std::string excerpt(const std::string& text);
