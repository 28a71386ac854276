/*
 * Builds a Preview from a source's compilation pass, lays a translation beside its texts, and
 * draws the result as console text or as one HTML page. The pass calls a Gatherer as both its
 * observer and its sink: a header opens a text, body lines join it, its end sets the totals, and
 * findings go to the text they name. A translation is added after the source is read, because its
 * texts are matched by number against those already in the preview. Both renderers read the
 * Preview and share the functions that place marks and word the notes.
 */
#include "preview.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "charset/charset.h"
#include "cli/tool_support.h"
#include "core/line_reader.h"
#include "core/source_format.h"
#include "files/reference_file.h"
#include "files/source_file.h"
#include "report/kvat_diagnostics.h"

namespace {

// A line's bytes less its trailing blanks.
std::string_view trimmed(std::string_view line) { return line.substr(0, withoutTrailingBlanks(line)); }



// Gathers what the pass sees and finds into a Preview: each text with the
// comment lines above it and its lines; after an error that abandoned a
// text, the lines up to its closing line as lines the pass holds to no limit of it.
class Gatherer final : public PassObserver, public DiagnosticSink {
 public:
  // `forward`, when given, hears every finding too.
  Gatherer(Preview& preview, DiagnosticSink* forward) : preview_(preview), forward_(forward) {}

  // Takes lines outside a text and also those left over from an abandoned one. tailOpen_ tells
  // them apart: while it is set, a line belongs to the last text in the preview; otherwise it may
  // be a comment of the next header. text() sets the flag after using texts.back(), so there is a
  // last text here.
  void comment(const LineSeen& line) override {
    if (tailOpen_) {
      // The blanks go first, since the end mark is looked for at the very end of what is left.
      std::string_view kept = trimmed(line.line.substr(0, kKeptLineLength));
      bool closing = endsInEndMark(kept);
      if (closing) kept.remove_suffix(kEndMarkLength);
      PreviewLine tail;
      tail.sourceLine = line.lineNumber;
      tail.content.assign(kept);
      // Counts only what is kept, without the end mark; bodyLine() instead records the full length
      // the pass measured, even where the line is cut.
      tail.chars = static_cast<long>(kept.size());
      tail.checked = false;
      preview_.texts.back().original.lines.push_back(std::move(tail));
      if (closing) tailOpen_ = false;
      return;
    }
    // A blank line parts the comments above a header from those before them.
    std::string_view kept = line.line.substr(0, kKeptLineLength);
    if (kept.find_first_not_of(" \t") == std::string_view::npos) {
      comments_.clear();
      return;
    }
    comments_.emplace_back(kept);
  }

  // A new header ends the tail of an abandoned text even when no closing line was met. The text is
  // pushed at once, because bodyLine() and text() write to texts.back() and must find this one
  // there.
  void header(const HeaderSeen& seen) override {
    tailOpen_ = false;
    PreviewText text;
    text.header = seen.header;
    text.headerLine = seen.line.lineNumber;
    text.headerLineBytes.assign(seen.line.line);
    // The swap hands the gathered comments over and leaves comments_ empty for the next header.
    text.comments.swap(comments_);
    preview_.texts.push_back(std::move(text));
  }

  // Keeps the content for drawing and notes whether the line carried the end mark, which text()
  // needs when the pass gives the text up.
  void bodyLine(const BodyLineSeen& seen) override {
    std::string_view kept = trimmed(seen.line.line);
    lastLineClosed_ = endsInEndMark(kept);
    PreviewLine line;
    line.sourceLine = seen.line.lineNumber;
    // The content drawn is the shortest of three lengths: what the pass counts as content, the
    // line without its trailing blanks, and kKeptLineLength. With a contentLength of 10 on a line
    // that is 7 long once trimmed, 7 characters are kept while chars stays 10.
    std::size_t length = seen.contentLength < kept.size() ? seen.contentLength : kept.size();
    if (length > kKeptLineLength) length = kKeptLineLength;
    line.content.assign(seen.line.line.substr(0, length));
    line.chars = static_cast<long>(seen.contentLength);
    preview_.texts.back().original.lines.push_back(std::move(line));
  }

  // Runs after the body lines of the text, whose last one decides whether a tail follows. If that
  // line already ended in the end mark, nothing of the text is left to come, and the next lines
  // are comments again.
  void text(const TextSeen& seen) override {
    PreviewSide& side = preview_.texts.back().original;
    side.chars = seen.chars;
    side.how = seen.how;
    tailOpen_ = seen.how == TextEnd::abandoned && !lastLineClosed_;
    comments_.clear();
  }

  // Passes the finding on to the other sink, then files a copy of its own: under the text it
  // names, or in preview_.elsewhere when it names none that was seen.
  void report(const Diagnostic& diagnostic) override {
    if (forward_ != nullptr) forward_->report(diagnostic);
    PreviewFinding finding;
    finding.code = diagnostic.code;
    finding.severity = diagnostic.severity;
    finding.line = diagnostic.line;
    finding.column = diagnostic.column;
    finding.textLine = diagnostic.textLine;
    finding.found = diagnostic.found;
    finding.allowed = diagnostic.allowed;
    // The message is built inside the finding itself, so it moves along with it below.
    StringSink message(finding.message);
    formatDiagnostic(diagnostic, DiagnosticForm::console, message);
    // Both forms start a finding on a line of its own; leading line feeds or spaces would show
    // there as stray blanks or control pictures.
    while (!finding.message.empty() && (finding.message.front() == '\n' || finding.message.front() == ' ')) {
      finding.message.erase(0, 1);
    }
    if (diagnostic.severity == Severity::fatal) preview_.fatal = true;
    // With these codes the preview cannot stand for the whole source; readPreview() turns the flag
    // into its false result.
    if (diagnostic.code == DiagnosticCode::fileUnopenable || diagnostic.code == DiagnosticCode::fileUnreadable ||
        diagnostic.code == DiagnosticCode::tooManyRecords) {
      unread_ = true;
    }
    // A line outside a text that the pass refuses ends the lines of an
    // abandoned text.
    if (diagnostic.textLine == 0) tailOpen_ = false;
    PreviewText* text = textOf(diagnostic);
    if (text != nullptr) {
      text->original.findings.push_back(std::move(finding));
    } else {
      preview_.elsewhere.push_back(std::move(finding));
    }
  }

  bool unread() const { return unread_; }

 private:
  // The text a finding arises in: one of a text's lines (or its missing
  // end) names the text that is open.
  PreviewText* textOf(const Diagnostic& diagnostic) {
    if (diagnostic.textLine == 0) return nullptr;
    // Searched from the back, so that when a number occurs twice the finding goes to the later
    // text, the one the pass is working on.
    for (auto text = preview_.texts.rbegin(); text != preview_.texts.rend(); ++text) {
      if (text->header.textNumber == diagnostic.textNumber) return &*text;
    }
    return nullptr;
  }

  // Both are borrowed: the preview and the forward sink must outlive the Gatherer.
  Preview& preview_;
  DiagnosticSink* forward_;
  std::vector<std::string> comments_;  // the comment lines since the last blank line
  bool tailOpen_ = false;              // the lines of an abandoned text follow
  bool lastLineClosed_ = false;        // the last body line ended in "[End]"
  bool unread_ = false;                // a file could not be read
};

}  // namespace

// Warnings do not count against a translation; a finding of another severity does.
bool PreviewTranslation::fits() const {
  for (const PreviewFinding& finding : side.findings) {
    if (finding.severity != Severity::warning) return false;
  }
  return true;
}

// Stricter on the original than on the translation: even a warning there makes the text count as
// not fitting.
bool PreviewText::fits() const { return original.findings.empty() && (!translation || translation->fits()); }

// Looks at the findings outside the texts as well as at each text. An untranslated or fuzzy text
// that fits does not make the preview unclean; needsWork() is the test that includes those.
bool Preview::clean() const {
  if (fatal) return false;
  for (const PreviewFinding& finding : elsewhere) {
    if (finding.severity != Severity::warning) return false;
  }
  for (const PreviewText& text : texts) {
    if (!text.fits()) return false;
  }
  return true;
}

// Reads a source file into a fresh preview. False means that a file could not be read, and `clean`
// then holds only what the pass said; on true, `clean` also takes in what the preview gathered.
// `sourceName` must not point into `preview`, which is emptied first.
bool readPreview(const char* sourceName, Preview& preview, DiagnosticSink& sink, SourceTexts& texts, bool& clean) {
  preview = Preview{};
  preview.sourceName = sourceName;
  std::string referenceName(sourceName);
  // The name is written into a buffer as long as the source name, so it must not be longer than
  // that. Only c_str() is read afterwards, which stops at the terminator if the name is shorter.
  referenceFileName(sourceName, referenceName.data());
  // A source without a reference file beside it can still be previewed; the reference is then left
  // out instead of reported as missing.
  ReferenceFile reference = nameTaken(referenceName.c_str()) ? ReferenceFile::loaded : ReferenceFile::ignored;
  // One object is observer and sink, so findings and lines reach it in the order the pass produces
  // them, which filing a finding under the right text depends on.
  Gatherer gatherer(preview, &sink);
  clean = readSourceTexts(sourceName, reference, texts, &gatherer, &gatherer);
  if (gatherer.unread()) return false;
  // A source read to its end with errors has its missing texts told too.
  if (!clean && reference == ReferenceFile::loaded && !preview.fatal) checkAllTextsFound(texts.table, gatherer);
  clean = clean && preview.clean();
  return true;
}

// Runs the same pass over bytes in memory. Nothing is forwarded to another sink, so the findings
// are to be read from the preview alone.
void readPreviewBytes(const char* sourceName, std::string_view bytes, Preview& preview) {
  preview = Preview{};
  preview.sourceName = sourceName;
  // The pass needs an image to write to; the preview does not use it, and it is dropped on return.
  std::vector<std::uint8_t> image(kTextImageSize, 0);
  Gatherer gatherer(preview, nullptr);
  PassSetup setup;
  setup.sourceName = sourceName;
  setup.observer = &gatherer;
  setup.sink = &gatherer;
  compileSourceBytes(bytes, image, setup);
}

namespace {

// A text's bytes as the lines of its box, each a line of its own.
PreviewSide sideOf(std::string_view bytes) {
  // Splits at line feeds, which count in side.chars but belong to no line: "ab\ncd" gives two
  // lines of 2 characters and a total of 5. Empty bytes give one empty line, and a feed at the end
  // gives an empty last line, so a side made here has at least one line.
  PreviewSide side;
  std::size_t start = 0;
  while (true) {
    std::size_t feed = bytes.find('\n', start);
    std::string_view line = bytes.substr(start, feed == std::string_view::npos ? std::string_view::npos : feed - start);
    PreviewLine kept;
    // Only the drawn content is cut; chars below keeps the full length of the line.
    kept.content.assign(line.substr(0, kKeptLineLength));
    kept.chars = static_cast<long>(line.size());
    side.lines.push_back(std::move(kept));
    if (feed == std::string_view::npos) break;
    start = feed + 1;
  }
  side.chars = static_cast<int>(bytes.size());
  side.how = TextEnd::closed;
  return side;
}

// Copies a translation's finding into the preview's own type. finding.line keeps its default, as
// no source line is set here, and the message is marked as UTF-8 so that the renderers do not draw
// it through a code page.
PreviewFinding findingOf(const TranslationFinding& told) {
  PreviewFinding finding;
  finding.code = told.code;
  finding.severity = told.severity;
  finding.column = told.column;
  finding.textLine = told.textLine;
  finding.found = told.found;
  finding.allowed = told.allowed;
  finding.message = told.message;
  finding.text = MessageText::utf8;
  return finding;
}

// Returns the first text with the number, or null. The pointer leads into preview.texts and holds
// only while no text is added or removed.
PreviewText* textNumbered(Preview& preview, int number) {
  for (PreviewText& text : preview.texts) {
    if (text.header.textNumber == number) return &text;
  }
  return nullptr;
}

}  // namespace

// Works in two passes: first each translated text gets its side, then the findings are handed out.
// The order matters, because a finding is filed under a text only if that text has a translation
// by then, and because emplace() would discard findings filed earlier.
void addPoTranslation(Preview& preview, const char* poName, const Translation& translation) {
  // A translation ended by a fault of the whole file has no texts to count.
  if (!translation.texts.empty()) preview.translationName = poName;
  for (const TranslatedText& translated : translation.texts) {
    PreviewText* text = textNumbered(preview, translated.number);
    // A number the preview does not know has no box to stand beside; findings about it still
    // appear, in preview.elsewhere.
    if (text == nullptr) continue;
    PreviewTranslation& side = text->translation.emplace();
    switch (translated.standing) {
      case EntryStanding::empty: side.state = EntryState::none; break;
      case EntryStanding::translated: side.state = EntryState::translated; break;
      case EntryStanding::fuzzy: side.state = EntryState::fuzzy; break;
      case EntryStanding::untranslated: side.state = EntryState::untranslated; break;
    }
    // Tells whether the program will show the translation and not fall back to the original, which
    // stateWords() needs to word a fuzzy entry.
    side.shown = translated.origin != TextOrigin::original;
    side.poLine = translated.poLine;
    // The translation is held to the source text's own limits, so its box has the same size.
    side.header = text->header;
    // Findings give columns and lines of the bytes that were checked, so those are drawn when
    // there are any; with the other bytes the marks could land on the wrong characters.
    side.side = sideOf(translated.wasChecked ? translated.checked : translated.bytes);
  }
  for (const TranslationFinding& told : translation.findings) {
    // A negative number belongs to no text and is not looked up.
    PreviewText* text = told.number >= 0 ? textNumbered(preview, told.number) : nullptr;
    if (text != nullptr && text->translation) {
      text->translation->side.findings.push_back(findingOf(told));
    } else {
      preview.elsewhere.push_back(findingOf(told));
    }
  }
}

// For a message about the translation as a whole. Unless it is a warning, it makes preview.clean()
// false.
void addTranslationMessage(Preview& preview, Severity severity, std::string message) {
  PreviewFinding finding;
  finding.severity = severity;
  finding.message = std::move(message);
  finding.text = MessageText::utf8;
  preview.elsewhere.push_back(std::move(finding));
}

// Lays a second source beside the first as its translation. Each text first gets a copy of its
// original as an untranslated side, then the texts found in the other source replace those copies;
// what stays a copy is what the other source lacks. `translated` is emptied in parts and should
// not be used afterwards.
void addSourceTranslation(Preview& preview, const char* name, Preview&& translated) {
  preview.translationName = name;
  if (translated.fatal) preview.fatal = true;
  for (PreviewFinding& finding : translated.elsewhere) preview.elsewhere.push_back(std::move(finding));
  for (PreviewText& text : preview.texts) {
    PreviewTranslation& side = text.translation.emplace();
    side.header = text.header;
    // A text that is one empty line has nothing to translate, so its lack in the other source is
    // not counted as work.
    side.state = text.original.lines.size() == 1 && text.original.lines[0].content.empty() ? EntryState::none
                                                                                          : EntryState::untranslated;
    side.side = text.original;
    // The copied findings are already told on the original's side and would appear twice.
    side.side.findings.clear();
  }
  for (PreviewText& theirs : translated.texts) {
    PreviewText* text = textNumbered(preview, theirs.header.textNumber);
    // The extra text has no box here, so it becomes an error outside the texts, which also makes
    // the preview unclean.
    if (text == nullptr) {
      PreviewFinding finding;
      finding.severity = Severity::error;
      finding.line = theirs.headerLine;
      finding.message = std::string(name) + "(" + std::to_string(theirs.headerLine) + "): text " +
                        std::to_string(theirs.header.textNumber) + " is no text of " + preview.sourceName +
                        "; take it out, or add it to " + preview.sourceName;
      finding.text = MessageText::utf8;
      preview.elsewhere.push_back(std::move(finding));
      continue;
    }
    // The loop above gave each text a translation, so there is one to write to here.
    PreviewTranslation& side = *text->translation;
    side.state = EntryState::translated;
    side.shown = true;
    side.poLine = theirs.headerLine;
    // Unlike a PO entry, this text has a header of its own, and its findings were measured against
    // those limits; the box must follow it or the marks would not match its edges.
    side.header = theirs.header;
    side.side = std::move(theirs.original);
    const TextHeader& mine = text->header;
    // Differing limits are only a warning: the text still fits if it keeps to its own header, but
    // the reader should know that the two boxes differ in size.
    if (mine.maxChars != side.header.maxChars || mine.maxLineLength != side.header.maxLineLength ||
        mine.maxLines != side.header.maxLines) {
      PreviewFinding finding;
      finding.severity = Severity::warning;
      finding.line = theirs.headerLine;
      finding.message = std::string(name) + "(" + std::to_string(theirs.headerLine) + "): warning: its header " +
                        theirs.headerLineBytes + " gives other limits than " + text->headerLineBytes + " in " +
                        preview.sourceName + "; the box is drawn to its own";
      side.side.findings.push_back(std::move(finding));
    }
  }
}

// Returns false before a cell is filled when the charset cannot be opened. Otherwise each of the
// 256 bytes ends up with a cell that is not empty, so that the console form keeps one cell per
// byte.
bool CellMap::open(const char* charset) {
  CharsetConverter converter;
  if (!converter.open(charset, "UTF-8")) return false;
  for (int byte = 0; byte < 256; ++byte) {
    std::string& cell = cells_[static_cast<std::size_t>(byte)];
    if (byte < 0x20 || byte == 0x7f) {
      // The control pictures: U+2400 + n, and U+2421 for DEL.
      int picture = byte == 0x7f ? 0x2421 : 0x2400 + byte;
      // Builds the three UTF-8 bytes by hand, 4, 6 and 6 bits of the code point: DEL gives 0x2421
      // and so e2 90 a1.
      cell = {static_cast<char>(0xe0 | (picture >> 12)), static_cast<char>(0x80 | ((picture >> 6) & 0x3f)),
              static_cast<char>(0x80 | (picture & 0x3f))};
      continue;
    }
    char in = static_cast<char>(byte);
    std::size_t failedAt = 0;
    // A byte that converts to nothing is treated like one that fails; left empty, its cell would
    // shift the rest of the line to the left.
    if (!converter.convert(&in, 1, cell, failedAt) || cell.empty()) {
      cell = "\xef\xbf\xbd";
      unmapped_[static_cast<std::size_t>(byte)] = true;
    }
  }
  return true;
}

namespace {

constexpr long kNoMark = -1;

// Where a side's findings put its overflow: per line (from 1), the first
// character (from 0) past a limit; the lines past the box.
struct Overflow {
  std::vector<long> from;  // kNoMark: none on that line
  long linesAllowed = -1;  // from a tooManyLines finding: the lines after this many are past the box; -1: none
};

// Turns a side's findings into marks for both forms. Where several findings hit one line, the
// leftmost position wins, since all that follows it is past some limit.
Overflow overflowOf(const PreviewSide& side) {
  Overflow overflow;
  // One entry more than there are lines: lines count from 1, and entry 0 stays unused.
  overflow.from.assign(side.lines.size() + 1, kNoMark);
  for (const PreviewFinding& finding : side.findings) {
    // A finding on no kept line has nothing to mark, and using its number as an index would run
    // out of the vector.
    if (finding.textLine < 1 || static_cast<std::size_t>(finding.textLine) > side.lines.size()) continue;
    long& from = overflow.from[static_cast<std::size_t>(finding.textLine)];
    long at = kNoMark;
    // The two findings count differently. A limit of 4 allows characters 0 to 3, so the limit
    // itself is the first position past it; a column counts from 1 and needs one taken off, so
    // column 5 also gives 4. Column 0 would give kNoMark and so no mark.
    if (finding.code == DiagnosticCode::lineTooLong) at = finding.allowed;
    if (finding.code == DiagnosticCode::textTooLong) at = finding.column - 1;
    if (finding.code == DiagnosticCode::tooManyLines) overflow.linesAllowed = finding.allowed;
    if (at != kNoMark && (from == kNoMark || at < from)) from = at;
  }
  return overflow;
}

// The box a header draws: its columns (at most the 200 a line can hold) and
// rows; none below 1.
int boxColumns(const TextHeader& header) {
  // A limit of 300 is drawn as 200 and one of -1 as 0; boxNote() tells the reader in both cases.
  return header.maxLineLength < 0 ? 0 : header.maxLineLength > kMaxSourceLine ? kMaxSourceLine : header.maxLineLength;
}
int boxRows(const TextHeader& header) { return header.maxLines < 0 ? 0 : header.maxLines; }

std::string numberOf(int number) {
  // Room for seven characters and the terminator; snprintf cuts a longer number instead of writing
  // past the end. The page's links and section ids both come from here, so they agree.
  char text[8];
  std::snprintf(text, sizeof text, "%04d", number);
  return text;
}

// What the page and the console say of a box's limits beyond its drawing.
std::string boxNote(const TextHeader& header) {
  // Tested first, so a header with 300 columns and 0 rows gets this note and not the one on
  // columns.
  if (header.maxLineLength <= 0 || header.maxLines <= 0) return "a limit of 0 or below: the box holds nothing";
  if (header.maxLineLength > kMaxSourceLine) {
    return "the header allows " + std::to_string(header.maxLineLength) + " columns; drawn at the " +
           std::to_string(kMaxSourceLine) + " a line can hold";
  }
  return "";
}

// What the page and the console say of a text the pass did not read to its
// end; empty for one it closed.
const char* endNote(TextEnd how) {
  // Callers test the first character of the result, so it must never be null. There is no default
  // case, which lets a compiler warn when an enumerator is added.
  switch (how) {
    case TextEnd::closed: return "";
    case TextEnd::open: return "no [End]: the text runs to the end of the source";
    case TextEnd::abandoned: break;
  }
  return "an error abandoned the text: nothing of it is laid, and the lines after the error are read for their own faults only";
}

std::string budgetWords(const TextHeader& header, const PreviewSide& side) {
  return std::to_string(side.chars) + " of " + std::to_string(charBudget(header)) + " characters with line feeds";
}

// fitting and overflowing add up to texts. The other two are counted apart from them, so a fuzzy
// text that does not fit is counted in both overflowing and fuzzy.
struct Summary {
  std::size_t texts = 0;
  std::size_t fitting = 0;
  std::size_t overflowing = 0;
  std::size_t untranslated = 0;
  std::size_t fuzzy = 0;
};

// A text without a translation and one whose translation is rightly empty give the same answer:
// neither waits for a translator.
EntryState stateOf(const PreviewText& text) { return text.translation ? text.translation->state : EntryState::none; }

// A text that does not fit, or whose translation is not done.
bool needsWork(const PreviewText& text) {
  return !text.fits() || stateOf(text) == EntryState::untranslated || stateOf(text) == EntryState::fuzzy;
}

Summary summaryOf(const Preview& preview) {
  Summary summary;
  summary.texts = preview.texts.size();
  for (const PreviewText& text : preview.texts) {
    // The conditional yields the field itself, not a copy, so the increment lands in the summary.
    ++(text.fits() ? summary.fitting : summary.overflowing);
    if (stateOf(text) == EntryState::untranslated) ++summary.untranslated;
    if (stateOf(text) == EntryState::fuzzy) ++summary.fuzzy;
  }
  return summary;
}

// How a translation stands, in the words of both forms.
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

// Where the translation stands: "DE.PO:12" (a translated source: its
// header's line).
std::string placeWords(const Preview& preview, const PreviewTranslation& translation) {
  if (translation.poLine <= 0) return preview.translationName;
  return preview.translationName + ":" + std::to_string(translation.poLine);
}

// ---- The text form ----

class TextWriter {
 public:
  // Gathers the console form in one string. put() takes text that is already UTF-8, cells() takes
  // bytes of the current code page; mixing them up garbles characters from 0x80 on. Without colour
  // start() and stop() write nothing, so callers need no test. The CellMap is borrowed and must
  // outlive the writer.
  TextWriter(const CellMap& cells, Colour colour) : cells_(&cells), colour_(colour) {}

  // The code page the cells that follow are drawn in.
  void drawIn(const CellMap& cells) { cells_ = &cells; }

  void put(std::string_view text) { out_.append(text); }
  void start(const char* sgr) {
    if (colour_ == Colour::ansi) out_.append("\x1b[").append(sgr).append("m");
  }
  void stop() {
    // This resets every attribute, not just the last one started; whoever wants an outer style to
    // go on must start it again.
    if (colour_ == Colour::ansi) out_.append("\x1b[0m");
  }
  void cells(std::string_view bytes) {
    // A line feed or tab among the bytes is drawn as its control picture and cannot break the row.
    for (char byte : bytes) out_.append(cells_->cell(static_cast<unsigned char>(byte)));
  }
  void repeat(std::string_view piece, long count) {
    for (long i = 0; i < count; ++i) out_.append(piece);
  }
  std::string& text() { return out_; }

 private:
  const CellMap* cells_;
  Colour colour_;
  std::string out_;
};

constexpr char kOverSgr[] = "1;31";
constexpr char kUncheckedSgr[] = "2";

// One line of a box: its cells within the box, then those past its right
// edge; `over` from the first marked cell, kNoMark: none.
void textRow(TextWriter& out, const PreviewLine& line, long columns, long over, bool inside) {
  // Example: "abcdefgh" in 4 columns with `over` 6 draws "abcd", the marked border, "ef" plain and
  // "gh" in colour. With `over` 2 the colour starts at "c" and goes on past the border.
  std::string_view content = line.content;
  const char* border = line.checked ? "│" : "┆";
  out.put("  ");
  out.put(inside ? border : (over != kNoMark ? "▶" : "┆"));
  if (!line.checked) out.start(kUncheckedSgr);
  // A line below the box has no cells inside it: shown is 0 and the whole line is drawn as the
  // rest.
  long shown = inside ? static_cast<long>(content.size()) < columns ? static_cast<long>(content.size()) : columns : 0;
  long plain = over != kNoMark && over < shown ? over : shown;
  out.cells(content.substr(0, static_cast<std::size_t>(plain)));
  if (plain < shown) {
    out.start(kOverSgr);
    out.cells(content.substr(static_cast<std::size_t>(plain), static_cast<std::size_t>(shown - plain)));
    out.stop();
    // stop() also ended the dimming, so it is started again for what follows.
    if (!line.checked) out.start(kUncheckedSgr);
  }
  if (inside) {
    // Pads a short line to the full width so that the right borders stand under each other; the
    // border itself is drawn undimmed.
    out.repeat(" ", columns - shown);
    if (!line.checked) out.stop();
    bool marked = over != kNoMark && static_cast<long>(content.size()) > shown;
    out.put(marked ? "▶" : border);
    if (!line.checked) out.start(kUncheckedSgr);
  }
  std::string_view rest = content.substr(static_cast<std::size_t>(shown));
  if (!rest.empty()) {
    // Moves the mark from a position in the line to one in the rest. A mark that began inside the
    // box colours the rest from its first cell.
    long restOver = over == kNoMark ? kNoMark : over > shown ? over - shown : 0;
    long restPlain = restOver == kNoMark ? static_cast<long>(rest.size()) : restOver;
    out.cells(rest.substr(0, static_cast<std::size_t>(restPlain)));
    if (restPlain < static_cast<long>(rest.size())) {
      out.start(kOverSgr);
      out.cells(rest.substr(static_cast<std::size_t>(restPlain)));
      out.stop();
    }
  }
  if (!line.checked) out.stop();
  out.put("\n");
}

void textBox(TextWriter& out, const TextHeader& header, const PreviewSide& side) {
  long columns = boxColumns(header);
  long rows = boxRows(header);
  Overflow overflow = overflowOf(side);
  out.put("  ┌");
  out.repeat("─", columns);
  out.put("┐\n");
  std::size_t count = side.lines.size();
  // Draws all the rows the header allows, empty ones where the text has fewer lines, so the free
  // space can be seen.
  for (long row = 1; row <= rows; ++row) {
    if (static_cast<std::size_t>(row) <= count) {
      textRow(out, side.lines[static_cast<std::size_t>(row - 1)], columns, overflow.from[static_cast<std::size_t>(row)],
              true);
      continue;
    }
    out.put("  │");
    out.repeat(" ", columns);
    out.put("│\n");
  }
  out.put("  └");
  out.repeat("─", columns);
  out.put("┘\n");
  // The remaining lines go below the bottom border. Those after linesAllowed are marked from their
  // first character; without such a finding a line keeps only its own mark.
  for (std::size_t index = static_cast<std::size_t>(rows) + 1; index <= count; ++index) {
    bool past = overflow.linesAllowed >= 0 && static_cast<long>(index) > overflow.linesAllowed;
    textRow(out, side.lines[index - 1], columns, past ? 0 : overflow.from[index], false);
  }
}

void textBudget(TextWriter& out, const TextHeader& header, const PreviewSide& side) {
  constexpr long kBarCells = 20;
  long budget = charBudget(header);
  long used = side.chars;
  // Rounds up, so that the smallest use fills a cell: 1 of 100 gives (20 + 99) / 100 = 1. The bar
  // can therefore be full a little early: 99 of 100 gives 20. A budget of 0 or below would divide
  // by zero and gets a full bar instead.
  long filled = budget <= 0 || used >= budget ? (used > 0 || budget <= 0 ? kBarCells : 0)
                                              : (used * kBarCells + budget - 1) / budget;
  // Using the budget exactly is allowed, so a bar can be full without being coloured.
  bool over = used > budget;
  out.put("  budget ");
  if (over) out.start(kOverSgr);
  out.repeat("█", filled);
  if (over) out.stop();
  out.repeat("░", kBarCells - filled);
  out.put(" ");
  out.put(budgetWords(header, side));
  out.put("\n");
}

void textFindings(TextWriter& out, const std::vector<PreviewFinding>& findings) {
  for (const PreviewFinding& finding : findings) {
    out.put("  ");
    out.start(kOverSgr);
    out.put("! ");
    // A message in the source's code page has to go through the cells; one in UTF-8 would be torn
    // into single bytes there.
    if (finding.text == MessageText::utf8) {
      out.put(finding.message);
    } else {
      out.cells(finding.message);
    }
    out.stop();
    out.put("\n");
  }
}

// One side of a text: its box, its notes, its budget and its findings.
void textSide(TextWriter& out, const TextHeader& header, const PreviewSide& side) {
  // The header is passed apart from the side, because a translation from another source is drawn
  // to its own limits.
  textBox(out, header, side);
  std::string note = boxNote(header);
  if (!note.empty()) out.put("  (" + note + ")\n");
  textBudget(out, header, side);
  if (*endNote(side.how) != '\0') out.put(std::string("  (") + endNote(side.how) + ")\n");
  textFindings(out, side.findings);
}

}  // namespace

std::string renderText(const Preview& preview, const PageCells& cells, Colour colour) {
  TextWriter out(cells.original, colour);
  Summary summary = summaryOf(preview);
  out.put(preview.sourceName);
  out.put(": " + std::to_string(summary.texts) + " texts, " + std::to_string(summary.fitting) + " fit, " +
          std::to_string(summary.overflowing) + " need work");
  if (!preview.translationName.empty()) {
    out.put("; in " + preview.translationName + ", " + std::to_string(summary.untranslated) + " untranslated, " +
            std::to_string(summary.fuzzy) + " fuzzy");
  }
  out.put("\n");
  textFindings(out, preview.elsewhere);
  for (const PreviewText& text : preview.texts) {
    out.put("\n");
    out.put(numberOf(text.header.textNumber));
    out.put("  ");
    // The header line is kept as the source's bytes and must be drawn in its code page.
    out.cells(text.headerLineBytes);
    out.put("  line " + std::to_string(text.headerLine) + "\n");
    for (const std::string& comment : text.comments) {
      out.put("  ");
      out.cells(comment);
      out.put("\n");
    }
    if (!text.translation) {
      textSide(out, text.header, text.original);
      continue;
    }
    out.put("  original\n");
    textSide(out, text.header, text.original);
    const PreviewTranslation& translation = *text.translation;
    out.put("  translation (" + placeWords(preview, translation) + "): " + stateWords(translation) + "\n");
    out.drawIn(cells.translation);
    textSide(out, translation.header, translation.side);
    // The next text's header and comments are in the source's code page again; without this they
    // would be drawn in the translation's.
    out.drawIn(cells.original);
  }
  // text() returns a reference, so without the move the whole output would be copied.
  return std::move(out.text());
}

namespace {

// ---- The HTML form ----

// The page's style: a text's box is a grid of `--c` columns by `--r` rows of
// character cells (ch and lh), its lines laid in it as preformatted rows, so
// that what passes its edges stands outside it (`--x`: the rows below it);
// marked cells carry a colour and a stripe pattern. A translation's box
// stands beside its original's, each in a frame as wide as its longest line
// (`--w`); in print, under it where the page is too narrow.
constexpr char kStyle[] =
    "body{font-family:sans-serif;margin:1.5em;color:#111;background:#fff}"
    "h1{font-size:1.4em}h2{font-size:1.05em;margin:0 0 .5em}"
    "main>section{margin:1em 0;padding:.8em 0;border-top:1px solid #bbb;break-inside:avoid;page-break-inside:avoid}"
    ".box{font-family:\"DejaVu Sans Mono\",\"Liberation Mono\",monospace;font-size:16px;line-height:1.25;"
    "box-sizing:content-box;width:calc(var(--c) * 1ch);height:calc(var(--r) * 1lh);"
    "margin:4px 4px calc(var(--x,0) * 1lh + 4px);outline:4px solid #00a;color:#eee;background:#00a}"
    ".box>div{height:1lh;white-space:pre}"
    ".c{display:inline-block;width:1ch;overflow:hidden;vertical-align:top}"
    ".ctl{outline:1px dotted #ff0;color:#ff0}"
    ".unmapped{color:#f88}"
    ".over{background:repeating-linear-gradient(45deg,#c00 0 3px,#700 3px 6px);color:#fff}"
    ".unchecked{opacity:.55}"
    ".outside{color:#111}"
    "meter{width:12em;margin-right:.5em}"
    ".findings{margin:.3em 0;padding-left:1.2em}"
    ".finding{color:#a00;font-family:monospace}"
    ".note{font-style:italic;color:#555}"
    ".comments{margin:0 0 .5em;color:#555;white-space:pre-wrap}"
    ".sides{display:flex;gap:.5em 2.5em;align-items:flex-start}"
    ".side>h3{font-size:1em;margin:0 0 .3em;white-space:nowrap}"
    ".frame{font-family:\"DejaVu Sans Mono\",\"Liberation Mono\",monospace;font-size:16px;"
    "width:calc(var(--w) * 1ch + 8px)}"
    ".state{font-weight:normal;padding:0 .4em;border:1px solid #888}"
    ".state.translated{background:#cfc}.state.fuzzy{background:#fe9;border-style:dashed}"
    ".state.untranslated{background:#ddd;border-style:dotted}"
    ".place{font-weight:normal;font-family:monospace}"
    ".finding.warning{color:#850}"
    "@media print{body{margin:0}.sides{flex-wrap:wrap}.box,.over{print-color-adjust:exact;-webkit-print-color-adjust:exact}}";

// Each character is looked at once, so the ampersand of an entity written here is not escaped
// again. A single quote passes unchanged: use the result in element content or in attributes with
// double quotes.
void escaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
}

// Writes `bytes` as cells: a control picture or a byte without a character
// as a marked cell of its own.
void htmlCells(std::string& out, const CellMap& cells, std::string_view bytes) {
  for (char byte : bytes) {
    auto code = static_cast<unsigned char>(byte);
    std::string_view cell = cells.cell(code);
    // Comes before the test for unmapped bytes, as control pictures have a cell of their own in
    // each code page.
    if (code < 0x20 || code == 0x7f) {
      out += "<span class=\"c ctl\">";
      out.append(cell);
      out += "</span>";
    } else if (cells.unmapped(code)) {
      out += "<span class=\"c unmapped\">";
      out.append(cell);
      out += "</span>";
    } else if (code >= 0x80) {
      // A fallback font may draw it wider than a cell.
      out += "<span class=\"c\">";
      out.append(cell);
      out += "</span>";
    } else {
      // Plain ASCII goes without a span, which keeps the page small, but its cell may be a markup
      // character and must be escaped.
      escaped(out, cell);
    }
  }
}

// Draws a line in one piece and lets the style place what passes the edge outside the box, where
// the console form has to cut it at the border.
void htmlRow(std::string& out, const CellMap& cells, const PreviewLine& line, long over, bool pastBox) {
  out += "<div";
  if (!line.checked || pastBox) {
    out += " class=\"";
    if (!line.checked) out += pastBox ? "unchecked outside" : "unchecked";
    if (line.checked) out += "outside";
    out += "\"";
  }
  out += ">";
  std::string_view content = line.content;
  // A mark at or past the end of the content leaves nothing to mark: with 4 characters and `over`
  // 4, plain is 4 and no mark element is written.
  std::size_t plain = over == kNoMark || static_cast<std::size_t>(over) > content.size() ? content.size()
                                                                                         : static_cast<std::size_t>(over);
  htmlCells(out, cells, content.substr(0, plain));
  if (plain < content.size()) {
    // data-from counts from 1, `over` from 0.
    out += "<mark class=\"over\" data-from=\"" + std::to_string(plain + 1) + "\">";
    htmlCells(out, cells, content.substr(plain));
    out += "</mark>";
  }
  // An empty row holds a line break, which a validator keeps.
  if (content.empty()) out += "<br>";
  out += "</div>";
}

// A message's words: in the code page of the source they quote, or in UTF-8
// (any byte that is none shown as its cell).
void htmlMessage(std::string& out, const CellMap& cells, const PreviewFinding& finding) {
  std::size_t failedAt = 0;
  // The check guards the page's encoding: a message said to be UTF-8 that is not would put broken
  // bytes in it.
  if (finding.text == MessageText::utf8 && validUtf8(finding.message.data(), finding.message.size(), failedAt)) {
    escaped(out, finding.message);
  } else {
    htmlCells(out, cells, finding.message);
  }
}

void htmlFindings(std::string& out, const CellMap& cells, const std::vector<PreviewFinding>& findings) {
  if (findings.empty()) return;
  out += "<ul class=\"findings\">";
  for (const PreviewFinding& finding : findings) {
    out += finding.severity == Severity::warning ? "<li class=\"finding warning\">" : "<li class=\"finding\">";
    htmlMessage(out, cells, finding);
    out += "</li>";
  }
  out += "</ul>";
}

// One side of a text: its box, budget and findings, one under the other, so
// that what passes the box's bottom covers nothing. `framed`: in a frame as
// wide as the longest line, so that what passes the box's right edge covers
// nothing beside it.
void htmlSide(std::string& out, const CellMap& cells, const TextHeader& header, const PreviewSide& side,
              bool framed) {
  long columns = boxColumns(header);
  long rows = boxRows(header);
  // With 5 lines in a box of 3 rows, below is 2 and the style adds two rows of margin, so that the
  // lines past the bottom do not cover the budget.
  long below = static_cast<long>(side.lines.size()) - rows;
  Overflow overflow = overflowOf(side);
  if (framed) {
    std::size_t widest = static_cast<std::size_t>(columns);
    // Lengths in bytes serve as widths in cells, since each byte is drawn as one cell.
    for (const PreviewLine& line : side.lines) widest = line.content.size() > widest ? line.content.size() : widest;
    out += "<div class=\"frame\" style=\"--w:" + std::to_string(widest) + "\">";
  }
  out += "<div class=\"box\" style=\"--c:" + std::to_string(columns) + ";--r:" + std::to_string(rows);
  if (below > 0) out += ";--x:" + std::to_string(below);
  out += "\">";
  for (std::size_t index = 1; index <= side.lines.size(); ++index) {
    bool past = static_cast<long>(index) > rows;
    // A line below the box is marked whole only when a finding says the lines are too many, as in
    // textBox().
    bool marked = past && overflow.linesAllowed >= 0 && static_cast<long>(index) > overflow.linesAllowed;
    htmlRow(out, cells, side.lines[index - 1], marked ? 0 : overflow.from[index], past);
  }
  out += "</div>";
  if (framed) out += "</div>";
  out += "\n";
  std::string note = boxNote(header);
  if (!note.empty()) out += "<p class=\"note\">" + note + "</p>";
  long budget = charBudget(header);
  // The meter gets 0 in place of a negative maximum, while the words beside it show the budget as
  // computed.
  out += "<p><meter value=\"" + std::to_string(side.chars) + "\" max=\"" + std::to_string(budget < 0 ? 0 : budget) +
         "\">" + std::to_string(side.chars) + "</meter>" + std::to_string(side.chars) + " of " + std::to_string(budget) + "</p>";
  if (*endNote(side.how) != '\0') out += std::string("<p class=\"note\">") + endNote(side.how) + "</p>";
  htmlFindings(out, cells, side.findings);
}

// The names are those of the selectors in kStyle; "empty" has no rule of its own there and takes
// the plain .state look.
const char* stateClass(EntryState state) {
  switch (state) {
    case EntryState::none: return "empty";
    case EntryState::translated: return "translated";
    case EntryState::fuzzy: return "fuzzy";
    case EntryState::untranslated: break;
  }
  return "untranslated";
}

// One text: its header and comments, then its box, or its original's and
// its translation's side by side.
void htmlText(std::string& out, const Preview& preview, const PageCells& cells, const PreviewText& text) {
  // The id is the target of the links in renderHtml()'s list of work.
  out += "<section id=\"t" + numberOf(text.header.textNumber) + "\"><h2><code>";
  htmlCells(out, cells.original, text.headerLineBytes);
  out += "</code> line " + std::to_string(text.headerLine) + "</h2>\n";
  if (!text.comments.empty()) {
    out += "<pre class=\"comments\">";
    for (const std::string& comment : text.comments) {
      htmlCells(out, cells.original, comment);
      out += "\n";
    }
    out += "</pre>\n";
  }
  if (!text.translation) {
    // With nothing beside it, the box needs no frame to keep its overflow off a neighbour.
    htmlSide(out, cells.original, text.header, text.original, false);
    out += "</section>\n";
    return;
  }
  const PreviewTranslation& translation = *text.translation;
  out += "<div class=\"sides\">\n<div class=\"side original\"><h3>Original</h3>\n";
  htmlSide(out, cells.original, text.header, text.original, true);
  out += "</div>\n<div class=\"side translation\"><h3>Translation <span class=\"state ";
  out += stateClass(translation.state);
  out += "\">" + stateWords(translation) + "</span> <span class=\"place\">";
  // Holds a file name, so it is escaped; stateWords() returns fixed words without markup.
  escaped(out, placeWords(preview, translation));
  out += "</span></h3>\n";
  htmlSide(out, cells.translation, translation.header, translation.side, true);
  out += "</div>\n</div>\n</section>\n";
}

// The first words that tell why a text needs work.
void workWords(std::string& out, const PageCells& cells, const PreviewText& text) {
  // The original comes first: its findings alone make the text need work, whatever the state of
  // the translation.
  if (!text.original.findings.empty()) {
    htmlMessage(out, cells.original, text.original.findings.front());
    return;
  }
  if (!text.translation) return;
  for (const PreviewFinding& finding : text.translation->side.findings) {
    // A warning is not why the text is listed. If only warnings are found, the state, untranslated
    // or fuzzy, is the reason, and the last line names it.
    if (finding.severity == Severity::warning) continue;
    htmlMessage(out, cells.translation, finding);
    return;
  }
  out += "translation " + stateWords(*text.translation);
}

}  // namespace

std::string renderHtml(const Preview& preview, const PageCells& cells) {
  std::string out;
  // An estimate that saves regrowing the string; a longer page still fits.
  out.reserve(4096 + preview.texts.size() * (preview.translationName.empty() ? 1024 : 2048));
  out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
  escaped(out, preview.sourceName);
  out += " in its boxes</title>\n<style>";
  out += kStyle;
  out += "</style>\n</head>\n<body>\n<header>\n<h1>";
  escaped(out, preview.sourceName);
  out += " <small>(";
  escaped(out, cells.originalCharset);
  out += ")</small>";
  if (!preview.translationName.empty()) {
    out += " with ";
    escaped(out, preview.translationName);
    out += " <small>(";
    escaped(out, cells.translationCharset);
    out += ")</small>";
  }
  out += "</h1>\n";
  Summary summary = summaryOf(preview);
  out += "<p class=\"summary\">" + std::to_string(summary.texts) + " texts: " + std::to_string(summary.fitting) +
         " fit, " + std::to_string(summary.overflowing) + " need work";
  if (!preview.translationName.empty()) {
    out += "; " + std::to_string(summary.untranslated) + " untranslated, " + std::to_string(summary.fuzzy) + " fuzzy";
  }
  out += ".</p>\n";
  out += "<p>Each text in its box as the program shows it, the box as wide as the header allows a line and as "
         "high as it allows lines; below it, the characters it uses with its line feeds, of those its header "
         "allows.";
  if (!preview.translationName.empty()) {
    out += " Beside the original, its translation, and whether the program will show it.";
  }
  out += "</p>\n";
  htmlFindings(out, cells.original, preview.elsewhere);
  // The sum can count a text twice, so it is compared only with 0. It is above 0 exactly when
  // needsWork() holds for some text, so the list is never empty.
  if (summary.overflowing + summary.untranslated + summary.fuzzy > 0) {
    out += "<nav class=\"work\"><p>Texts that need work:</p><ul>";
    for (const PreviewText& text : preview.texts) {
      if (!needsWork(text)) continue;
      std::string number = numberOf(text.header.textNumber);
      out += "<li><a href=\"#t" + number + "\">" + number + "</a> ";
      workWords(out, cells, text);
      out += "</li>";
    }
    out += "</ul></nav>\n";
  }
  out += "</header>\n<main>\n";
  for (const PreviewText& text : preview.texts) htmlText(out, preview, cells, text);
  out += "</main>\n</body>\n</html>\n";
  return out;
}
