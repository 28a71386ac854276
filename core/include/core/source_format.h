// The rules of the text source that more than one module needs: the end
// mark, the columns of a header line, the widest values they declare, and
// the budget of a text. The pass applies them; the writers of sources and
// the tools build on them, and on nothing of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/reference_table.h"

// The end of a text: the last thing on its line, after trailing blanks.
constexpr char kEndMark[] = "[End]";
constexpr std::size_t kEndMarkLength = sizeof kEndMark - 1;

// The longest line a text holds, whatever its header allows; a source line
// runs on past it to its LF.
constexpr std::int16_t kMaxSourceLine = 200;

// The length of a line without its trailing blanks, which no text keeps.
constexpr std::size_t withoutTrailingBlanks(std::string_view line) {
  std::size_t length = line.size();
  while (length > 0 && line[length - 1] == ' ') --length;
  return length;
}

// True when a line without its trailing blanks ends in the end mark.
constexpr bool endsInEndMark(std::string_view line) {
  if (line.size() < kEndMarkLength) return false;
  for (std::size_t i = 0; i < kEndMarkLength; ++i) {
    if (line[line.size() - kEndMarkLength + i] != kEndMark[i]) return false;
  }
  return true;
}

// A header line [NNNN:AAA:BBB:CCC]: "[" at 0, ":" at 5, 9 and 13, "]" at 17,
// the number from column 1, the limits from 6, 10 and 14.
constexpr std::size_t kHeaderLength = 18;
constexpr std::size_t kNumberColumn = 1;
constexpr std::size_t kMaxCharsColumn = 6;
constexpr std::size_t kMaxLineLengthColumn = 10;
constexpr std::size_t kMaxLinesColumn = 14;

// True when a line that begins with "[" has the delimiters of a header line
// in their columns; what follows column 17 is a note.
constexpr bool hasHeaderColumns(std::string_view line) {
  return line.size() >= kHeaderLength && line[5] == ':' && line[9] == ':' && line[13] == ':' && line[17] == ']';
}

// The widest values the three-character limit fields of a header line can
// declare.
constexpr int kHeaderLimitMin = -99;
constexpr int kHeaderLimitMax = 999;

// True when every limit fits the three characters of its header field.
constexpr bool limitsFitHeader(std::int16_t maxChars, std::int16_t maxLineLength, std::int16_t maxLines) {
  auto fits = [](std::int16_t value) { return value >= kHeaderLimitMin && value <= kHeaderLimitMax; };
  return fits(maxChars) && fits(maxLineLength) && fits(maxLines);
}

// The characters and line feeds a text of `header` may lay together.
constexpr int charBudget(const TextHeader& header) { return header.maxChars + header.maxLines; }

// True when no source compiles against a reference file that holds `record`
// at `position`: it requires a text under another number, which no header
// can match, or it requires its own text with limits no header can declare.
constexpr bool recordBarsEverySource(const ReferenceRecord& record, int position) {
  if (record.textNumber == 0) return false;
  return record.textNumber != position || !limitsFitHeader(record.maxChars, record.maxLineLength, record.maxLines);
}

// True when record 0, which requires nothing, has limits no header can
// declare: every text 0 is then refused.
constexpr bool recordRefusesTextZero(const ReferenceRecord& record) {
  return record.textNumber == 0 && !limitsFitHeader(record.maxChars, record.maxLineLength, record.maxLines);
}
