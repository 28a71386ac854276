// What both forms of kvatview's drawing say of a text: the box its header
// draws, where its findings put what does not fit, and the words of its
// notes, its budget and its translation's standing.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/compilation_pass.h"
#include "core/reference_table.h"
#include "preview.h"

// No mark: a line with nothing past a limit.
inline constexpr long kNoMark = -1;

// Where a side's findings put its overflow: per line (from 1), the first
// character (from 0) past a limit; the lines past the box.
struct Overflow {
  std::vector<long> from;  // kNoMark: none on that line
  long linesAllowed = -1;  // from a tooManyLines finding: the lines after this many are past the box; -1: none
};

// The overflow the findings of `side` tell of.
Overflow overflowOf(const PreviewSide& side);

// The box a header draws: its columns (at most the 200 a line can hold) and
// rows; none below 1.
int boxColumns(const TextHeader& header);
int boxRows(const TextHeader& header);

// A text's number as its header writes it: "0011".
std::string numberOf(int number);

// What the page and the console say of a box's limits beyond its drawing;
// empty when the drawing says it all.
std::string boxNote(const TextHeader& header);

// What the page and the console say of a text the pass did not read to its
// end; empty for one it closed.
const char* endNote(TextEnd how);

// "6 of 12 characters with line feeds": the budget `side` uses.
std::string budgetWords(const TextHeader& header, const PreviewSide& side);

// The counts at the top of both forms.
struct Summary {
  std::size_t texts = 0;
  std::size_t fitting = 0;
  std::size_t overflowing = 0;
  std::size_t untranslated = 0;
  std::size_t fuzzy = 0;
};

Summary summaryOf(const Preview& preview);

// How a text's translation stands; `none` without one.
EntryState stateOf(const PreviewText& text);

// A text that does not fit, or whose translation is not done.
bool needsWork(const PreviewText& text);

// How a translation stands, in the words of both forms.
std::string stateWords(const PreviewTranslation& translation);

// Where the translation stands: "DE.PO:12" (a translated source: its
// header's line).
std::string placeWords(const Preview& preview, const PreviewTranslation& translation);
