/*
 * Builds every message from one format string and its arguments twice over, once for printing and
 * once for the finding, so both carry the same words.
 */
#include "translation_messages.h"

#include <string_view>
#include <utility>

#include "charset/charset.h"

void tellTo(std::vector<TranslationFinding>& findings, int number, Severity severity, const char* format,
            MessageArgs args, const LimitAt* limit) {
  printMessage(format, args);
  TranslationFinding finding;
  finding.number = number;
  finding.severity = severity;
  if (limit != nullptr) {
    finding.code = limit->code;
    finding.textLine = limit->textLine;
    finding.column = limit->column;
    finding.found = limit->found;
    finding.allowed = limit->allowed;
  }
  StringSink words(finding.message);
  formatMessage(words, format, args);
  // A message of nothing but line ends gives npos here and is erased whole; otherwise only the
  // leading ones go.
  std::size_t lead = finding.message.find_first_not_of('\n');
  finding.message.erase(0, lead == std::string::npos ? finding.message.size() : lead);
  findings.push_back(std::move(finding));
}

std::string excerpt(const std::string& text) {
  // With no line feed, find gives npos and substr keeps the whole text.
  return quotedText(std::string_view(text).substr(0, text.find('\n')), 40);
}
