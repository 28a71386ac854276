#include "translation_compiler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using test_support::referenceFor;
using test_support::ScratchFolder;

// Texts 1, 2, 3 (empty) and 5 (its last line "Gr\x81\xE1e " in CP437, the
// blank before its [End]).
const std::string kTemplate =
    "[0001:020:010:002]\nHello\nWorld[End]\n"
    "[0002:010:010:002]\nBye\n[End]\n"
    "[0003:010:010:001]\n[End]\n"
    "[0005:030:030:001]\nGr\x81\xE1" "e [End]\n";
const std::string kReference = referenceFor({{1, 20, 10, 2}, {2, 10, 10, 2}, {3, 10, 10, 1}, {5, 30, 30, 1}});

class Translating : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.write("GAME.TXT", kTemplate);
    folder_.write("GAME.REF", kReference);
    ASSERT_TRUE(readSourceTexts(folder_.file("GAME.TXT").c_str(), ReferenceFile::loaded, template_));
  }

  // An entry of a PO file merged with the template: its msgid is the
  // template's text of that number, in UTF-8.
  static PoEntry entry(const char* context, const char* translation, bool fuzzy = false) {
    PoEntry made;
    made.hasContext = true;
    made.context = context;
    const std::string number = context;
    made.original = number == "0001"   ? "Hello\nWorld"
                    : number == "0002" ? "Bye\n"
                    : number == "0005" ? "Gr\xC3\xBC\xC3\x9F" "e "
                                       : "no text of the template";
    made.translation = translation;
    made.fuzzy = fuzzy;
    return made;
  }

  static PoEntry withMsgid(PoEntry made, const char* original) {
    made.original = original;
    return made;
  }

  bool translate(const std::vector<PoEntry>& entries, Translation& translation, bool useFuzzy = false,
                 const char* poCharset = "UTF-8", const char* charset = "CP437") {
    PoCatalog catalog;
    catalog.charset = poCharset;
    catalog.entries = entries;
    TranslationOptions options;
    options.poName = "de.po";
    options.templateName = "GAME.TXT";
    options.charset = charset;
    options.useFuzzy = useFuzzy;
    return translateCatalog(template_, catalog, options, translation);
  }

  ScratchFolder folder_;
  SourceTexts template_;
};

TEST_F(Translating, NothingTranslatedGivesTheTemplatesTexts) {
  Translation translation;
  ASSERT_TRUE(translate({}, translation));
  ASSERT_EQ(translation.texts.size(), 4u);
  const char* expected[] = {"Hello\nWorld", "Bye\n", "", "Gr\x81\xE1" "e "};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(translation.texts[i].bytes, expected[i]) << i;
    EXPECT_EQ(translation.texts[i].origin, TextOrigin::original) << i;
  }
  EXPECT_EQ(translation.statistics.untranslated, 3);  // the empty text counts nowhere
  EXPECT_EQ(translation.statistics.translated, 0);
}

TEST_F(Translating, TakesWhatIsTranslatedAndTheOriginalOtherwise) {
  struct Case {
    PoEntry entry;
    bool useFuzzy;
    TextOrigin origin;
    std::string bytes;  // text 2's
    TranslationStatistics statistics;
  };
  PoEntry obsolete = entry("0002", "Tschau\n");
  obsolete.obsolete = true;
  PoEntry plural = entry("0002", "Tschau\n");
  plural.plural = true;
  const Case cases[] = {
      {entry("0002", "Tschau\n"), false, TextOrigin::translation, "Tschau\n", {1, 0, 2}},
      {entry("0002", "Tsch\xC3\xBC\xC3\x9F\n"), false, TextOrigin::translation, "Tsch\x81\xE1\n", {1, 0, 2}},
      // "u" and a combining U+0308, composed into the code page's "ü".
      {entry("0002", "Tschu\xCC\x88\xC3\x9F\n"), false, TextOrigin::translation, "Tsch\x81\xE1\n", {1, 0, 2}},
      {entry("0002", "Tschau\n", true), false, TextOrigin::original, "Bye\n", {0, 1, 2}},
      {entry("0002", "Tschau\n", true), true, TextOrigin::fuzzyTranslation, "Tschau\n", {0, 1, 2}},
      {entry("0002", ""), false, TextOrigin::original, "Bye\n", {0, 0, 3}},
      {obsolete, false, TextOrigin::original, "Bye\n", {0, 0, 3}},
      {plural, false, TextOrigin::original, "Bye\n", {0, 0, 3}},
      {entry("2", "Tschau\n"), false, TextOrigin::original, "Bye\n", {0, 0, 3}},
      // The translation of an older text, not merged since: fuzzy.
      {withMsgid(entry("0002", "Tschau\n"), "Bye for now\n"), false, TextOrigin::original, "Bye\n", {0, 1, 2}},
      {withMsgid(entry("0002", "Tschau\n"), "Bye for now\n"), true, TextOrigin::fuzzyTranslation, "Tschau\n",
       {0, 1, 2}},
      {withMsgid(entry("0002", ""), "Bye for now\n"), false, TextOrigin::original, "Bye\n", {0, 0, 3}},
  };
  for (const Case& c : cases) {
    Translation translation;
    ASSERT_TRUE(translate({c.entry}, translation, c.useFuzzy)) << c.entry.translation;
    EXPECT_EQ(translation.texts[1].origin, c.origin) << c.entry.translation;
    EXPECT_EQ(translation.texts[1].bytes, c.bytes) << c.entry.translation;
    EXPECT_EQ(translation.statistics.translated, c.statistics.translated) << c.entry.translation;
    EXPECT_EQ(translation.statistics.fuzzy, c.statistics.fuzzy) << c.entry.translation;
    EXPECT_EQ(translation.statistics.untranslated, c.statistics.untranslated) << c.entry.translation;
  }
}

TEST_F(Translating, EmptyTextsStayEmptyAndUnknownEntriesAreLeftOut) {
  PoEntry noContext = entry("", "frei");
  noContext.hasContext = false;
  Translation translation;
  ASSERT_TRUE(translate({entry("0003", "nicht leer"), entry("0004", "Lücke"), entry("9999", "x"), noContext},
                        translation));
  EXPECT_EQ(translation.texts[2].bytes, "");
  EXPECT_EQ(translation.texts[2].origin, TextOrigin::original);
  EXPECT_EQ(translation.source.find("nicht"), std::string::npos);
}

TEST_F(Translating, ConvertsFromThePoFilesCharset) {
  Translation translation;
  PoEntry latin = withMsgid(entry("0005", "Sch\xF6ne Gr\xFC\xDF" "e "), "Gr\xFC\xDF" "e ");
  ASSERT_TRUE(translate({entry("0002", "Tsch\xFC\xDF\n"), latin}, translation, false, "ISO-8859-1"));
  EXPECT_EQ(translation.texts[1].bytes, "Tsch\x81\xE1\n");
  EXPECT_EQ(translation.texts[3].bytes, "Sch\x94ne Gr\x81\xE1" "e ");
  EXPECT_EQ(translation.texts[3].origin, TextOrigin::translation);
  EXPECT_FALSE(translate({entry("0002", "Tschau\n")}, translation, false, "NO-SUCH-CHARSET"));
}

// The template is read in its own code page and the translation written in
// another: text 5's bytes 0x81 0xE1 are "üß" in CP850, two Cyrillic letters
// in CP866.
TEST_F(Translating, ReadsTheTemplateInItsCodePageAndWritesInAnother) {
  struct Case {
    const char* templateCharset;  // nullptr: the PO header's, else the charset written
    const char* headerCodePage;   // the PO header's X-Source-Code-Page
    const char* charset;
    bool translated;  // text 5's msgid matched, so its translation is taken
  };
  const Case cases[] = {
      {"CP850", "", "CP866", true},    {nullptr, "CP850", "CP866", true}, {"CP850", "CP866", "CP866", true},
      {nullptr, "", "CP866", false},   {nullptr, "", "CP850", true},
  };
  for (const Case& c : cases) {
    PoCatalog catalog;
    catalog.charset = "UTF-8";
    catalog.sourceCodePage = c.headerCodePage;
    // Text 2 untranslated: its ASCII original is written as it is.
    catalog.entries = {entry("0005", "\xD0\x9F\xD0\xBE\xD0\xBA\xD0\xB0")};
    TranslationOptions options;
    options.poName = "ru.po";
    options.templateName = "GAME.TXT";
    options.charset = c.charset;
    options.templateCharset = c.templateCharset;
    Translation translation;
    bool made = translateCatalog(template_, catalog, options, translation);
    if (!c.translated) {
      // The msgid does not match, and "üß" read as CP866 is written back as it was.
      ASSERT_TRUE(made) << c.charset;
      EXPECT_EQ(translation.texts[3].origin, TextOrigin::original);
      EXPECT_EQ(translation.texts[3].bytes, "Gr\x81\xE1" "e ");
      continue;
    }
    if (std::string(c.charset) == "CP850") {
      // No Cyrillic in CP850: refused.
      EXPECT_FALSE(made);
      continue;
    }
    ASSERT_TRUE(made) << (c.templateCharset ? c.templateCharset : c.headerCodePage);
    EXPECT_EQ(translation.texts[3].origin, TextOrigin::translation);
    EXPECT_EQ(translation.texts[3].bytes, "\x8F\xAE\xAA\xA0");
    EXPECT_EQ(translation.texts[1].bytes, "Bye\n");
  }
}

// An untranslated original is converted too, and one the code page written
// cannot hold is refused like a translation.
TEST_F(Translating, ConvertsTheUntranslatedOriginals) {
  Translation translation;
  PoCatalog catalog;
  catalog.charset = "UTF-8";
  TranslationOptions options;
  options.poName = "ru.po";
  options.templateName = "GAME.TXT";
  options.templateCharset = "CP850";
  options.charset = "CP866";
  EXPECT_FALSE(translateCatalog(template_, catalog, options, translation));
  options.charset = "CP437";
  ASSERT_TRUE(translateCatalog(template_, catalog, options, translation));
  EXPECT_EQ(translation.texts[3].bytes, "Gr\x81\xE1" "e ");
}

TEST_F(Translating, RefusesWhatTheTextOrItsLimitsCannotCarry) {
  const char* refused[] = {
      "Hallo\nda draussen",      // line 2 longer than 10
      "Hallo\nWelt\n",           // three lines, two allowed
      "Hallo\r\nWelt",           // a CR
      "Hallo \nWelt",            // a blank before a line feed: dropped
      "Hallo[End]\nWelt",        // an [End] before a line feed: ends the text
      "Preis: 5 \xE2\x82\xAC",   // no euro sign in CP437
      "caf\xC3",                 // no UTF-8
      "\nHallo\nWelt",            // a line feed at the start the msgid lacks
      "Hallo\nWelt\n",           // and at the end
  };
  for (const char* text : refused) {
    Translation translation;
    EXPECT_FALSE(translate({entry("0001", text)}, translation)) << text;
  }
  Translation translation;
  EXPECT_FALSE(translate({entry("0002", "Tschau\n"), entry("0002", "Servus\n")}, translation));
  // msgfmt -c's rule: the msgid ends in a line feed, so the translation does.
  EXPECT_FALSE(translate({entry("0002", "Tschau")}, translation));
  // What a source line keeps as written passes: a blank before the [End], an
  // [End] that the last [End] follows.
  EXPECT_TRUE(translate({entry("0001", "Hallo\nWelt "), entry("0005", "[End]")}, translation));
  EXPECT_EQ(translation.texts[0].bytes, "Hallo\nWelt ");
  EXPECT_EQ(translation.texts[3].bytes, "[End]");
}

TEST_F(Translating, WritesASourceUnderTheTemplatesHeaders) {
  Translation translation;
  ASSERT_TRUE(translate({entry("0001", "Hallo\nWelt")}, translation));
  EXPECT_EQ(translation.source,
            "Texts of GAME.TXT with the translations of de.po, in CP437\r\n"
            "\r\n[0001:020:010:002]\r\nHallo\r\nWelt[End]\r\n"
            "\r\n[0002:010:010:002]\r\nBye\r\n[End]\r\n"
            "\r\n[0003:010:010:001]\r\n[End]\r\n"
            "\r\n[0005:030:030:001]\r\nGr\x81\xE1" "e [End]\r\n");
}

}  // namespace

namespace {

// What a reader that shows each text's faults at the text needs of a run:
// every message as a value at its text, a broken limit placed as the pass
// places it, and the translation held to the limits even where refused.
TEST_F(Translating, KeepsEveryMessageAsAValueAtItsTextWithTheTranslationItHeld) {
  Translation translation;
  EXPECT_FALSE(translate({entry("0001", "Hallo\nund mehr als zwanzig"), entry("0002", "Tsch\xC3\xBC\xC3\x9F\n", true),
                          entry("0009", "nirgends")},
                         translation));
  ASSERT_EQ(translation.texts.size(), 4u);
  const TranslatedText& first = translation.texts[0];
  EXPECT_EQ(first.standing, EntryStanding::translated);
  EXPECT_TRUE(first.wasChecked);
  EXPECT_EQ(first.checked, "Hallo\nund mehr als zwanzig");
  EXPECT_EQ(first.origin, TextOrigin::original);
  EXPECT_EQ(translation.texts[1].standing, EntryStanding::fuzzy);
  EXPECT_EQ(translation.texts[1].checked, "Tsch\x81\xE1\n");
  EXPECT_EQ(translation.texts[2].standing, EntryStanding::empty);
  EXPECT_EQ(translation.texts[3].standing, EntryStanding::untranslated);
  EXPECT_FALSE(translation.texts[3].wasChecked);

  struct Expected {
    int number;
    Severity severity;
    DiagnosticCode code;
    int textLine;
    int column;
    long found;
    long allowed;
  };
  // Text 1 has 5 + 1 + 20 characters of a budget of 22: the 23rd, where it
  // is first passed, is the 17th of line 2.
  const Expected expected[] = {
      {-1, Severity::warning, DiagnosticCode::syntaxError, 0, 0, 0, 0},
      {1, Severity::error, DiagnosticCode::lineTooLong, 2, 0, 20, 10},
      {1, Severity::error, DiagnosticCode::textTooLong, 2, 17, 26, 22},
  };
  std::string told;
  for (const TranslationFinding& finding : translation.findings) told += finding.message + "\n";
  ASSERT_EQ(translation.findings.size(), std::size(expected)) << told;
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const TranslationFinding& got = translation.findings[i];
    EXPECT_EQ(got.number, expected[i].number) << i;
    EXPECT_EQ(got.severity, expected[i].severity) << i;
    EXPECT_EQ(got.code, expected[i].code) << i;
    EXPECT_EQ(got.textLine, expected[i].textLine) << i;
    EXPECT_EQ(got.column, expected[i].column) << i;
    EXPECT_EQ(got.found, expected[i].found) << i;
    EXPECT_EQ(got.allowed, expected[i].allowed) << i;
  }
  EXPECT_EQ(translation.findings[1].message, "de.po: line 2 of text 0001 has 20 characters, at most 10");
}

}  // namespace
