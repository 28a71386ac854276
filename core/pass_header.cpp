// The header line of a text: its fields, the reference table's check, and
// the text it opens.
#include "pass_state.h"

namespace {

// The column of the first header field in which `header` differs from
// `wanted`: the number, the characters, the line length, the lines.
int differingField(const TextHeader& header, const ReferenceRecord& wanted) {
  if (header.textNumber != wanted.textNumber) return static_cast<int>(kNumberColumn) + 1;
  if (header.maxChars != wanted.maxChars) return static_cast<int>(kMaxCharsColumn) + 1;
  if (header.maxLineLength != wanted.maxLineLength) return static_cast<int>(kMaxLineLengthColumn) + 1;
  return static_cast<int>(kMaxLinesColumn) + 1;
}

}  // namespace

std::int16_t numberField(std::string_view line, std::size_t position) {
  if (position >= line.size()) return 0;
  const char* p = line.data() + position;
  const char* end = line.data() + line.size();
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  int value = 0;
  // The fixed delimiters keep a field to four characters; the bound only
  // guards the arithmetic.
  while (p < end && *p >= '0' && *p <= '9' && value < 100000) value = value * 10 + (*p++ - '0');
  return static_cast<std::int16_t>(negative ? -value : value);
}

bool takeHeader(PassState& pass, std::string_view line) {
  HeaderVerdict verdict = pass.table != nullptr ? pass.table->take(pass.header)
                          : ReferenceTable::holds(pass.header.textNumber) ? HeaderVerdict::matches
                                                                          : HeaderVerdict::outOfRange;
  if (verdict == HeaderVerdict::matches) return true;
  Diagnostic diagnostic =
      findingAt(pass, DiagnosticCode::numberOutOfRange, line, static_cast<int>(kNumberColumn) + 1);
  diagnostic.severity = Severity::fatal;
  diagnostic.textNumber = pass.header.textNumber;
  diagnostic.header = pass.header;
  diagnostic.headerLine = pass.lineNumber;
  if (verdict == HeaderVerdict::differs) {
    ReferenceRecord wanted = pass.table->expected(pass.header.textNumber);
    diagnostic.code = DiagnosticCode::headerDiffers;
    diagnostic.column = differingField(pass.header, wanted);
    diagnostic.expected = {wanted.textNumber, wanted.maxChars, wanted.maxLineLength, wanted.maxLines};
  }
  report(pass, diagnostic);
  return false;
}

void openText(PassState& pass, const TextHeader& header) {
  pass.header = header;
  pass.reading = Reading::open;
  pass.textLines = 1;
  pass.textChars = 0;
  pass.charBudget = charBudget(header);
  // No header allows a line longer than a text line can be.
  pass.lineLimit = header.maxLineLength < kMaxSourceLine ? header.maxLineLength : kMaxSourceLine;
  pass.headerLine = pass.lineNumber;
  pass.textBegin = pass.totalBytes;
  pass.budgetPassed = false;
  pass.linesPassed = false;
}
