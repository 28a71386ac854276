// kvatview's model of a source: each text as the one pass saw it (its
// header, the comment lines above it, its lines as laid) with every finding
// of the pass at its text, beside it its translation with po2kvat's
// findings, and the renderers that draw it as a page (HTML) or as console
// text. Reading prints only through the sink it is given; rendering reads
// nothing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/compilation_pass.h"
#include "core/diagnostic.h"
#include "core/reference_table.h"
#include "po/source_texts.h"
#include "translation_compiler.h"

// What a finding's words are written in.
enum class MessageText : std::uint8_t {
  codePage,  // the source's code page: they quote its lines
  utf8,      // UTF-8: the PO tools' own messages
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

// A translated side, beside the original.
struct PreviewTranslation {
  EntryState state = EntryState::none;
  bool shown = false;       // the program shows it; false: it shows the original
  std::int64_t poLine = 0;  // the entry's line in its PO file (a translated source: its header's); 0: none
  TextHeader header{};      // the limits it is held to
  PreviewSide side;         // what was held to them: the translation, or the original the program shows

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

  // True when the original has no finding and its translation fits.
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

// Reads the source file `sourceName` (as the run names it) with the one
// pass: against its reference file when one is there (loaded, and every
// required text then expected), else with any header in the table's range
// taken; a source in UTF-8 has its text lines turned into the code page by
// `transcoder` (null: the source is in the code page). Every finding goes
// to `sink` and is kept in `preview`, in kvat's console words; a text line
// the code page cannot hold is kept up to its fault. The texts as the PO
// tools read them are kept in `texts`. False when the file itself could not
// be read (nothing to show). True in `clean` when the pass found nothing
// (the texts may be translated).
bool readPreview(const char* sourceName, LineTranscoder* transcoder, Preview& preview, DiagnosticSink& sink,
                 SourceTexts& texts, bool& clean);

// The same over a source's bytes in memory, with no reference file.
void readPreviewBytes(const char* sourceName, std::string_view bytes, Preview& preview,
                      LineTranscoder* transcoder = nullptr);

// Sets beside each text of `preview` its translation as po2kvat made it
// from the PO file `poName`: its standing, its entry's line, the
// translation held to the text's limits (or what the program shows instead)
// and every message told about it; those about no text go to
// `preview.elsewhere`. A translation without texts (a fault of the whole
// file ended it) leaves only its messages.
void addPoTranslation(Preview& preview, const char* poName, const Translation& translation);

// A message about the translation as a whole (such as one the PO reader
// printed), kept in `preview.elsewhere` in UTF-8.
void addTranslationMessage(Preview& preview, Severity severity, std::string message);

// Sets beside each text of `preview` the text of the same number of
// `translated`, a translated source read by readPreview: translated where it
// has the text, untranslated (the original shown) where not; its findings
// at no text, and its texts that are none of the original's, go to
// `preview.elsewhere`.
void addSourceTranslation(Preview& preview, const char* name, Preview&& translated);

// The code page's bytes as the cells of a DOS screen, in UTF-8: each byte
// from 0x20 its character in the code page, a byte below 0x20 (the tab
// among them) and DEL their control pictures (U+2400 on).
class CellMap {
 public:
  // False when the host cannot convert from `charset`.
  bool open(const char* charset);
  std::string_view cell(unsigned char byte) const { return cells_[byte]; }
  // True for a byte the code page has no character for (drawn as U+FFFD).
  bool unmapped(unsigned char byte) const { return unmapped_[byte]; }

 private:
  std::array<std::string, 256> cells_;
  std::array<bool, 256> unmapped_{};
};

// Whether console text carries colour.
enum class Colour : std::uint8_t { none, ansi };

// The code pages a page is drawn in: the original's and the translation's.
struct PageCells {
  const CellMap& original;
  const CellMap& translation;
  std::string_view originalCharset;
  std::string_view translationCharset;
};

// The text form: each text's box drawn with box-drawing characters, its
// translation's box under it.
std::string renderText(const Preview& preview, const PageCells& cells, Colour colour);

// The HTML form: one self-contained page (style inline, no script, no
// external file), a translation's box beside its original's.
std::string renderHtml(const Preview& preview, const PageCells& cells);
