// kvatview as a program: the form it chooses, where it writes, its status
// and its messages.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/support/test_support.h"

namespace {

using test_support::console;
using test_support::toolLines;
using test_support::kExampleReference;
using test_support::kExampleSource;
using test_support::referenceFor;
using test_support::RunResult;
using test_support::runTool;
using test_support::ScratchFolder;

// Takes the arguments as the user would type them and runs in the scratch folder, so the tests can
// check names as typed against names as shown.
RunResult view(const ScratchFolder& folder, const std::vector<std::string>& arguments) {
  return runTool(KVATVIEW_PROGRAM, arguments, folder.path());
}

TEST(Kvatview, DrawsAFittingSourceAsTextOnTheStandardOutputAndWritesNothingBesideIt) {
  ScratchFolder folder;
  folder.write("GAME.TXT", kExampleSource);
  folder.write("GAME.REF", kExampleReference);
  RunResult run = view(folder, {"game.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  // rfind with position 0 looks at the very start and nowhere else, so a result of 0 means "begins
  // with". The tests here use it wherever more output follows.
  EXPECT_EQ(run.output.rfind("GAME.TXT: 2 texts, 2 fit, 0 need work\n", 0), 0u) << run.output;
  // The box is as wide as the header's line limit, 5, which both words fill exactly, so no padding
  // shows.
  EXPECT_NE(run.output.find("  │Hello│\n  │World│\n"), std::string::npos) << run.output;
  // No escape byte may appear: the drawing has to stay plain text when it goes to a file or
  // another program.
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
  EXPECT_EQ(folder.entries(), (std::set<std::string>{"GAME.REF", "GAME.TXT"}));
}

TEST(Kvatview, WritesAPageWhereOEndsInHtmlAndFailsWithKvatsMessagesWhenATextDoesNotFit) {
  ScratchFolder folder;
  folder.write("GAME.TXT", "[0001:010:005:002]\nHello\nWorlds![End]\n");
  folder.write("GAME.REF", referenceFor({{1, 10, 5, 2}}));
  RunResult run = view(folder, {"-o", "game.html", "GAME.TXT"});
  EXPECT_EQ(run.status, 1);
  // With -o the drawing goes to the file alone; the messages still go to the error output, and the
  // status is 1 although the page was written.
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors, toolLines("\n GAME.TXT(3): Error: in text 0001, line too long: Worlds![End]"));
  std::string page = folder.read("game.html");
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  // The mark begins at the first character beyond the limit, counted from 1: "World" fills places
  // 1 to 5, so "s!" starts at 6.
  EXPECT_NE(page.find("World<mark class=\"over\" data-from=\"6\">s!</mark>"), std::string::npos) << page;
  EXPECT_NE(page.find("GAME.TXT(3): Error: in text 0001, line too long"), std::string::npos);
}

TEST(Kvatview, FormatTextOverridesTheNameOfTheFile) {
  ScratchFolder folder;
  folder.write("GAME.TXT", kExampleSource);
  folder.write("GAME.REF", kExampleReference);
  // The name alone would choose a page, as the test above shows; the option has to win over it.
  RunResult run = view(folder, {"--format", "text", "-o", "game.html", "GAME.TXT"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(folder.read("game.html").rfind("GAME.TXT: 2 texts", 0), 0u);
}

TEST(Kvatview, ShowsAHeaderTheReferenceRefusesAtItsLineWithTheTextsBeforeIt) {
  ScratchFolder folder;
  // The reference file allows text 3 a length of 5, but this header declares 9. Text 1 agrees with
  // its record and comes first, so it can still be drawn.
  folder.write("GAME.TXT", "[0001:010:005:002]\nHi[End]\n[0003:009:003:002]\nBye[End]\n");
  folder.write("GAME.REF", kExampleReference);
  RunResult run = view(folder, {"GAME.TXT"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors, "");
  // Text 3 is not counted, since its header was refused. The finding stands directly below the
  // summary, marked with an exclamation mark and placed at the header's line, 3.
  EXPECT_EQ(run.output.rfind("GAME.TXT: 1 texts, 1 fit, 0 need work\n  ! GAME.TXT(3): ", 0), 0u) << run.output;
  // Shorter lines are padded to the box: "Hi" and three spaces make the width of 5.
  EXPECT_NE(run.output.find("│Hi   │"), std::string::npos);
}

TEST(Kvatview, ASourceThatCannotBeReadWritesNothing) {
  ScratchFolder folder;
  // The folder is empty, so this also shows that the output file is not created before the source
  // has been opened.
  RunResult run = view(folder, {"-o", "page.html", "GAME.TXT"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors, toolLines("\n FATAL Error: unable to open GAME.TXT"));
  EXPECT_TRUE(folder.entries().empty());
}

TEST(Kvatview, RefusesAnUnknownFormatOrCodePageBeforeReading) {
  ScratchFolder folder;
  folder.write("GAME.TXT", kExampleSource);
  RunResult format = view(folder, {"--format", "pdf", "GAME.TXT"});
  EXPECT_EQ(format.status, 1);
  EXPECT_EQ(format.output, "");
  // The start alone is compared because more lines follow this message; the charset refusal below
  // is compared whole.
  EXPECT_EQ(format.errors.rfind(toolLines("\n FATAL Error: unknown format pdf: use html or text\n")), 0u) << format.errors;
  RunResult charset = view(folder, {"--charset", "NO-SUCH-PAGE", "GAME.TXT"});
  EXPECT_EQ(charset.status, 1);
  EXPECT_EQ(charset.errors, toolLines("\n FATAL Error: unknown charset NO-SUCH-PAGE"));
}

// A translation of the example: text 1 too wide for its box, text 3 fuzzy.
const std::string kGermanCatalog =
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\n"
    "msgctxt \"0001\"\n"
    "msgid \"\"\n"
    "\"Hello\\n\"\n"
    "\"World\"\n"
    "msgstr \"\"\n"
    "\"Hallo\\n\"\n"
    "\"Welt!!\"\n"
    "\n"
    "#, fuzzy\n"
    "msgctxt \"0003\"\n"
    "msgid \"Bye\\n\"\n"
    "msgstr \"Tschüss\\n\"\n";

// Compares kvatview with po2kvat on the same catalog, then checks that the findings reach the
// page. The places are the lines of the msgstr entries: 9 for text 1 and 16 for text 3, counted
// from the catalog's first line.
TEST(KvatviewTranslation, ShowsEachTranslationBesideItsOriginalWithPo2kvatsOwnMessages) {
  ScratchFolder folder;
  folder.write("GAME.TXT", kExampleSource);
  folder.write("GAME.REF", kExampleReference);
  folder.write("de.po", kGermanCatalog);
  // Run first to get the messages to compare with. It fails as kvatview does, since "Welt!!" has 6
  // characters for a width of 5.
  RunResult translated = runTool(PO2KVAT_PROGRAM, {"--template", "game.txt", "-o", "de.txt", "de.po"}, folder.path());
  RunResult run = view(folder, {"--translation", "de.po", "-o", "page.html", "game.txt"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(translated.status, 1);
  EXPECT_EQ(run.errors, translated.errors);
  // The fuzzy translation, not taken, is held to the limits all the same.
  EXPECT_EQ(run.errors,
            "de.po:9: line 2 of text 0001 has 6 characters, at most 5\n"
            "de.po:16: warning: fuzzy, so not taken: line 1 of text 0003 has 7 characters, at most 3\n"
            "de.po:16: warning: fuzzy, so not taken: text 0003 has 8 characters with its line feeds, at most 5\n");
  std::string page = folder.read("page.html");
  // Text 3 counts as fitting because its fuzzy translation is not taken and the original, which
  // fits, will be shown. Only text 1 needs work.
  EXPECT_NE(page.find("2 texts: 1 fit, 1 need work; 0 untranslated, 1 fuzzy."), std::string::npos) << page;
  EXPECT_NE(page.find("<div class=\"side translation\"><h3>Translation <span class=\"state translated\">translated</span> "
                      "<span class=\"place\">de.po:9</span>"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("Welt!<mark class=\"over\" data-from=\"6\">!</mark>"), std::string::npos) << page;
  EXPECT_NE(page.find("<li class=\"finding\">de.po:9: line 2 of text 0001 has 6 characters, at most 5</li>"),
            std::string::npos);
  EXPECT_NE(page.find("<span class=\"state fuzzy\">fuzzy: the original will be shown</span> "
                      "<span class=\"place\">de.po:16</span>"),
            std::string::npos);
  // The width of text 3 is 3, so the mark starts at the fourth character, h. Characters are
  // counted, not bytes: the ü is one place although it takes two bytes in UTF-8.
  EXPECT_NE(page.find("Tsc<mark class=\"over\" data-from=\"4\">h<span class=\"c\">ü</span>ss</mark>"),
            std::string::npos);
  // The list of texts to look at links to the text's own anchor, so a fuzzy entry is listed there
  // even though it does not count as needing work.
  EXPECT_NE(page.find("<a href=\"#t0003\">0003</a> translation fuzzy: the original will be shown</li>"),
            std::string::npos);
}

TEST(KvatviewTranslation, TakesAFuzzyTranslationWithUseFuzzyAndTellsWhatIsNotTranslated) {
  ScratchFolder folder;
  folder.write("GAME.TXT", kExampleSource);
  folder.write("GAME.REF", kExampleReference);
  // The catalog has no entry for text 1, and its one entry is fuzzy. "Ade" fills the width of 3,
  // and with its line feed it has 4 characters of the 5 allowed.
  folder.write("de.po",
               "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
               "#, fuzzy\nmsgctxt \"0003\"\nmsgid \"Bye\\n\"\nmsgstr \"Ade\\n\"\n");
  RunResult run = view(folder, {"--use-fuzzy", "--translation", "de.po", "game.txt"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  // The entry still counts as fuzzy when it is taken, and an untranslated text does not make the
  // run fail.
  EXPECT_EQ(run.output.rfind("GAME.TXT: 2 texts, 2 fit, 0 need work; in de.po, 1 untranslated, 1 fuzzy\n", 0), 0u)
      << run.output;
  // With no entry there is no line to name, so the file stands alone in the brackets and the box
  // shows the original.
  EXPECT_NE(run.output.find("  translation (de.po): untranslated: the original will be shown\n"
                            "  ┌─────┐\n  │Hello│\n  │World│\n"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("  translation (de.po:8): fuzzy, taken with --use-fuzzy\n  ┌───┐\n  │Ade│\n"),
            std::string::npos)
      << run.output;
}

TEST(KvatviewTranslation, ShowsAPoFileThatCannotBeReadOnThePageWithTheOriginals) {
  ScratchFolder folder;
  folder.write("GAME.TXT", kExampleSource);
  folder.write("GAME.REF", kExampleReference);
  // The quote opened on the last line is never closed, so the catalog cannot be read as a whole.
  folder.write("de.po", "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\nmsgctxt \"0001\n");
  RunResult run = view(folder, {"--translation", "de.po", "-o", "page.html", "game.txt"});
  EXPECT_EQ(run.status, 1);
  // Has to stop here: with no message, the search below would be for the bare list tag and could
  // match some other finding.
  ASSERT_NE(run.errors, "");
  std::string firstMessage = run.errors.substr(0, run.errors.find('\n'));
  std::string page = folder.read("page.html");
  EXPECT_NE(page.find("<li class=\"finding\">" + firstMessage), std::string::npos) << page << run.errors;
  // The page is still worth writing, because the source itself was read without trouble.
  EXPECT_NE(page.find("Hello"), std::string::npos);
}

TEST(KvatviewTranslation, HoldsNoTranslationToASourceWithErrors) {
  ScratchFolder folder;
  folder.write("GAME.TXT", "[0001:010:005:002]\nHello\nWorlds![End]\n");
  folder.write("GAME.REF", referenceFor({{1, 10, 5, 2}}));
  // This catalog has findings of its own, as the first translation test shows. None of them may
  // appear here, since limits taken from a faulty source would give misleading messages.
  folder.write("de.po", kGermanCatalog);
  RunResult run = view(folder, {"--translation", "de.po", "game.txt"});
  EXPECT_EQ(run.status, 1);
  // The source's error comes first and the warning after it, so the user learns why the
  // translations were left out.
  EXPECT_EQ(run.errors, toolLines("\n GAME.TXT(3): Error: in text 0001, line too long: Worlds![End]"
                                  "\nde.po: warning: its translations are checked once GAME.TXT has no error"));
  EXPECT_EQ(run.output.rfind("GAME.TXT: 1 texts, 0 fit, 1 need work\n"
                             "  ! de.po: warning: its translations are checked once GAME.TXT has no error\n",
                             0),
            0u)
      << run.output;
}

TEST(KvatviewTranslation, HoldsATranslationOfASourceWithoutReferenceFileToAnyHeader) {
  ScratchFolder folder;
  // No GAME.REF is written, so nothing but the header itself sets the limits.
  folder.write("GAME.TXT", "[0001:020:010:002]\nHello[End]\n");
  folder.write("de.po",
               "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
               "msgctxt \"0001\"\nmsgid \"Hello\"\nmsgstr \"Hallo\"\n");
  RunResult run = view(folder, {"--translation", "de.po", "game.txt"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  // The blank line directly after the summary shows that there are no findings, which would
  // otherwise stand there.
  EXPECT_EQ(run.output.rfind("GAME.TXT: 1 texts, 1 fit, 0 need work; in de.po, 0 untranslated, 0 fuzzy\n\n", 0), 0u)
      << run.output;
  EXPECT_NE(run.output.find("  translation (de.po:6): translated\n"), std::string::npos) << run.output;
}

TEST(KvatviewTranslation, SetsATranslatedSourceBesideItsOriginal) {
  ScratchFolder folder;
  folder.write("GAME.TXT", kExampleSource);
  folder.write("GAME.REF", kExampleReference);
  // Holds text 1 alone. Text 3 is then untranslated, which is no error.
  folder.write("DE.TXT", "[0001:010:005:002]\nHallo\nWelt[End]\n");
  RunResult run = view(folder, {"--translation", "de.txt", "game.txt"});
  EXPECT_EQ(run.status, 0) << run.errors;
  // The place is the line of the header, and the name is shown in capitals, as for a source; a
  // catalog is shown as typed.
  EXPECT_NE(run.output.find("  translation (DE.TXT:1): translated\n  ┌─────┐\n  │Hallo│\n  │Welt │\n"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("  translation (DE.TXT): untranslated: the original will be shown\n"), std::string::npos);
  // A translated source that cannot be opened ends the run with nothing drawn, unlike a catalog
  // that cannot be read, which is reported on the page beside the originals.
  RunResult missing = view(folder, {"--translation", "fr.txt", "game.txt"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.errors, toolLines("\n FATAL Error: unable to open FR.TXT"));
  EXPECT_EQ(missing.output, "");
}

TEST(KvatviewTranslation, TellsTheFindingsInTheFormsOfKvat) {
  ScratchFolder folder;
  folder.write("GAME.TXT", "[0001:010:005:002]\nHello\nWorlds![End]\n");
  folder.write("GAME.REF", referenceFor({{1, 10, 5, 2}}));
  RunResult kvat = runTool(KVAT_PROGRAM, {"--diagnostics=gnu", "game.txt"}, folder.path());
  RunResult gnu = view(folder, {"--diagnostics=gnu", "game.txt"});
  EXPECT_EQ(gnu.status, 1);
  // An empty text is the beginning of any other, so without this check the comparison below would
  // pass with no message at all.
  ASSERT_NE(gnu.errors, "");
  // kvat may say more than kvatview, so its output only has to begin with the same findings.
  EXPECT_EQ(kvat.errors.rfind(gnu.errors, 0), 0u) << gnu.errors << "\n" << kvat.errors;
  RunResult json = view(folder, {"--diagnostics=json", "game.txt"});
  EXPECT_EQ(json.errors.rfind("{", 0), 0u) << json.errors;
  EXPECT_NE(json.errors.find("\"line\":3"), std::string::npos) << json.errors;
  RunResult wrong = view(folder, {"--diagnostics=xml", "game.txt"});
  EXPECT_EQ(wrong.status, 1);
  EXPECT_EQ(wrong.output, "");
}

// A source in UTF-8 and the same source in CP850: a comment, a text that
// fits and one a character too wide for its box.
const std::string kUtf8Source = "Größe:\n[0001:020:016:001]\nGröße: Übermäßig[End]\n[0002:020:010:001]\nÄrger über Öl[End]\n";
// The literals are split after some escapes because a hex escape takes in every hex digit that
// follows: unsplit, \xe1 and the e of "Größe" would be read as one number.
const std::string kCp850Source =
    "Gr\x94\xe1" "e:\n[0001:020:016:001]\nGr\x94\xe1" "e: \x9a" "berm\x84\xe1ig[End]\n[0002:020:010:001]\n\x8erger \x81"
    "ber \x99l[End]\n";

TEST(KvatviewSourceCharset, DrawsAUtf8SourceAsTheSameSourceInTheCodePage) {
  ScratchFolder folder;
  folder.write("GAME.TXT", kUtf8Source);
  // A folder of its own lets both sources be called GAME.TXT, so the two drawings can be compared
  // whole, names included.
  ScratchFolder inCodePage;
  inCodePage.write("GAME.TXT", kCp850Source);
  RunResult utf8 = view(folder, {"--charset", "CP850", "--source-charset", "UTF-8", "GAME.TXT"});
  RunResult cp850 = view(inCodePage, {"--charset", "CP850", "GAME.TXT"});
  // Text 2 has 13 characters for a width of 10, which fails both runs. Text 1 has exactly 16 for
  // 16 and fits only if characters are counted after the conversion, since it takes 21 bytes in
  // UTF-8.
  EXPECT_EQ(utf8.status, 1);
  EXPECT_EQ(cp850.status, 1);
  EXPECT_NE(utf8.output.find("  Größe:\n  ┌────────────────┐\n  │Größe: Übermäßig│\n"), std::string::npos) << utf8.output;
  EXPECT_EQ(utf8.output, cp850.output);
  // The message quotes the line in UTF-8, not in the bytes of the code page.
  EXPECT_EQ(utf8.errors, toolLines("\n GAME.TXT(5): Error: in text 0002, line too long: Ärger über Öl[End]"));
  // The page keeps the comments as written.
  RunResult page = view(folder, {"--charset", "CP850", "--source-charset", "UTF-8", "-o", "game.html", "GAME.TXT"});
  EXPECT_EQ(page.status, 1);
  EXPECT_NE(folder.read("game.html").find("<pre class=\"comments\">Größe:\n"),
            std::string::npos);
}

TEST(KvatviewSourceCharset, TellsACharacterOutsideTheCodePageAtItsLineAndColumnAsKvatDoes) {
  ScratchFolder folder;
  folder.write("GAME.TXT", "[0001:020:012:002]\nPreis: 5 €!\nok[End]\n");
  folder.write("GAME.REF", referenceFor({{1, 20, 12, 2}}));
  // One list for both programs, so that a difference in the messages cannot come from the
  // arguments.
  std::vector<std::string> pair = {"--diagnostics=gnu", "--charset", "CP850", "--source-charset", "UTF-8", "GAME.TXT"};
  RunResult kvat = runTool(KVAT_PROGRAM, pair, folder.path());
  RunResult run = view(folder, pair);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "GAME.TXT:2:10: error: \"€\" (U+20AC) is not in code page CP850\n") << run.errors;
  EXPECT_EQ(kvat.errors.rfind(run.errors, 0), 0u) << kvat.errors;
  // The line is drawn up to the character that could not be converted and padded to 12. The line
  // after the fault has dotted sides.
  EXPECT_NE(run.output.find("  │Preis: 5    │\n  ┆ok          ┆\n"), std::string::npos) << run.output;
}

TEST(KvatviewSourceCharset, ReadsATranslatedSourceInTheSamePair) {
  ScratchFolder folder;
  folder.write("GAME.TXT", kExampleSource);
  folder.write("GAME.REF", kExampleReference);
  folder.write("RU.TXT", "[0001:010:005:002]\nПривет\nмир[End]\n");
  // The pair --charset and --source-charset applies to the translated source, while
  // --template-charset gives the original its own code page; CP866 has the Cyrillic letters, CP437
  // does not.
  RunResult run = view(folder, {"--charset", "CP866", "--source-charset", "UTF-8", "--template-charset", "CP437",
                                "--translation", "ru.txt", "game.txt"});
  EXPECT_EQ(run.status, 1);
  // "Привет" has 6 letters for a width of 5: the arrow takes the place of the side after the
  // fifth, and the sixth stands outside the box.
  EXPECT_NE(run.output.find("  translation (RU.TXT:1): translated\n  ┌─────┐\n  │Приве▶т\n  ┆мир  ┆\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.errors, toolLines("\n RU.TXT(2): Error: in text 0001, line too long: Привет"));
}

TEST(KvatviewSourceCharset, HoldsAPoTranslationToATemplateInUtf8TurnedIntoTheCodePageOfItsHeader) {
  ScratchFolder folder;
  folder.write("GAME.TXT", "[0001:010:006:001]\nGrüße[End]\n");
  folder.write("GAME.REF", referenceFor({{1, 10, 6, 1}}));
  // The header names CP850 for the original, while --charset gives CP866 for the translation. The
  // two must be kept apart, because neither page holds the letters of both texts.
  folder.write("ru.po",
               "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"X-Source-Code-Page: CP850\\n\"\n\n"
               "msgctxt \"0001\"\nmsgid \"Grüße\"\nmsgstr \"Привет\"\n");
  RunResult run = view(folder, {"--charset", "CP866", "--source-charset", "UTF-8", "--translation", "ru.po", "game.txt"});
  EXPECT_EQ(run.status, 0) << run.errors << run.output;
  EXPECT_NE(run.output.find("  │Grüße │\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("  translation (ru.po:8): translated\n  ┌──────┐\n  │Привет│\n"), std::string::npos)
      << run.output;
  // --template-charset names the template's code page over the header's.
  RunResult named = view(folder, {"--charset", "CP866", "--source-charset", "UTF-8", "--template-charset", "CP437",
                                  "--translation", "ru.po", "game.txt"});
  // CP437 holds ü and ß as well, so the original converts and the output is the same as with the
  // page named in the header.
  EXPECT_EQ(named.status, 0) << named.errors;
  EXPECT_EQ(named.output, run.output);
  // Turned into CP866, the template holds no "ü".
  RunResult wrong = view(folder, {"--charset", "CP866", "--source-charset", "UTF-8", "--template-charset", "CP866",
                                  "--translation", "ru.po", "game.txt"});
  EXPECT_EQ(wrong.status, 1);
  EXPECT_EQ(wrong.errors.rfind(toolLines("\n GAME.TXT(2): Error: in text 0001, column 3: \"ü\" (U+00FC) is not in code page CP866")), 0u)
      << wrong.errors;
}

TEST(KvatviewSourceCharset, RefusesAnEncodingThatIsNeitherUtf8NorTheCodePageWithKvatsWords) {
  ScratchFolder folder;
  folder.write("GAME.TXT", kExampleSource);
  RunResult run = view(folder, {"--source-charset", "UTF-16", "GAME.TXT"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "");
  // Compared at its start alone, since more follows the message; the empty output shows that
  // nothing was drawn before the refusal.
  EXPECT_EQ(run.errors.rfind(toolLines(
                "\n FATAL Error: --source-charset UTF-16: the source is UTF-8 or in the code page itself\n")),
            0u)
      << run.errors;
}

}  // namespace
