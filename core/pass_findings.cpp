// The findings of the pass: where they stand, those held back to the end of
// their text, and the checks of an abandoned text's lines.
#include <cstring>
#include <utility>

#include "pass_state.h"

namespace {

// The byte of a line as written (UTF-8) where its `column`-th character
// stands, from 1; past its end, the bytes run on as characters.
int byteColumnOf(std::string_view written, int column) {
  std::size_t at = 0;
  for (int counted = 1; counted < column; ++counted) {
    if (at >= written.size()) {
      at += static_cast<std::size_t>(column - counted);
      break;
    }
    // A byte whose top bits are 10 continues the character before it: in "éa", column 2 steps over
    // both bytes of é and gives byte 3.
    ++at;
    while (at < written.size() && (static_cast<unsigned char>(written[at]) & 0xC0) == 0x80) ++at;
  }
  return static_cast<int>(at) + 1;
}

}  // namespace

void report(PassState& pass, const Diagnostic& diagnostic) {
  // A fatal finding counts as an error too; only a warning leaves the pass unfailed.
  if (diagnostic.severity != Severity::warning) {
    pass.errorSeen = true;
    ++pass.errorsTold;
  }
  pass.sink.report(diagnostic);
}

Diagnostic findingAt(const PassState& pass, DiagnosticCode code, std::optional<std::string_view> line, int column,
                     FindingScope scope) {
  Diagnostic diagnostic{code, Severity::error};
  diagnostic.file = pass.sourceName;
  diagnostic.line = pass.lineNumber;
  diagnostic.column = column;
  diagnostic.quoted = line.value_or(std::string_view());
  if (!pass.written.empty() && line) {
    diagnostic.quoted = pass.written;
    diagnostic.byteColumn = byteColumnOf(pass.written, column);
  }
  // A closing line's finding belongs to the text it has already left.
  if (inAText(pass) || scope == FindingScope::text) {
    diagnostic.textNumber = pass.header.textNumber;
    diagnostic.textLine = pass.textLines;
    // After a refused header the finding still carries the text's number and header line, but not
    // the header's fields.
    if (pass.reading != Reading::refused) diagnostic.header = pass.header;
    diagnostic.headerLine = pass.headerLine;
  }
  return diagnostic;
}

void holdLimitFinding(PassState& pass, DiagnosticCode code, std::string_view line, int column, int textLine) {
  HeldFinding& held = code == DiagnosticCode::textTooLong ? pass.heldBudget : pass.heldLines;
  // The line as written is quoted; it is gone by the time the finding is told.
  std::string_view shown = pass.written.empty() ? line : pass.written;
  held.quotedLength = shown.size() < sizeof held.quoted ? shown.size() : sizeof held.quoted;
  if (held.quotedLength > 0) std::memcpy(held.quoted, shown.data(), held.quotedLength);
  Diagnostic diagnostic =
      findingAt(pass, code, std::string_view(held.quoted, held.quotedLength), column, FindingScope::text);
  // findingAt quotes pass.written when there is one, and that view does not outlast the line, so
  // the quote is set back to the slot's own copy.
  diagnostic.quoted = std::string_view(held.quoted, held.quotedLength);
  // The caller may already have moved pass.textLines on to the next line, so the number it saved
  // replaces the one findingAt took.
  diagnostic.textLine = textLine;
  diagnostic.allowed = code == DiagnosticCode::textTooLong ? pass.charBudget : pass.header.maxLines;
  held.diagnostic = diagnostic;
  // The error is counted while it is held, since tellHeldFindings hands it straight to the sink;
  // passing it through report there would count it twice.
  pass.errorSeen = true;
  ++pass.errorsTold;
}

void tellHeldFindings(PassState& pass) {
  HeldFinding* first = &pass.heldBudget;
  HeldFinding* second = &pass.heldLines;
  if (first->diagnostic) first->diagnostic->found = pass.textChars;
  if (second->diagnostic) second->diagnostic->found = pass.textLines;
  // The comparison is strict, so two findings on the same line are told with the budget's first.
  if (first->diagnostic && second->diagnostic && second->diagnostic->line < first->diagnostic->line) {
    std::swap(first, second);
  }
  for (HeldFinding* held : {first, second}) {
    if (held->diagnostic) pass.sink.report(*held->diagnostic);
    held->diagnostic.reset();
  }
}

void reportImageFull(PassState& pass, std::string_view line, int column, FindingScope scope) {
  report(pass, findingAt(pass, DiagnosticCode::imageFull, line, column, scope));
}

void warnOfHeaderInText(PassState& pass, std::string_view line) {
  Diagnostic diagnostic = findingAt(pass, DiagnosticCode::headerInText, line, 1, FindingScope::text);
  diagnostic.severity = Severity::warning;
  report(pass, diagnostic);
}

void checkAbandonedLine(PassState& pass, std::string_view line) {
  BodyContent body = measureBody(pass, line);
  if (pass.reading == Reading::abandoned) {
    bool told = false;
    if (static_cast<long>(body.content) > pass.lineLimit) {
      Diagnostic diagnostic =
          findingAt(pass, DiagnosticCode::lineTooLong, line.substr(0, body.trimmed), pass.lineLimit + 1, FindingScope::text);
      diagnostic.found = static_cast<long>(body.characters);
      diagnostic.allowed = pass.lineLimit;
      report(pass, diagnostic);
      told = true;
    }
    // Both values are saved before the counters move: the columns and line numbers below refer to
    // the state at the start of this line.
    int before = pass.textChars;
    int textLine = pass.textLines;
    pass.textChars += static_cast<int>(body.characters);
    if (!pass.budgetPassed && pass.textChars > pass.charBudget) {
      // The flag is set even when the line's length was already told, so neither this line nor a
      // later one of the text adds a budget finding.
      pass.budgetPassed = true;
      if (!told) {
        // This is the first character beyond the budget: with a budget of 84 and 80 characters
        // before this line, column 5.
        holdLimitFinding(pass, DiagnosticCode::textTooLong, line, pass.charBudget - before + 1, textLine);
      }
      told = true;
    }
    // A line feed costs one character and begins a line, so with at most 4 lines the fourth line
    // feed passes the limit. A line with the end mark adds neither.
    if (!body.carriesEnd) {
      int lineFeedColumn = columnOf(body.characters + 1);
      ++pass.textChars;
      ++pass.textLines;
      if (!pass.budgetPassed && pass.textChars > pass.charBudget) {
        pass.budgetPassed = true;
        if (!told) holdLimitFinding(pass, DiagnosticCode::textTooLong, line, lineFeedColumn, textLine);
        told = true;
      }
      if (!pass.linesPassed && pass.textLines > pass.header.maxLines) {
        pass.linesPassed = true;
        if (!told) holdLimitFinding(pass, DiagnosticCode::tooManyLines, line, lineFeedColumn, textLine);
      }
    }
  } else if (!body.carriesEnd) {
    // In a refused text only the line count is kept up, and no limit is checked.
    ++pass.textLines;
  }
  // Leaving comes last, because the held findings report totals that must include this line.
  if (body.carriesEnd) leaveText(pass);
}
