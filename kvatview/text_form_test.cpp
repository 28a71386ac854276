/*
 * Compares the text form with exact expected strings. Each entry of the table runs as one test,
 * which draws the entry up to twice, from code page bytes and from UTF-8, and holds both results
 * to the same string. One helper takes a run the whole way: it opens the charset pair, reads the
 * source, sets a translation beside it when the entry has one, opens the cell maps and renders
 * without colour. A separate test at the end looks for the colour codes.
 */
#include "text_form.h"

#include <gtest/gtest.h>

#include <string>

#include "charset/source_charset.h"
#include "preview_reading.h"

namespace {

// At least one of source and utf8Source must be given: with both null the test would pass having
// compared nothing.
struct TextCase {
  // Becomes the last part of the GoogleTest name, so it must be unique in the table and hold no
  // spaces or punctuation.
  const char* name;
  const char* source;
  const char* drawn;  // the text form, without colour
  const char* translation = nullptr;  // a translated source T.TXT beside it, in `charset`
  // Its cell map is opened for each run, so it must name a known charset even where translation is
  // null.
  const char* charset = "CP437";
  // The same source in UTF-8, drawn the same when its text lines are turned
  // into `codePage` (no `source`: only in UTF-8).
  const char* utf8Source = nullptr;
  // Serves both runs: the source bytes are drawn with this page's cells, and the UTF-8 lines are
  // turned into it first.
  const char* codePage = "CP437";
};

// A header reads number, character limit, width, lines, and the budget is limit plus lines: Fits
// has 10 + 2 = 12 and uses 2 + 1 + 3 = 6, the line feed counted. The bar has 20 cells and rounds
// up: 4 of 12 is 6.67 cells, drawn as 7. A line too long leaves its text at 0 used. Literals such
// as "\xe1" "e" are split because a hex escape takes in every hex digit after it, and the e would
// be swallowed.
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

// Needs no set-up of its own; it only carries the parameter. Its instantiated tests are listed
// under Cases/TextForm, apart from the plain TextForm test below.
class TextForm : public testing::TestWithParam<TextCase> {};

// The text form of `source`, in `codePage` or turned into it from UTF-8.
std::string drawn(const TextCase& test, const char* source, SourceCharsetChoice encoding) {
  // Declared first so that it outlives the reading and the rendering, since the reader is handed
  // its address.
  SourceCharset pair;
  // A null encoding must be answered with codePage and "UTF-8" with utf8; a mismatch is recorded,
  // but the run goes on.
  EXPECT_EQ(pair.open(test.codePage, encoding == SourceCharsetChoice::utf8 ? "UTF-8" : nullptr), encoding);
  Preview preview;
  // With a null pair the bytes are taken as already being in the code page.
  readPreviewBytes("S.TXT", source, preview, encoding == SourceCharsetChoice::utf8 ? &pair : nullptr);
  // The translation is read without a pair in both runs, so its bytes must be in `charset` even
  // when the source is UTF-8.
  if (test.translation != nullptr) {
    Preview translated;
    readPreviewBytes("T.TXT", test.translation, translated);
    addSourceTranslation(preview, "T.TXT", std::move(translated));
  }
  // Two maps, because one byte can stand for different characters in the two pages: \x8f is Å in
  // CP437 but П in CP866, as TranslationInCp866 relies on.
  CellMap cells;
  EXPECT_TRUE(cells.open(test.codePage));
  CellMap translationCells;
  EXPECT_TRUE(translationCells.open(test.charset));
  return renderText(preview, {cells, translationCells, test.codePage, test.charset}, Colour::none);
}

TEST_P(TextForm, DrawsTheBoxByteForByte) {
  const TextCase& test = GetParam();
  // Null for the entries about characters or bytes that only a UTF-8 source can get wrong.
  if (test.source != nullptr) {
    EXPECT_EQ(drawn(test, test.source, SourceCharsetChoice::codePage), test.drawn);
  }
  if (test.utf8Source != nullptr) {
    // Columns in the expected messages count characters, not bytes: in InvalidUtf8 the ö takes two
    // bytes, so the bad fifth byte is told at column 4.
    EXPECT_EQ(drawn(test, test.utf8Source, SourceCharsetChoice::utf8), test.drawn);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TextForm, testing::ValuesIn(kTextCases),
                         [](const testing::TestParamInfo<TextCase>& param) { return std::string(param.param.name); });

// With a width of 4, abcdef splits into abcd inside the box and ef past it. Only ef may stand
// between the bold red code and the reset, and the edge and the marker stay outside them. The
// search covers this one row, so changes elsewhere in the drawing do not fail it.
TEST(TextForm, ColoursWhatDoesNotFit) {
  Preview preview;
  readPreviewBytes("S.TXT", "[0001:020:004:001]\nabcdef[End]\n", preview);
  CellMap cells;
  // Fatal, unlike the checks in the helper: drawing from a map that did not open would tell
  // nothing about colour.
  ASSERT_TRUE(cells.open("CP437"));
  std::string drawn = renderText(preview, {cells, cells, "CP437", "CP437"}, Colour::ansi);
  EXPECT_NE(drawn.find("│abcd▶\x1b[1;31mef\x1b[0m\n"), std::string::npos) << drawn;
}

}  // namespace
