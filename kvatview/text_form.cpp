/*
 * Draws a preview as one UTF-8 string: a line of counts, the findings that belong to no text, then
 * each text with its header, comments and box, and the translation's box under the original's.
 * renderText drives helpers that append to one TextWriter, which holds the colour choice and the
 * cell map in use, so the order of calls is the order of output. Text lines go through that map
 * one cell a byte, and widths are therefore counted in bytes.
 */
#include "text_form.h"

#include <string>
#include <string_view>
#include <vector>

#include "box_layout.h"
#include "charset/charset.h"
#include "core/source_format.h"

namespace {

// Points to the cell map without owning it, so the map must live as long as it is drawn from.
class TextWriter {
 public:
  TextWriter(const CellMap& cells, Colour colour) : cells_(&cells), colour_(colour) {}

  // The code page the cells that follow are drawn in.
  void drawIn(const CellMap& cells) { cells_ = &cells; }

  void put(std::string_view text) { out_.append(text); }
  void start(const char* sgr) {
    if (colour_ == Colour::ansi) out_.append("\x1b[").append(sgr).append("m");
  }
  // The reset ends every style at once, so a caller that nests one style in another must start the
  // outer one again, as textRow does.
  void stop() {
    if (colour_ == Colour::ansi) out_.append("\x1b[0m");
  }
  void cells(std::string_view bytes) {
    // Where char is signed, a byte such as 0xc4 would be negative without the cast.
    for (char byte : bytes) out_.append(cells_->cell(static_cast<unsigned char>(byte)));
  }
  // Words written in `text`: UTF-8 as it stands when it is UTF-8, else
  // (and any that is not) as cells.
  void words(std::string_view bytes, MessageText text) {
    std::size_t failedAt = 0;
    if (text == MessageText::utf8 && validUtf8(bytes.data(), bytes.size(), failedAt)) {
      out_.append(bytes);
    } else {
      cells(bytes);
    }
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
  std::string_view content = line.content;
  const char* border = line.checked ? "│" : "┆";
  out.put("  ");
  out.put(inside ? border : (over != kNoMark ? "▶" : "┆"));
  if (!line.checked) out.start(kUncheckedSgr);
  // A row below the box shows nothing inside, so its whole content falls to `rest`. `shown` never
  // exceeds the content's size, which keeps the substr calls within range.
  long shown = inside ? static_cast<long>(content.size()) < columns ? static_cast<long>(content.size()) : columns : 0;
  // The mark can fall inside the box: abcd with `over` 3 in 5 columns gives abc plain and d
  // coloured.
  long plain = over != kNoMark && over < shown ? over : shown;
  out.cells(content.substr(0, static_cast<std::size_t>(plain)));
  if (plain < shown) {
    out.start(kOverSgr);
    out.cells(content.substr(static_cast<std::size_t>(plain), static_cast<std::size_t>(shown - plain)));
    out.stop();
    if (!line.checked) out.start(kUncheckedSgr);
  }
  if (inside) {
    out.repeat(" ", columns - shown);
    if (!line.checked) out.stop();
    // The arrow replaces the right border only when a marked line goes on past it; a mark wholly
    // inside leaves the border as it is.
    bool marked = over != kNoMark && static_cast<long>(content.size()) > shown;
    out.put(marked ? "▶" : border);
    if (!line.checked) out.start(kUncheckedSgr);
  }
  std::string_view rest = content.substr(static_cast<std::size_t>(shown));
  if (!rest.empty()) {
    // Counted anew from the start of `rest`: with 4 cells shown, `over` 6 becomes 2, and 4 or less
    // becomes 0.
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
  for (std::size_t index = static_cast<std::size_t>(rows) + 1; index <= count; ++index) {
    // A line past linesAllowed is marked from its first cell; a negative linesAllowed turns this
    // off and leaves the line its own mark.
    bool past = overflow.linesAllowed >= 0 && static_cast<long>(index) > overflow.linesAllowed;
    textRow(out, side.lines[index - 1], columns, past ? 0 : overflow.from[index], false);
  }
}

void textBudget(TextWriter& out, const TextHeader& header, const PreviewSide& side) {
  constexpr long kBarCells = 20;
  long budget = charBudget(header);
  long used = side.chars;
  // The division rounds up, so that any use shows: 1 of 22 gives (20 + 21) / 22 = 1 cell. A full
  // bar need not mean a spent budget, as 21 of 22 also fills all 20. A budget of 0 or below is
  // drawn full and never reaches the division.
  long filled = budget <= 0 || used >= budget ? (used > 0 || budget <= 0 ? kBarCells : 0)
                                              : (used * kBarCells + budget - 1) / budget;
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
    out.words(finding.message, finding.text);
    out.stop();
    out.put("\n");
  }
}

// One side of a text: its box, its notes, its budget and its findings.
void textSide(TextWriter& out, const TextHeader& header, const PreviewSide& side) {
  textBox(out, header, side);
  std::string note = boxNote(header);
  if (!note.empty()) out.put("  (" + note + ")\n");
  textBudget(out, header, side);
  if (*endNote(side.how) != '\0') out.put(std::string("  (") + endNote(side.how) + ")\n");
  textFindings(out, side.findings);
}

}  // namespace

std::string renderText(const Preview& preview, const PageCells& cells, Colour colour) {
  TextWriter out(cells.source, colour);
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
    out.cells(text.headerLineBytes);
    out.put("  line " + std::to_string(text.headerLine) + "\n");
    for (const std::string& comment : text.comments) {
      out.put("  ");
      // Comments may be in another encoding than the text lines, so preview.written decides
      // whether they are copied or drawn as cells.
      out.words(comment, preview.written);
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
    // The map must be set back after this side, or the next text's header and comments would be
    // drawn in the translation's code page.
    out.drawIn(cells.translation);
    textSide(out, translation.header, translation.side);
    out.drawIn(cells.source);
  }
  // text() gives a reference, so without the move the whole string would be copied.
  return std::move(out.text());
}
