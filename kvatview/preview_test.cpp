/*
 * Checks the drawn forms of a preview from end to end: sources in string literals are read by
 * readPreviewBytes, joined with a translated source where a case has one, and passed with the cell
 * maps of their code pages to renderText or renderHtml. The uncoloured text form is compared
 * whole, one row of kTextCases at a time, while the coloured and HTML forms are searched for
 * telling pieces. The remaining tests look at the model's findings and lines and at single cells
 * of CellMap.
 */
#include "preview.h"

#include <gtest/gtest.h>

#include <string>

#include "charset/source_charset.h"

namespace {

// One row drives up to two runs, both held to the same `drawn`. The fields from `translation` on
// have defaults, so a plain row gives three strings; a row with a utf8Source must still spell out
// the translation and the charset that stand before it.
struct TextCase {
  const char* name;
  const char* source;
  const char* drawn;  // the text form, without colour
  // Read without a transcoder, so its bytes must already be in `charset`, whichever way the source
  // is written.
  const char* translation = nullptr;  // a translated source T.TXT beside it, in `charset`
  const char* charset = "CP437";
  // The same source in UTF-8, drawn the same when its text lines are turned
  // into `codePage` (no `source`: only in UTF-8).
  const char* utf8Source = nullptr;
  // Its cells draw the source in both runs.
  const char* codePage = "CP437";
};

// The budget is the header's characters plus its lines: in Fits 010 and 002 give 12, and Hi, a
// line feed and you use 6, so half of the 20 bar cells are filled. After an error LineTooLong
// counts 0, but TooManyLines counts 8, its two fitting lines with their line feeds. In InvalidUtf8
// the column counts characters, not bytes: ö takes two bytes, yet the bad byte after Grö is at
// column 4. Some literals are split after a hex escape because the escape would otherwise swallow
// a following letter such as e or b.
const TextCase kTextCases[] = {
    {"Fits",
     "A comment above.\n[0001:010:005:002]\nHi\nyou[End]\n",
     "S.TXT: 1 texts, 1 fit, 0 need work\n"
     "\n"
     "0001  [0001:010:005:002]  line 2\n"
     "  A comment above.\n"
     "  ┌─────┐\n"
     "  │Hi   │\n"
     "  │you  │\n"
     "  └─────┘\n"
     "  budget ██████████░░░░░░░░░░ 6 of 12 characters with line feeds\n"},
    {"LineTooLong",
     "[0001:020:004:002]\nabcdefg\nok[End]\n",
     "S.TXT: 1 texts, 0 fit, 1 need work\n"
     "\n"
     "0001  [0001:020:004:002]  line 1\n"
     "  ┌────┐\n"
     "  │abcd▶efg\n"
     "  ┆ok  ┆\n"
     "  └────┘\n"
     "  budget ░░░░░░░░░░░░░░░░░░░░ 0 of 22 characters with line feeds\n"
     "  (an error abandoned the text: nothing of it is laid, and the lines after the error are read for their own faults only)\n"
     "  ! S.TXT(2): Error: in text 0001, line too long: abcdefg\n"},
    {"TooManyLines",
     "[0001:020:005:002]\none\ntwo\nthree[End]\n",
     "S.TXT: 1 texts, 0 fit, 1 need work\n"
     "\n"
     "0001  [0001:020:005:002]  line 1\n"
     "  ┌─────┐\n"
     "  │one  │\n"
     "  │two  │\n"
     "  └─────┘\n"
     "  ▶three\n"
     "  budget ████████░░░░░░░░░░░░ 8 of 22 characters with line feeds\n"
     "  (an error abandoned the text: nothing of it is laid, and the lines after the error are read for their own faults only)\n"
     "  ! S.TXT(3): Error: in text 0001, too many lines.\n"},
    {"Empty",
     "[0001:000:010:001]\n[End]\n",
     "S.TXT: 1 texts, 1 fit, 0 need work\n"
     "\n"
     "0001  [0001:000:010:001]  line 1\n"
     "  ┌──────────┐\n"
     "  │          │\n"
     "  └──────────┘\n"
     "  budget ░░░░░░░░░░░░░░░░░░░░ 0 of 1 characters with line feeds\n"},
    {"EndsInLineFeed",
     "[0001:010:005:002]\nBye\n[End]\n",
     "S.TXT: 1 texts, 1 fit, 0 need work\n"
     "\n"
     "0001  [0001:010:005:002]  line 1\n"
     "  ┌─────┐\n"
     "  │Bye  │\n"
     "  │     │\n"
     "  └─────┘\n"
     "  budget ███████░░░░░░░░░░░░░ 4 of 12 characters with line feeds\n"},
    {"Cp437BoxDrawingAndControls",
     "[0001:010:004:001]\n\xc9\xcd\t\x82[End]\n",
     "S.TXT: 1 texts, 1 fit, 0 need work\n"
     "\n"
     "0001  [0001:010:004:001]  line 1\n"
     "  ┌────┐\n"
     "  │╔═␉é│\n"
     "  └────┘\n"
     "  budget ████████░░░░░░░░░░░░ 4 of 11 characters with line feeds\n"},
    {"NoRoom",
     "[0001:005:000:001]\n[End]\n",
     "S.TXT: 1 texts, 1 fit, 0 need work\n"
     "\n"
     "0001  [0001:005:000:001]  line 1\n"
     "  ┌┐\n"
     "  ││\n"
     "  └┘\n"
     "  (a limit of 0 or below: the box holds nothing)\n"
     "  budget ░░░░░░░░░░░░░░░░░░░░ 0 of 6 characters with line feeds\n"},
    {"TranslationInCp866",
     "[0001:020:006:002]\nHello\nyou[End]\n[0002:010:005:001]\nBye[End]\n",
     "S.TXT: 2 texts, 1 fit, 1 need work; in T.TXT, 1 untranslated, 0 fuzzy\n"
     "\n"
     "0001  [0001:020:006:002]  line 1\n"
     "  original\n"
     "  ┌──────┐\n"
     "  │Hello │\n"
     "  │you   │\n"
     "  └──────┘\n"
     "  budget █████████░░░░░░░░░░░ 9 of 22 characters with line feeds\n"
     "  translation (T.TXT:1): translated\n"
     "  ┌──────┐\n"
     "  │Привет▶!\n"
     "  ┆ты    ┆\n"
     "  └──────┘\n"
     "  budget ░░░░░░░░░░░░░░░░░░░░ 0 of 22 characters with line feeds\n"
     "  (an error abandoned the text: nothing of it is laid, and the lines after the error are read for their own faults only)\n"
     "  ! T.TXT(2): Error: in text 0001, line too long: Привет!\n"
     "\n"
     "0002  [0002:010:005:001]  line 4\n"
     "  original\n"
     "  ┌─────┐\n"
     "  │Bye  │\n"
     "  └─────┘\n"
     "  budget ██████░░░░░░░░░░░░░░ 3 of 11 characters with line feeds\n"
     "  translation (T.TXT): untranslated: the original will be shown\n"
     "  ┌─────┐\n"
     "  │Bye  │\n"
     "  └─────┘\n"
     "  budget ██████░░░░░░░░░░░░░░ 3 of 11 characters with line feeds\n",
     "[0001:020:006:002]\n\x8f\xe0\xa8\xa2\xa5\xe2!\n\xe2\xeb[End]\n", "CP866"},
    {"Cp850AndUtf8",
     "Gr\x94\xe1" "e:\n[0001:020:016:001]\nGr\x94\xe1" "e: \x9a" "berm\x84\xe1ig[End]\n"
     "[0002:020:010:001]\n\x8erger \x81" "ber \x99l[End]\n",
     "S.TXT: 2 texts, 1 fit, 1 need work\n"
     "\n"
     "0001  [0001:020:016:001]  line 2\n"
     "  Größe:\n"
     "  ┌────────────────┐\n"
     "  │Größe: Übermäßig│\n"
     "  └────────────────┘\n"
     "  budget ████████████████░░░░ 16 of 21 characters with line feeds\n"
     "\n"
     "0002  [0002:020:010:001]  line 4\n"
     "  ┌──────────┐\n"
     "  │Ärger über▶ Öl\n"
     "  └──────────┘\n"
     "  budget ░░░░░░░░░░░░░░░░░░░░ 0 of 21 characters with line feeds\n"
     "  (an error abandoned the text: nothing of it is laid, and the lines after the error are read for their own faults only)\n"
     "  ! S.TXT(5): Error: in text 0002, line too long: Ärger über Öl[End]\n",
     nullptr, "CP437",
     "Größe:\n[0001:020:016:001]\nGröße: Übermäßig[End]\n[0002:020:010:001]\nÄrger über Öl[End]\n", "CP850"},
    {"OutsideTheCodePage", nullptr,
     "S.TXT: 1 texts, 0 fit, 1 need work\n"
     "\n"
     "0001  [0001:020:012:002]  line 1\n"
     "  ┌────────────┐\n"
     "  │Preis: 5    │\n"
     "  ┆ok          ┆\n"
     "  └────────────┘\n"
     "  budget ░░░░░░░░░░░░░░░░░░░░ 0 of 22 characters with line feeds\n"
     "  (an error abandoned the text: nothing of it is laid, and the lines after the error are read for their own faults only)\n"
     "  ! S.TXT(2): Error: in text 0001, column 10: \"€\" (U+20AC) is not in code page CP850\n",
     nullptr, "CP437", "[0001:020:012:002]\nPreis: 5 €!\nok[End]\n", "CP850"},
    {"InvalidUtf8", nullptr,
     "S.TXT: 1 texts, 0 fit, 1 need work\n"
     "\n"
     "0001  [0001:020:012:001]  line 1\n"
     "  ┌────────────┐\n"
     "  │Grö         │\n"
     "  └────────────┘\n"
     "  budget ░░░░░░░░░░░░░░░░░░░░ 0 of 21 characters with line feeds\n"
     "  (an error abandoned the text: nothing of it is laid, and the lines after the error are read for their own faults only)\n"
     "  ! S.TXT(2): Error: in text 0001, column 4: invalid UTF-8\n",
     nullptr, "CP437", "[0001:020:012:001]\nGr\xc3\xb6\xff" "e[End]\n", "CP850"},
};

// Tests of this fixture are registered under Cases/TextForm, so the plain TEST in suite TextForm
// below does not clash with it.
class TextForm : public testing::TestWithParam<TextCase> {};

// The text form of `source`, in `codePage` or turned into it from UTF-8.
std::string drawn(const TextCase& test, const char* source, SourceCharsetChoice encoding) {
  SourceCharset pair;
  // A null name asks for a source in the code page; the result is compared so that a row read as
  // the other kind is noticed.
  EXPECT_EQ(pair.open(test.codePage, encoding == SourceCharsetChoice::utf8 ? "UTF-8" : nullptr), encoding);
  Preview preview;
  readPreviewBytes("S.TXT", source, preview, encoding == SourceCharsetChoice::utf8 ? &pair : nullptr);
  if (test.translation != nullptr) {
    Preview translated;
    // The translated source gets a model of its own first, since the two are matched by text
    // number. In TranslationInCp866 it has no text 0002, so the original is drawn again in its
    // place.
    readPreviewBytes("T.TXT", test.translation, translated);
    addSourceTranslation(preview, "T.TXT", std::move(translated));
  }
  CellMap cells;
  EXPECT_TRUE(cells.open(test.codePage));
  CellMap translationCells;
  EXPECT_TRUE(translationCells.open(test.charset));
  return renderText(preview, {cells, translationCells, test.codePage, test.charset}, Colour::none);
}

TEST_P(TextForm, DrawsTheBoxByteForByte) {
  const TextCase& test = GetParam();
  // Only Cp850AndUtf8 has both forms and so shows that the two encodings give one drawing. The
  // rows with a null source hold faults that arise only in turning UTF-8 into a code page.
  if (test.source != nullptr) {
    EXPECT_EQ(drawn(test, test.source, SourceCharsetChoice::codePage), test.drawn);
  }
  if (test.utf8Source != nullptr) {
    EXPECT_EQ(drawn(test, test.utf8Source, SourceCharsetChoice::utf8), test.drawn);
  }
}

// The row's name becomes part of the test's name, so it must be unique among the rows and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TextForm, testing::ValuesIn(kTextCases),
                         [](const testing::TestParamInfo<TextCase>& param) { return std::string(param.param.name); });

TEST(TextForm, ColoursWhatDoesNotFit) {
  Preview preview;
  readPreviewBytes("S.TXT", "[0001:020:004:001]\nabcdef[End]\n", preview);
  CellMap cells;
  ASSERT_TRUE(cells.open("CP437"));
  std::string drawn = renderText(preview, {cells, cells, "CP437", "CP437"}, Colour::ansi);
  // With 4 columns the colour wraps only the two cells past the edge: abcd and the ▶ stay plain,
  // and the reset comes before the line feed.
  EXPECT_NE(drawn.find("│abcd▶\x1b[1;31mef\x1b[0m\n"), std::string::npos) << drawn;
}

TEST(Preview, KeepsEachFindingAtItsTextAndTheRestElsewhere) {
  Preview preview;
  readPreviewBytes("S.TXT",
                   "[0002:010:005:001]\nabcdefg[End]\n"
                   "[oops]\n"
                   "[0001:010:005:001]\nx[End]\n"
                   "[0003:002:005:001]\nabcd[End]\n",
                   preview);
  // Text 0001 comes after 0002 and is refused: its x makes no text of the model, and texts[1] is
  // therefore 0003.
  ASSERT_EQ(preview.texts.size(), 2u);
  EXPECT_FALSE(preview.clean());
  ASSERT_EQ(preview.texts[0].original.findings.size(), 1u);
  EXPECT_EQ(preview.texts[0].original.findings[0].code, DiagnosticCode::lineTooLong);
  // Counted from 1 within the text, whereas `line` below is counted from 1 in the whole source.
  EXPECT_EQ(preview.texts[0].original.findings[0].textLine, 1);
  ASSERT_EQ(preview.texts[1].original.findings.size(), 1u);
  EXPECT_EQ(preview.texts[1].original.findings[0].code, DiagnosticCode::textTooLong);
  EXPECT_EQ(preview.texts[1].original.findings[0].column, 4);
  ASSERT_EQ(preview.elsewhere.size(), 2u);
  EXPECT_EQ(preview.elsewhere[0].code, DiagnosticCode::syntaxError);
  EXPECT_EQ(preview.elsewhere[1].code, DiagnosticCode::illegalTextNumber);
  EXPECT_EQ(preview.elsewhere[1].line, 4);
}

TEST(Preview, TakesTheLinesAfterAnErrorUpToTheEndOfTheTextAsUnchecked) {
  Preview preview;
  readPreviewBytes("S.TXT",
                   "[0001:010:003:003]\nabcdef\nmore\nlast[End]\nA comment.\n"
                   "[0002:010:003:002]\nabcdef\n[End]\nAnother comment.\n",
                   preview);
  ASSERT_EQ(preview.texts.size(), 2u);
  const std::vector<PreviewLine>& first = preview.texts[0].original.lines;
  ASSERT_EQ(first.size(), 3u);
  // The line where the check failed still counts as checked; the two after it are kept with their
  // content but marked as not checked.
  EXPECT_TRUE(first[0].checked);
  EXPECT_EQ(first[1].content, "more");
  EXPECT_FALSE(first[1].checked);
  EXPECT_EQ(first[2].content, "last");
  EXPECT_FALSE(first[2].checked);
  EXPECT_EQ(preview.texts[1].comments, std::vector<std::string>{"A comment."});
  // An "[End]" of its own after the error closes the abandoned text, as a
  // line of it that holds nothing: the comment after it is no line of it.
  const std::vector<PreviewLine>& second = preview.texts[1].original.lines;
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[1].content, "");
  EXPECT_FALSE(second[1].checked);
}

// The text stays inside all its limits: 3 of the 11 characters allowed, 3 of 5 columns, and its 1
// line.
TEST(Preview, IsCleanWhenEveryTextFits) {
  Preview preview;
  readPreviewBytes("S.TXT", "[0001:010:005:001]\nabc[End]\n", preview);
  EXPECT_TRUE(preview.clean());
}

// The first line is 7 cells in 4 columns. Its < is escaped in the page but still counts as one
// cell, so the mark starts at e, and data-from gives that cell counted from 1, which is 5. The
// second header asks for 300 columns and is drawn at 200, with a note that says so.
TEST(HtmlForm, SizesEachBoxInCellsAndMarksTheOverflowWhereItIs) {
  Preview preview;
  readPreviewBytes("S.TXT", "[0001:020:004:002]\na<cdefg[End]\n[0002:010:300:001]\nx[End]\n", preview);
  CellMap cells;
  ASSERT_TRUE(cells.open("CP437"));
  std::string page = renderHtml(preview, {cells, cells, "CP437", "CP437"});
  // Searching backwards from position 0 can match only at the start, so this holds the page to
  // begin with the doctype.
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
  EXPECT_NE(page.find("style=\"--c:4;--r:2\""), std::string::npos);
  EXPECT_NE(page.find("a&lt;cd<mark class=\"over\" data-from=\"5\">efg</mark>"), std::string::npos) << page;
  EXPECT_NE(page.find("style=\"--c:200;--r:1\""), std::string::npos);
  EXPECT_NE(page.find("drawn at the 200 a line can hold"), std::string::npos);
  EXPECT_NE(page.find("<a href=\"#t0001\">0001</a>"), std::string::npos);
  // The page must stand by itself, with no script and no web address in it.
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("http"), std::string::npos);
}

TEST(CellMap, DrawsTheCodePageAsADosScreen) {
  CellMap cells;
  ASSERT_TRUE(cells.open("CP437"));
  EXPECT_EQ(cells.cell(0xc4), "─");
  // Control codes get a visible picture of one cell, so a tab takes one place in a box instead of
  // shifting what follows it.
  EXPECT_EQ(cells.cell(0x09), "␉");
  EXPECT_EQ(cells.cell(0x00), "␀");
  EXPECT_EQ(cells.cell('A'), "A");
  CellMap unknown;
  EXPECT_FALSE(unknown.open("NO-SUCH-CHARSET"));
}

}  // namespace
