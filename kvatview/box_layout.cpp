/*
 * Turns a previewed text into what is shown around its box: where its lines pass the limits, how
 * large the box is, and the notes on its limits, its end and its translation. The functions only
 * read the preview and share no state, so they can be called in any order. Sizes are clamped for
 * drawing, while boxNote tells when the header's own limits differ from what is drawn.
 */
#include "box_layout.h"

#include <string>

#include "cli/message.h"
#include "core/source_format.h"

Overflow overflowOf(const PreviewSide& side) {
  Overflow overflow;
  // Lines count from 1, so there is one entry more than lines and entry 0 stays unused.
  overflow.from.assign(side.lines.size() + 1, kNoMark);
  for (const PreviewFinding& finding : side.findings) {
    // Such a finding has no entry in `from`.
    if (finding.textLine < 1 || static_cast<std::size_t>(finding.textLine) > side.lines.size()) continue;
    long& from = overflow.from[static_cast<std::size_t>(finding.textLine)];
    long at = kNoMark;
    if (finding.code == DiagnosticCode::lineTooLong) at = finding.allowed;
    if (finding.code == DiagnosticCode::textTooLong) at = finding.column - 1;
    if (finding.code == DiagnosticCode::tooManyLines) overflow.linesAllowed = finding.allowed;
    // Both kinds are brought to the number of columns that still fit, and the smaller wins: 20
    // allowed in the line, but the text too long at column 15, marks the line from 14.
    if (at != kNoMark && (from == kNoMark || at < from)) from = at;
  }
  return overflow;
}

int boxColumns(const TextHeader& header) {
  return header.maxLineLength < 0 ? 0 : header.maxLineLength > kMaxSourceLine ? kMaxSourceLine : header.maxLineLength;
}
int boxRows(const TextHeader& header) { return header.maxLines < 0 ? 0 : header.maxLines; }

std::string numberOf(int number) {
  std::string text;
  StringSink sink(text);
  formatMessage(sink, "%04d", {number});
  return text;
}

std::string boxNote(const TextHeader& header) {
  // Asked first, so a box that holds nothing gets this note even when its line length is also
  // above kMaxSourceLine.
  if (header.maxLineLength <= 0 || header.maxLines <= 0) return "a limit of 0 or below: the box holds nothing";
  if (header.maxLineLength > kMaxSourceLine) {
    return "the header allows " + std::to_string(header.maxLineLength) + " columns; drawn at the " +
           std::to_string(kMaxSourceLine) + " a line can hold";
  }
  return "";
}

const char* endNote(TextEnd how) {
  switch (how) {
    case TextEnd::closed: return "";
    case TextEnd::open: return "no [End]: the text runs to the end of the source";
    // Leaves the switch for the return below, so there is a note on every path without a default.
    case TextEnd::abandoned: break;
  }
  return "an error abandoned the text: nothing of it is laid, and the lines after the error are read for their own faults only";
}

std::string budgetWords(const TextHeader& header, const PreviewSide& side) {
  return std::to_string(side.chars) + " of " + std::to_string(charBudget(header)) + " characters with line feeds";
}


EntryState stateOf(const PreviewText& text) { return text.translation ? text.translation->state : EntryState::none; }

// A fuzzy entry counts as work even when --use-fuzzy shows it; an empty text (none) does not.
bool needsWork(const PreviewText& text) {
  return !text.fits() || stateOf(text) == EntryState::untranslated || stateOf(text) == EntryState::fuzzy;
}

Summary summaryOf(const Preview& preview) {
  Summary summary;
  summary.texts = preview.texts.size();
  for (const PreviewText& text : preview.texts) {
    // The conditional picks the counter itself, so fitting and overflowing add up to texts. The
    // states are counted apart from that: a text can be both overflowing and fuzzy.
    ++(text.fits() ? summary.fitting : summary.overflowing);
    if (stateOf(text) == EntryState::untranslated) ++summary.untranslated;
    if (stateOf(text) == EntryState::fuzzy) ++summary.fuzzy;
  }
  return summary;
}

std::string stateWords(const PreviewTranslation& translation) {
  switch (translation.state) {
    case EntryState::none: return "empty: it stays empty";
    case EntryState::translated: return "translated";
    case EntryState::fuzzy:
      return translation.shown ? "fuzzy, taken with --use-fuzzy" : "fuzzy: the original will be shown";
    case EntryState::untranslated: break;
  }
  return "untranslated: the original will be shown";
}

std::string placeWords(const Preview& preview, const PreviewTranslation& translation) {
  if (translation.poLine <= 0) return preview.translationName;
  return preview.translationName + ":" + std::to_string(translation.poLine);
}
