/*
 * Checks makeCatalog and isCFormat on texts built by hand, so no source file is read. The helpers
 * fill a SourceTexts and a CatalogSources, a test changes the fields it is about, and the
 * expectations search the returned catalog for exact pieces of PO text. Such a piece spans several
 * lines on purpose: it also fixes the order of the comment, place, flag, msgctxt, msgid and msgstr
 * lines. CatalogSources points to the texts, so they must live until makeCatalog has returned.
 */
#include "template_maker.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A text of a source as the pass gives it.
SourceText textOf(std::int16_t number, std::int64_t headerLine, const std::string& bytes,
                  std::vector<std::string> comments = {}) {
  SourceText text;
  // The number, then the limits: 40 characters, 20 in a line, 2 lines. The catalog's note is
  // expected to say 41, since it counts line feeds too.
  text.header = {number, 40, 20, 2};
  text.headerLine = headerLine;
  text.comments = std::move(comments);
  // One flag for each comment. The size comes from text.comments, because the parameter was
  // emptied by the move above.
  text.commentCut.assign(text.comments.size(), false);
  text.bytes = bytes;
  return text;
}

// Keeps the address of `source`, not a copy. Translation, language, date and format marking stay
// at their defaults for the tests to set.
CatalogSources sourcesOf(const SourceTexts& source, const char* charset = "CP850") {
  CatalogSources sources;
  sources.sourceName = "GAME.TXT";
  sources.sourceReference = "texts/game.txt";
  sources.source = &source;
  sources.charset = charset;
  return sources;
}

TEST(MakeCatalog, EachTextIsAnEntryWithItsNumberItsPlaceItsCommentsAndItsLimits) {
  SourceTexts source;
  // The literal is split after \xE1 because a hex escape takes every hex digit that follows, and
  // would swallow the "e".
  source.texts = {textOf(1, 4, "Gr\x81\xE1" "e\nzwei", {"; the greeting"}), textOf(2, 9, ""),
                  textOf(3, 12, "Ende\n")};
  std::string catalog;
  ASSERT_TRUE(makeCatalog(sourcesOf(source), catalog));
  EXPECT_NE(catalog.find("charset=UTF-8"), std::string::npos);
  // CP850's 0x81 and 0xE1 are U+00FC and U+00DF.
  EXPECT_NE(catalog.find("#. ; the greeting\n"
                         "#. at most 41 characters with the line feeds, 20 in a line, 2 lines\n"
                         "#: texts/game.txt:4\n"
                         "msgctxt \"0001\"\n"
                         "msgid \"\"\n"
                         "\"Gr\xC3\xBC\xC3\x9F" "e\\n\"\n"
                         "\"zwei\"\n"
                         "msgstr \"\"\n"),
            std::string::npos)
      << catalog;
  // An empty text has nothing to translate.
  EXPECT_EQ(catalog.find("msgctxt \"0002\""), std::string::npos) << catalog;
  // A line feed at the very end does not split the msgid; the one inside text 1 gave an empty
  // first string and one string a line.
  EXPECT_NE(catalog.find("#: texts/game.txt:12\nmsgctxt \"0003\"\nmsgid \"Ende\\n\"\nmsgstr \"\"\n"), std::string::npos)
      << catalog;
}

TEST(MakeCatalog, ATranslatedSourceGivesTheTranslations) {
  SourceTexts source;
  source.texts = {textOf(1, 4, "Hello"), textOf(2, 8, "Bye\n")};
  SourceTexts translation;
  translation.texts = {textOf(1, 4, "Hallo"), textOf(2, 8, "Tsch\x81s")};
  // The translation's bytes go through the same CP850 as the source's: its 0x81 is expected as
  // U+00FC.
  CatalogSources sources = sourcesOf(source);
  sources.translationName = "DE.TXT";
  sources.translation = &translation;
  std::string catalog;
  ASSERT_TRUE(makeCatalog(sources, catalog));
  EXPECT_NE(catalog.find("msgctxt \"0001\"\nmsgid \"Hello\"\nmsgstr \"Hallo\"\n"), std::string::npos) << catalog;
  // Its final line feed lost, the translation cannot pass a check of its
  // line feeds: it is kept, but for a translator to look at.
  EXPECT_NE(catalog.find("#, fuzzy\nmsgctxt \"0002\"\nmsgid \"Bye\\n\"\nmsgstr \"Tsch\xC3\xBCs\"\n"), std::string::npos)
      << catalog;
}

// A template's header is gettext's own, its placeholders for msginit; a
// translation's names its language.
TEST(MakeCatalog, WritesTheHeaderFieldsOfGettextsTemplates) {
  SourceTexts source;
  source.texts = {textOf(1, 4, "Hello")};
  CatalogSources sources = sourcesOf(source);
  // A fixed date, since the header is compared as a whole.
  sources.creationDate = "2027-01-01 00:00+0000";
  std::string catalog;
  ASSERT_TRUE(makeCatalog(sources, catalog));
  // The header ends at the first blank line; the + 1 keeps the line feed of its last field. An
  // added, lost or moved field fails here.
  EXPECT_EQ(catalog.substr(0, catalog.find("\n\n") + 1),
            "#, fuzzy\nmsgid \"\"\nmsgstr \"\"\n"
            "\"Project-Id-Version: GAME.TXT\\n\"\n"
            "\"Report-Msgid-Bugs-To: \\n\"\n"
            "\"POT-Creation-Date: 2027-01-01 00:00+0000\\n\"\n"
            "\"PO-Revision-Date: YEAR-MO-DA HO:MI+ZONE\\n\"\n"
            "\"Last-Translator: FULL NAME <EMAIL@ADDRESS>\\n\"\n"
            "\"Language-Team: LANGUAGE <LL@li.org>\\n\"\n"
            "\"Language: \\n\"\n"
            "\"MIME-Version: 1.0\\n\"\n"
            "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
            "\"Content-Transfer-Encoding: 8bit\\n\"\n"
            "\"X-Source-Code-Page: CP850\\n\"\n");
  SourceTexts translation;
  translation.texts = {textOf(1, 4, "Hallo")};
  sources.translationName = "DE.TXT";
  sources.translation = &translation;
  sources.language = "de";
  ASSERT_TRUE(makeCatalog(sources, catalog));
  // The nine characters are `msgid ""` and its line feed, so the template's fuzzy flag is gone.
  // The string still held the first catalog, so this also shows that makeCatalog replaces what it
  // is given.
  EXPECT_EQ(catalog.substr(0, 9), "msgid \"\"\n");
  EXPECT_NE(catalog.find("\"Language: de\\n\"\n"), std::string::npos) << catalog;
}

TEST(MakeCatalog, RefusesWhatAPoFileCannotHold) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* charset;
  };
  const Case cases[] = {
      {"a byte without a character in the charset", "caf\xE9", "ASCII"},
      {"gettext's context separator", "a\x04" "b", "CP850"},
  };
  for (const Case& c : cases) {
    SourceTexts source;
    // The good text comes first: one bad text is enough to refuse the whole catalog.
    source.texts = {textOf(1, 4, "fine"), textOf(2, 8, c.bytes)};
    std::string catalog;
    EXPECT_FALSE(makeCatalog(sourcesOf(source, c.charset), catalog)) << c.what;
  }
}

TEST(IsCFormat, TakesTextsWhoseEveryPercentBeginsADirective) {
  struct Case {
    const char* text;
    bool cFormat;
  };
  // True takes two things: every '%' begins a whole directive, and at least one of them is not %%.
  // C itself would read "50% off" as a blank flag with the conversion 'o', which is why the blank
  // is refused.
  const Case cases[] = {
      {"You own %d ships.", true},
      {"Tax in %d is now %s%%.", true},
      {"%-5ld|%+.2f|%#x|%'d|%05.1e|%hhu|%zu|%c|%p|%G", true},
      {"100%%", false},      // no directive but %%
      {"50% off", false},    // a blank flag is not taken
      {"%d and 5%", false},  // a '%' at the end
      {"%y", false},         // no such conversion
      {"%lld%hhd%Lf", true},
      {"no percent", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isCFormat(c.text), c.cFormat) << c.text;
}

TEST(MakeCatalog, MarksTheFormatStrings) {
  SourceTexts source;
  // Text 3 would pass isCFormat by its directives alone; the no-c-format in its comment overrules
  // that.
  source.texts = {textOf(1, 4, "You own %d ships."), textOf(2, 8, "50% off"),
                  textOf(3, 12, "%d%% of %s", {"; printed as it is: no-c-format"})};
  std::string catalog;
  ASSERT_TRUE(makeCatalog(sourcesOf(source), catalog));
  EXPECT_NE(catalog.find("#, c-format\nmsgctxt \"0001\""), std::string::npos) << catalog;
  // The place line directly before msgctxt shows that no flag line stands between them.
  EXPECT_NE(catalog.find("#: texts/game.txt:8\nmsgctxt \"0002\""), std::string::npos) << catalog;
  EXPECT_NE(catalog.find("#, no-c-format\nmsgctxt \"0003\""), std::string::npos) << catalog;
  CatalogSources unmarked = sourcesOf(source);
  unmarked.formatMarking = FormatMarking::none;
  ASSERT_TRUE(makeCatalog(unmarked, catalog));
  // Both searches start with "#, ", so the words no-c-format in text 3's own comment cannot match.
  EXPECT_EQ(catalog.find("#, c-format"), std::string::npos) << catalog;
  EXPECT_EQ(catalog.find("#, no-c-format"), std::string::npos) << catalog;
}

}  // namespace
