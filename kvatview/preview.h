// kvatview's model of a source: each text as the one pass saw it (its
// header, the comment lines above it, its lines as laid) with every finding
// of the pass at its text, beside it its translation with po2kvat's
// findings. preview_reading.h fills it; text_form.h and html_form.h draw it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/compilation_pass.h"
#include "core/diagnostic.h"
#include "core/reference_table.h"

// What a finding's words are written in.
enum class MessageText : std::uint8_t {
  codePage,  // the source's code page: they quote its lines
  utf8,      // UTF-8: the PO tools' own messages, and those that quote a source in UTF-8
};

// A finding of the pass, kept past the call of the sink.
struct PreviewFinding {
  DiagnosticCode code = DiagnosticCode::syntaxError;
  Severity severity = Severity::error;
  std::int64_t line = 0;  // in the source, from 1; 0: the file as a whole
  int column = 0;         // from 1; 0: the line as a whole
  int textLine = 0;       // the line of its text, from 1; 0 outside a text
  long found = 0;
  long allowed = 0;
  std::string message;  // kvat's console words for it (or po2kvat's), without the leading line end
  MessageText text = MessageText::codePage;
};

// One line of a text as the source holds it.
struct PreviewLine {
  std::int64_t sourceLine = 0;
  std::string content;  // the bytes kept: trailing blanks and a closing "[End]" left out
  long chars = 0;       // its characters as the limits count them (more than `content` holds for a cut line)
  bool checked = true;  // false: after an error that abandoned its text, which the pass no longer read
};

// How an entry of a translation stands; `none` for an empty text, which
// stays empty.
enum class EntryState : std::uint8_t { none, translated, fuzzy, untranslated };

// One side of a text: what the box holds and what was found in it.
struct PreviewSide {
  std::vector<PreviewLine> lines;
  std::vector<PreviewFinding> findings;  // in the order found
  int chars = 0;                         // characters and line feeds laid (counted against the budget)
  TextEnd how = TextEnd::open;
};

// A translated side, beside the source's text.
struct PreviewTranslation {
  EntryState state = EntryState::none;
  bool shown = false;       // the program shows it; false: it shows the source's text
  std::int64_t poLine = 0;  // the entry's line in its PO file (a translated source: its header's); 0: none
  TextHeader header{};      // the limits it is held to
  PreviewSide side;         // what was held to them: the translation, or the source's text the program shows

  // True when its side has no error (a fuzzy entry's faults, told as
  // warnings, leave it fitting: it is not taken).
  bool fits() const;
};

// One text under its header.
struct PreviewText {
  TextHeader header{};
  std::int64_t headerLine = 0;
  std::string headerLineBytes;
  std::vector<std::string> comments;  // the comment lines directly above the header
  PreviewSide original;
  std::optional<PreviewTranslation> translation;

  // True when the source's text has no finding and its translation fits.
  bool fits() const;
};

// A whole source.
struct Preview {
  std::string sourceName;                // as the diagnostics name it
  std::vector<PreviewText> texts;        // in the order of the source
  std::vector<PreviewFinding> elsewhere;  // findings at no text: between texts, of the files, of the table
  bool fatal = false;                    // a fatal finding ended the pass or the run
  std::string translationName;           // the translation beside the texts; empty: none
  // What the source's own lines are written in: its comments and the lines
  // the pass's findings quote (its texts' lines are in the code page).
  MessageText written = MessageText::codePage;
  bool clean() const;                    // every text fits and nothing else was found
};
