#include "html_form.h"

#include <string>
#include <string_view>
#include <vector>

#include "box_layout.h"
#include "charset/charset.h"
#include "core/source_format.h"

namespace {

// The page's style: a text's box is a grid of `--c` columns by `--r` rows of
// character cells (ch and lh), its lines laid in it as preformatted rows, so
// that what passes its edges stands outside it (`--x`: the rows below it);
// marked cells carry a colour and a stripe pattern. A translation's box
// stands beside the source text's, each in a frame as wide as its longest line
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
      escaped(out, cell);
    }
  }
}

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
  std::size_t plain = over == kNoMark || static_cast<std::size_t>(over) > content.size() ? content.size()
                                                                                         : static_cast<std::size_t>(over);
  htmlCells(out, cells, content.substr(0, plain));
  if (plain < content.size()) {
    out += "<mark class=\"over\" data-from=\"" + std::to_string(plain + 1) + "\">";
    htmlCells(out, cells, content.substr(plain));
    out += "</mark>";
  }
  // An empty row holds a line break, which a validator keeps.
  if (content.empty()) out += "<br>";
  out += "</div>";
}

// Words in the code page of the source, or in UTF-8 (any byte that is none
// shown as its cell): a message's, a comment's.
void htmlWords(std::string& out, const CellMap& cells, std::string_view words, MessageText text) {
  std::size_t failedAt = 0;
  if (text == MessageText::utf8 && validUtf8(words.data(), words.size(), failedAt)) {
    escaped(out, words);
  } else {
    htmlCells(out, cells, words);
  }
}

void htmlMessage(std::string& out, const CellMap& cells, const PreviewFinding& finding) {
  htmlWords(out, cells, finding.message, finding.text);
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
  long below = static_cast<long>(side.lines.size()) - rows;
  Overflow overflow = overflowOf(side);
  if (framed) {
    std::size_t widest = static_cast<std::size_t>(columns);
    for (const PreviewLine& line : side.lines) widest = line.content.size() > widest ? line.content.size() : widest;
    out += "<div class=\"frame\" style=\"--w:" + std::to_string(widest) + "\">";
  }
  out += "<div class=\"box\" style=\"--c:" + std::to_string(columns) + ";--r:" + std::to_string(rows);
  if (below > 0) out += ";--x:" + std::to_string(below);
  out += "\">";
  for (std::size_t index = 1; index <= side.lines.size(); ++index) {
    bool past = static_cast<long>(index) > rows;
    bool marked = past && overflow.linesAllowed >= 0 && static_cast<long>(index) > overflow.linesAllowed;
    htmlRow(out, cells, side.lines[index - 1], marked ? 0 : overflow.from[index], past);
  }
  out += "</div>";
  if (framed) out += "</div>";
  out += "\n";
  std::string note = boxNote(header);
  if (!note.empty()) out += "<p class=\"note\">" + note + "</p>";
  long budget = charBudget(header);
  out += "<p><meter value=\"" + std::to_string(side.chars) + "\" max=\"" + std::to_string(budget < 0 ? 0 : budget) +
         "\">" + std::to_string(side.chars) + "</meter>" + std::to_string(side.chars) + " of " + std::to_string(budget) + "</p>";
  if (*endNote(side.how) != '\0') out += std::string("<p class=\"note\">") + endNote(side.how) + "</p>";
  htmlFindings(out, cells, side.findings);
}

const char* stateClass(EntryState state) {
  switch (state) {
    case EntryState::none: return "empty";
    case EntryState::translated: return "translated";
    case EntryState::fuzzy: return "fuzzy";
    case EntryState::untranslated: break;
  }
  return "untranslated";
}

// One text: its header and comments, then its box, or the source text's
// and its translation's side by side.
void htmlText(std::string& out, const Preview& preview, const PageCells& cells, const PreviewText& text) {
  out += "<section id=\"t" + numberOf(text.header.textNumber) + "\"><h2><code>";
  htmlCells(out, cells.source, text.headerLineBytes);
  out += "</code> line " + std::to_string(text.headerLine) + "</h2>\n";
  if (!text.comments.empty()) {
    out += "<pre class=\"comments\">";
    for (const std::string& comment : text.comments) {
      htmlWords(out, cells.source, comment, preview.written);
      out += "\n";
    }
    out += "</pre>\n";
  }
  if (!text.translation) {
    htmlSide(out, cells.source, text.header, text.original, false);
    out += "</section>\n";
    return;
  }
  const PreviewTranslation& translation = *text.translation;
  out += "<div class=\"sides\">\n<div class=\"side original\"><h3>Original</h3>\n";
  htmlSide(out, cells.source, text.header, text.original, true);
  out += "</div>\n<div class=\"side translation\"><h3>Translation <span class=\"state ";
  out += stateClass(translation.state);
  out += "\">" + stateWords(translation) + "</span> <span class=\"place\">";
  escaped(out, placeWords(preview, translation));
  out += "</span></h3>\n";
  htmlSide(out, cells.translation, translation.header, translation.side, true);
  out += "</div>\n</div>\n</section>\n";
}

// The first words that tell why a text needs work.
void workWords(std::string& out, const PageCells& cells, const PreviewText& text) {
  if (!text.original.findings.empty()) {
    htmlMessage(out, cells.source, text.original.findings.front());
    return;
  }
  if (!text.translation) return;
  for (const PreviewFinding& finding : text.translation->side.findings) {
    if (finding.severity == Severity::warning) continue;
    htmlMessage(out, cells.translation, finding);
    return;
  }
  out += "translation " + stateWords(*text.translation);
}

}  // namespace

std::string renderHtml(const Preview& preview, const PageCells& cells) {
  std::string out;
  out.reserve(4096 + preview.texts.size() * (preview.translationName.empty() ? 1024 : 2048));
  out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
  escaped(out, preview.sourceName);
  out += " in its boxes</title>\n<style>";
  out += kStyle;
  out += "</style>\n</head>\n<body>\n<header>\n<h1>";
  escaped(out, preview.sourceName);
  out += " <small>(";
  escaped(out, cells.sourceCharset);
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
  htmlFindings(out, cells.source, preview.elsewhere);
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
