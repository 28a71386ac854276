// kvat2po and po2kvat as writers and translators run them, beside gettext's
// own msgfmt and msgmerge: a source through a PO file and back compiles into
// the same bytes, translations come in within the texts' limits, and every
// fault is told before anything is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using test_support::console;
using test_support::toolLines;
using test_support::referenceFor;
using test_support::RunResult;
using test_support::runTool;
using test_support::ScratchFolder;
namespace fs = std::filesystem;

// A template in CP437 with what a source holds: comments above a header and
// apart from it, a tab, a text whose [End] stands alone, an empty text, a
// number left out, bytes above 127, a blank before an [End], a note after a
// header.
const std::string kTemplate =
    "Texts of the game.\r\n"
    "\r\n"
    "; the greeting\r\n"
    "; two lines at most\r\n"
    "[0001:020:012:002]\r\n"
    "Hello\tyou\r\n"
    "World[End]\r\n"
    "\r\n"
    "[0002:010:010:002]\r\n"
    "Bye\r\n"
    "[End]\r\n"
    "[0003:010:010:001]\r\n"
    "[End]\r\n"
    "Text 4 is left out.\r\n"
    "[0005:030:030:002]\r\n"
    "Gr\x81\xE1" "e [End]\r\n"
    "[0007:100:060:003] the note of a header\r\n"
    "Line one\r\n"
    "Line two\r\n"
    "[End]\r\n";
const std::string kReference =
    referenceFor({{1, 20, 12, 2}, {2, 10, 10, 2}, {3, 10, 10, 1}, {5, 30, 30, 2}, {7, 100, 60, 3}});

// The same texts translated by hand, within the same limits.
const std::string kTranslated =
    "[0001:020:012:002]\n"
    "Hallo\tdu\n"
    "Welt[End]\n"
    "[0002:010:010:002]\n"
    "Tsch\x81\xE1\n"
    "[End]\n"
    "[0003:010:010:001]\n"
    "[End]\n"
    "[0005:030:030:002]\n"
    "Sch\x94ne Gr\x81\xE1" "e [End]\n"
    "[0007:100:060:003]\n"
    "Zeile eins\n"
    "Zeile zwei\n"
    "[End]\n";

// The template as kvat2po writes it.
const std::string kTemplateCatalog =
    "#, fuzzy\n"
    "msgid \"\"\n"
    "msgstr \"\"\n"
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
    "\"X-Source-Code-Page: CP437\\n\"\n"
    "\n"
    "#. ; the greeting\n"
    "#. ; two lines at most\n"
    "#. at most 22 characters with the line feeds, 12 in a line, 2 lines\n"
    "#: game.txt:5\n"
    "msgctxt \"0001\"\n"
    "msgid \"\"\n"
    "\"Hello\\tyou\\n\"\n"
    "\"World\"\n"
    "msgstr \"\"\n"
    "\n"
    "#. at most 12 characters with the line feeds, 10 in a line, 2 lines\n"
    "#: game.txt:9\n"
    "msgctxt \"0002\"\n"
    "msgid \"Bye\\n\"\n"
    "msgstr \"\"\n"
    "\n"
    "#. Text 4 is left out.\n"
    "#. at most 32 characters with the line feeds, 30 in a line, 2 lines\n"
    "#: game.txt:15\n"
    "msgctxt \"0005\"\n"
    "msgid \"Grüße \"\n"
    "msgstr \"\"\n"
    "\n"
    "#. at most 103 characters with the line feeds, 60 in a line, 3 lines\n"
    "#: game.txt:17\n"
    "msgctxt \"0007\"\n"
    "msgid \"\"\n"
    "\"Line one\\n\"\n"
    "\"Line two\\n\"\n"
    "msgstr \"\"\n";

RunResult kvat2po(const ScratchFolder& folder, const std::vector<std::string>& arguments) {
  return runTool(KVAT2PO_PROGRAM, arguments, folder.path());
}

RunResult po2kvat(const ScratchFolder& folder, const std::vector<std::string>& arguments) {
  return runTool(PO2KVAT_PROGRAM, arguments, folder.path());
}

// The template and its reference file in `folder`, and the translated
// source with its own copy of the reference file in `folder`/de.
void writeFixture(const ScratchFolder& folder) {
  folder.write("game.txt", kTemplate);
  folder.write("game.ref", kReference);
  folder.write("de/game.txt", kTranslated);
  folder.write("de/game.ref", kReference);
}

// What kvat compiles `source` into against `reference`, in a folder of its
// own; empty when it fails.
std::string compiled(const std::string& source, const std::string& reference) {
  ScratchFolder folder;
  folder.write("GAME.TXT", source);
  folder.write("GAME.REF", reference);
  if (runTool(KVAT_PROGRAM, {"GAME.TXT"}, folder.path()).status != 0) return "";
  return folder.read("GAME.CXT");
}

// msgfmt -c of a PO file: its status, and its messages with gettext's
// warnings about header fields a template leaves to the translator left out.
RunResult checkWithMsgfmt(const ScratchFolder& folder, const std::string& name) {
  RunResult run = runTool(MSGFMT_PROGRAM, {"-c", "-o", "checked.mo", name}, folder.path());
  std::string kept;
  std::size_t start = 0;
  while (start < run.errors.size()) {
    std::size_t end = run.errors.find('\n', start);
    if (end == std::string::npos) end = run.errors.size();
    std::string line = run.errors.substr(start, end - start);
    if (line.find("warning: header field") == std::string::npos) kept += line + "\n";
    start = end + 1;
  }
  run.errors = kept;
  return run;
}

TEST(PoTools, TheTemplateHoldsEveryTextWithItsCommentsAndLimits) {
  ScratchFolder folder;
  writeFixture(folder);
  RunResult run = kvat2po(folder, {"game.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, kTemplateCatalog);
  EXPECT_EQ(run.errors, "");
  folder.write("game.pot", run.output);
  RunResult check = checkWithMsgfmt(folder, "game.pot");
  EXPECT_EQ(check.status, 0) << check.errors;
  EXPECT_EQ(check.errors, "");
  // The source is only read: kvat's log is not written.
  EXPECT_FALSE(folder.exists("GAME.CER"));
  // A text of one line, as menus and labels have, says so in the singular.
  folder.write("menu.txt", "[0001:010:010:001]\r\nOK[End]\r\n");
  folder.write("menu.ref", referenceFor({{1, 10, 10, 1}}));
  RunResult menu = kvat2po(folder, {"menu.txt"});
  EXPECT_EQ(menu.status, 0) << menu.errors;
  EXPECT_NE(menu.output.find("#. at most 10 characters, 1 line\n"),
            std::string::npos)
      << menu.output;
}

// A template written in UTF-8 gives the same catalog as the same template in
// its code page, its comments read as UTF-8 too, and says so in its header.
TEST(PoTools, ATemplateInUtf8GivesTheSameCatalog) {
  auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  std::string inUtf8 = replaced(kTemplate, "Gr\x81\xE1" "e [End]", "Gr\xC3\xBC\xC3\x9F" "e [End]");
  inUtf8 = replaced(inUtf8, "; the greeting\r\n", "; the greeting, \xE2\x80\x9CHallo\xE2\x80\x9D\r\n");
  std::string expected = replaced(kTemplateCatalog, "#. ; the greeting\n", "#. ; the greeting, \xE2\x80\x9CHallo\xE2\x80\x9D\n");
  expected = replaced(expected, "\"X-Source-Code-Page: CP437\\n\"\n",
                      "\"X-Source-Code-Page: CP437\\n\"\n\"X-Source-Encoding: UTF-8\\n\"\n");
  ScratchFolder folder;
  folder.write("game.txt", inUtf8);
  folder.write("game.ref", kReference);
  RunResult run = kvat2po(folder, {"--source-charset", "UTF-8", "game.txt"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output, expected);
  // Read as bytes of CP437, the same file gives other texts.
  EXPECT_NE(kvat2po(folder, {"game.txt"}).output, expected);
  RunResult wrong = kvat2po(folder, {"--source-charset", "UTF-16", "game.txt"});
  EXPECT_EQ(wrong.status, 1);
  EXPECT_NE(wrong.errors.find("--source-charset UTF-16: the source is UTF-8 or in the code page itself"),
            std::string::npos)
      << wrong.errors;
}

// An untranslated PO file gives the template's own texts, as a gettext
// program shows the originals: the very bytes of the template's NAME.CXT.
TEST(PoTools, AnUntranslatedTemplateCompilesIntoTheTemplatesOwnFile) {
  ScratchFolder folder;
  writeFixture(folder);
  fs::copy_file(fs::path(EXAMPLES_FOLDER) / "demo.txt", folder.path() / "demo.txt");
  fs::copy_file(fs::path(EXAMPLES_FOLDER) / "demo.ref", folder.path() / "demo.ref");
  struct Case {
    const char* source;
    const char* reference;
    const char* statistics;
  };
  const Case cases[] = {{"game.txt", "game.ref", "\nsource.pot: 0 translated messages, 4 untranslated messages."},
                        {"demo.txt", "demo.ref", "\nsource.pot: 0 translated messages, 3 untranslated messages."}};
  for (const Case& c : cases) {
    RunResult made = kvat2po(folder, {"-o", "source.pot", c.source});
    ASSERT_EQ(made.status, 0) << c.source << made.errors;
    EXPECT_EQ(made.output, "");
    RunResult check = checkWithMsgfmt(folder, "source.pot");
    EXPECT_EQ(check.status, 0) << c.source << check.errors;
    RunResult back = po2kvat(folder, {"--template", c.source, "source.pot"});
    ASSERT_EQ(back.status, 0) << c.source << back.errors;
    EXPECT_EQ(back.errors, toolLines(c.statistics));
    std::string reference = folder.read(c.reference);
    EXPECT_EQ(compiled(back.output, reference), compiled(folder.read(c.source), reference)) << c.source;
    EXPECT_NE(compiled(back.output, reference), "");
  }
}

// A source translated by hand goes into a PO file and comes back as a
// source that compiles into its own NAME.CXT.
TEST(PoTools, ATranslatedSourceComesBackAsItsOwnCompiledFile) {
  ScratchFolder folder;
  writeFixture(folder);
  RunResult made = kvat2po(folder, {"--translation", "de/game.txt", "-o", "de.po", "game.txt"});
  ASSERT_EQ(made.status, 0) << made.errors;
  EXPECT_EQ(made.errors, "");
  std::string catalog = folder.read("de.po");
  EXPECT_NE(catalog.find("msgctxt \"0005\"\nmsgid \"Grüße \"\nmsgstr \"Schöne Grüße \"\n"), std::string::npos)
      << catalog;
  RunResult check = checkWithMsgfmt(folder, "de.po");
  EXPECT_EQ(check.status, 0) << check.errors;
  EXPECT_EQ(check.errors, "");

  RunResult back = po2kvat(folder, {"--template", "game.txt", "de.po"});
  ASSERT_EQ(back.status, 0) << back.errors;
  EXPECT_EQ(back.errors, toolLines("\nde.po: 4 translated messages."));
  EXPECT_EQ(compiled(back.output, kReference), compiled(kTranslated, kReference));
  EXPECT_NE(compiled(back.output, kReference), "");
}

// After the writer changes a text, msgmerge marks its translation fuzzy:
// po2kvat gives the new original for it, and the old translation with
// --use-fuzzy; the texts that stayed keep their translations. A PO file not
// merged yet still holds the old text as the msgid: a gettext program, which
// looks translations up by msgid, shows the new original, and so does
// po2kvat, which takes the entry as fuzzy and says so.
TEST(PoTools, AChangedTextGivesItsNewOriginalWhetherThePoFileIsMergedOrNot) {
  const std::string unmerged =
      "\nde.po:46: text 0007: warning: the msgid is not the text of GAME.TXT; the translation counts as fuzzy until "
      "msgmerge brings de.po up to date";
  for (bool merge : {true, false}) {
    ScratchFolder folder;
    writeFixture(folder);
    ASSERT_EQ(kvat2po(folder, {"--translation", "de/game.txt", "-o", "de.po", "game.txt"}).status, 0);
    std::string changed = kTemplate;
    changed.replace(changed.find("Line two"), 8, "Line 2");
    folder.write("game.txt", changed);
    if (merge) {
      ASSERT_EQ(kvat2po(folder, {"-o", "game.pot", "game.txt"}).status, 0);
      RunResult merged = runTool(MSGMERGE_PROGRAM, {"--quiet", "--update", "--backup=off", "de.po", "game.pot"},
                                 folder.path());
      ASSERT_EQ(merged.status, 0) << merged.errors;
      EXPECT_NE(folder.read("de.po").find("#, fuzzy\nmsgctxt \"0007\"\nmsgid \"\"\n\"Line one\\n\"\n\"Line 2\\n\"\n"),
                std::string::npos)
          << folder.read("de.po");
    }
    const std::string messages = (merge ? "" : unmerged) + "\nde.po: 3 translated messages, 1 fuzzy translation.";

    std::string expectedNew = kTranslated;
    expectedNew.replace(expectedNew.find("Zeile eins\nZeile zwei"), 21, "Line one\nLine 2");
    RunResult original = po2kvat(folder, {"--template", "game.txt", "de.po"});
    ASSERT_EQ(original.status, 0) << original.errors;
    EXPECT_EQ(original.errors, toolLines(messages)) << merge;
    EXPECT_EQ(compiled(original.output, kReference), compiled(expectedNew, kReference)) << merge;

    RunResult fuzzy = po2kvat(folder, {"--use-fuzzy", "--template", "game.txt", "de.po"});
    ASSERT_EQ(fuzzy.status, 0) << fuzzy.errors;
    EXPECT_EQ(fuzzy.errors, toolLines(messages)) << merge;
    EXPECT_EQ(compiled(fuzzy.output, kReference), compiled(kTranslated, kReference)) << merge;
  }
}

// Every translation that cannot be carried is told in one run, with the
// text and what broke; then nothing is written, an old output file stays.
TEST(Po2kvat, ReportsEveryFaultOfTheTranslationsAndWritesNothing) {
  ScratchFolder folder;
  writeFixture(folder);
  folder.write("de.po",
               "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
               "msgctxt \"0001\"\nmsgid \"Hello\\tyou\\nWorld\"\n"
               "msgstr \"Hallo\\tdu\\nliebe Welt da drau\xC3\x9F" "en\"\n\n"
               "msgctxt \"0002\"\nmsgid \"Bye\\n\"\nmsgstr \"Tsch\xC3\xBC\xC3\x9F\\nund\\n\"\n\n"
               "msgctxt \"0005\"\nmsgid \"Grüße \"\nmsgstr \"Grüße und 5 \xE2\x82\xAC\"\n\n"
               "msgctxt \"0007\"\nmsgid \"Line one\\nLine two\\n\"\nmsgstr \"Zeile eins \\nZeile zwei\\n\"\n");
  folder.write("out.txt", "old");
  RunResult run = po2kvat(folder, {"--template", "game.txt", "-o", "out.txt", "de.po"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors, toolLines("\nde.po:6: line 2 of text 0001 has 21 characters, at most 12"
                                "\nde.po:6: text 0001 has 30 characters with its line feeds, at most 22"
                                "\nde.po:10: text 0002 has 3 lines, at most 2 (its final line feed begins a line)"
                                "\nde.po:14: text 0005: line 1, column 13: \xE2\x82\xAC (U+20AC) has no character in CP437; write EUR "
                                "instead, or run with --transliterate"
                                "\nde.po:18: text 0007: line 1 ends in a blank, which kvat drops"));
  EXPECT_EQ(folder.read("out.txt"), "old");
}

TEST(Po2kvat, RefusesWhatNoSourceLineCarriesAsWritten) {
  struct Case {
    const char* translation;  // of text 7, as the PO file quotes it
    const char* message;
  };
  const Case cases[] = {
      {"Zeile[End]\\nzwei\\n", "\nde.po:3: text 0007: line 1 ends in [End], which would end the text there"},
      {"Zeile\\r\\nzwei\\n", "\nde.po:3: text 0007: line 1 holds a carriage return (CR)"},
      {"Zeile eins\\nZeile zwei und noch viel mehr als die sechzig Zeichen, die sie hat\\n",
       "\nde.po:3: line 2 of text 0007 has 66 characters, at most 60"},
      // A last line far beyond any limit is measured as written, without the
      // [End] that closes it in the source.
      {"Zeile eins\\n"
       "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
       "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
       "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
       "\nde.po:3: text 0007: the msgid ends in a line feed and the translation does not; add it"
       "\nde.po:3: line 2 of text 0007 has 300 characters, at most 60"
       "\nde.po:3: text 0007 has 311 characters with its line feeds, at most 103"},
      {"Zeile 1\\nZeile 2\\nZeile 3\\n", "\nde.po:3: text 0007 has 4 lines, at most 3 (its final line feed begins a line)"},
      // A paragraph on one line, longer than kvat keeps of a line whole.
      {"Zeile eins\\nZeile zwei ist ein Absatz auf einer Zeile, der mehr als zweihundertsechzig Zeichen hat, "
       "so wie einer, der die Zeilen des Originals nicht bricht, weil sein Editor sie ihm umbricht und er "
       "nicht sieht, wo sie enden; er sollte die Zahl der Zeichen lesen, die er schrieb, mehr nicht.",
       "\nde.po:3: text 0007: the msgid ends in a line feed and the translation does not; add it"
       "\nde.po:3: line 2 of text 0007 has 278 characters, at most 60"
       "\nde.po:3: text 0007 has 289 characters with its line feeds, at most 103"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    writeFixture(folder);
    folder.write("de.po", std::string("msgctxt \"0007\"\nmsgid \"Line one\\nLine two\\n\"\nmsgstr \"") +
                              c.translation + "\"\n");
    RunResult run = po2kvat(folder, {"--template", "game.txt", "de.po"});
    EXPECT_EQ(run.status, 1) << c.translation;
    EXPECT_EQ(run.output, "") << c.translation;
    EXPECT_EQ(run.errors, toolLines(c.message)) << c.translation;
  }
}

TEST(Po2kvat, HoldsTheCharactersAndLineFeedsOfATextAgainstItsBudget) {
  ScratchFolder folder;
  writeFixture(folder);
  // Text 1 may lay 20 + 2 characters and line feeds.
  folder.write("de.po",
               "msgctxt \"0001\"\nmsgid \"Hello\\tyou\\nWorld\"\nmsgstr \"Guten Tag du\\nsch\xC3\xB6ne Welt!\"\n");
  RunResult run = po2kvat(folder, {"--template", "game.txt", "de.po"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, toolLines("\nde.po:3: text 0001 has 25 characters with its line feeds, at most 22"));
}

// What the PO file holds beyond the template's texts is left out with a
// warning, its text quoted without control characters (C0 and C1); the
// texts it does translate come in all the same.
TEST(Po2kvat, WarnsOfEntriesItLeavesOut) {
  ScratchFolder folder;
  writeFixture(folder);
  folder.write("de.po",
               "msgctxt \"0002\"\nmsgid \"Bye\\n\"\nmsgstr \"Tschau\\n\"\n\n"
               "msgctxt \"0003\"\nmsgid \"x\"\nmsgstr \"nicht leer\"\n\n"
               "msgctxt \"0004\"\nmsgid \"x\"\nmsgstr \"y\"\n\n"
               "msgctxt \"\xC2\x9B" "2J\\033[0m\xC3\xA4\"\nmsgid \"x\"\nmsgstr \"y\"\n\n"
               "msgid \"no context\"\nmsgstr \"kein Kontext\"\n\n"
               "msgctxt \"0005\"\nmsgid \"apple\"\nmsgid_plural \"apples\"\n"
               "msgstr[0] \"Apfel\"\nmsgstr[1] \"\xC3\x84pfel\"\n\n"
               "#, fuzzy\nmsgctxt \"0007\"\nmsgid \"Line one\\nLine two\\n\"\nmsgstr \"Zeile\\n\"\n\n"
               "#~ msgctxt \"0001\"\n#~ msgid \"old\"\n#~ msgstr \"alt\"\n");
  RunResult run = po2kvat(folder, {"--template", "game.txt", "de.po"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors,
            toolLines("\nde.po:7: text 0003: warning: the text is empty in GAME.TXT and stays empty; the entry is left out"
                    "\nde.po:11: warning: msgctxt \"0004\" names no text of GAME.TXT; the entry is left out"
                    "\nde.po: warning: msgctxt \"?2J?[0m\xC3\xA4\" names no text of GAME.TXT; the entry is left out"
                    "\nde.po: warning: the entry \"no context\" has no msgctxt, so it names no text; it is left out"
                    "\nde.po:23: text 0005: warning: an entry with plural forms, which a text cannot take; it is left out"
                    "\nde.po: 1 translated message, 1 fuzzy translation, 2 untranslated messages."));
  std::string expected = kTemplate;
  expected.replace(expected.find("Bye"), 3, "Tschau");
  EXPECT_EQ(compiled(run.output, kReference), compiled(expected, kReference));
}

// msgfmt -c takes the template (warning only of its placeholders), and the
// file msginit makes from it without a word; kvat2po --language names the
// language of a translation's PO file.
TEST(PoTools, GettextsToolsTakeTheTemplateAndWhatMsginitMakesOfIt) {
  ScratchFolder folder;
  writeFixture(folder);
  ASSERT_EQ(kvat2po(folder, {"-o", "game.pot", "game.txt"}).status, 0);
  RunResult pot = runTool(MSGFMT_PROGRAM, {"-c", "-o", "checked.mo", "game.pot"}, folder.path());
  EXPECT_EQ(pot.status, 0) << pot.errors;
  RunResult init = runTool(MSGINIT_PROGRAM, {"--no-translator", "-l", "de_DE", "-i", "game.pot", "-o", "de.po"},
                           folder.path());
  ASSERT_EQ(init.status, 0) << init.errors;
  EXPECT_NE(folder.read("de.po").find("\"X-Source-Code-Page: CP437\\n\"\n"), std::string::npos);
  RunResult check = runTool(MSGFMT_PROGRAM, {"-c", "-o", "checked.mo", "de.po"}, folder.path());
  EXPECT_EQ(check.status, 0);
  EXPECT_EQ(check.errors, "");
  RunResult translated = kvat2po(folder, {"--translation", "de/game.txt", "--language", "de", "game.txt"});
  EXPECT_EQ(translated.status, 0) << translated.errors;
  EXPECT_NE(translated.output.find("\"Language: de\\n\"\n"), std::string::npos) << translated.output;
}

// A CP850 template translated into CP866: the template's texts are read in
// its own code page (the header's X-Source-Code-Page, else
// --template-charset), the translations and the untranslated ASCII
// originals written in CP866, and an untranslated original CP866 cannot
// hold is refused.
TEST(Po2kvat, TranslatesATemplateOfOneCodePageIntoAnother) {
  ScratchFolder folder;
  writeFixture(folder);
  const std::string entries =
      "msgctxt \"0002\"\nmsgid \"Bye\\n\"\nmsgstr \"\xD0\x9F\xD0\xBE\xD0\xBA\xD0\xB0\\n\"\n\n"
      "msgctxt \"0005\"\nmsgid \"Gr\xC3\xBC\xC3\x9F" "e \"\nmsgstr \"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \"\n";
  const std::string withField =
      "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\nX-Source-Code-Page: CP850\\n\"\n\n";
  const std::string without = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
  folder.write("ru.po", withField + entries);
  folder.write("old.po", without + entries);
  folder.write("part.po", withField + entries.substr(0, entries.find("msgctxt \"0005\"")));
  const std::string expected =
      "Texts of GAME.TXT with the translations of ru.po, in CP866\r\n"
      "\r\n; the greeting\r\n; two lines at most\r\n[0001:020:012:002]\r\nHello\tyou\r\nWorld[End]\r\n"
      "\r\n[0002:010:010:002]\r\n\x8F\xAE\xAA\xA0\r\n[End]\r\n"
      "\r\n[0003:010:010:001]\r\n[End]\r\n"
      "\r\nText 4 is left out.\r\n[0005:030:030:002]\r\n\x8F\xE0\xA8\xA2\xA5\xE2 [End]\r\n"
      "\r\n[0007:100:060:003] the note of a header\r\nLine one\r\nLine two\r\n[End]\r\n";
  RunResult run = po2kvat(folder, {"--template", "game.txt", "--charset", "CP866", "ru.po"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output, expected);
  RunResult old = po2kvat(folder, {"--template", "game.txt", "--template-charset", "CP850", "--charset", "CP866", "old.po"});
  EXPECT_EQ(old.status, 0) << old.errors;
  std::string oldExpected = expected;
  oldExpected.replace(oldExpected.find("ru.po"), 5, "old.po");
  EXPECT_EQ(old.output, oldExpected);
  RunResult part = po2kvat(folder, {"--template", "game.txt", "--charset", "CP866", "part.po"});
  EXPECT_EQ(part.status, 1);
  EXPECT_EQ(part.output, "");
  EXPECT_EQ(part.errors,
            toolLines("\npart.po: text 0005: line 1, column 3 of the untranslated original: \xC3\xBC (U+00FC) has no "
                    "character in CP866; translate the text"
                    "\npart.po: text 0005: line 1, column 4 of the untranslated original: \xC3\x9F (U+00DF) has no "
                    "character in CP866; translate the text, or run with --transliterate to write ss for it"));
}

// What kvat compiles `source` into against `reference` with `options`
// (--charset, --source-charset), in a folder of its own; empty when it fails.
std::string compiledWith(const std::string& source, const std::string& reference,
                         const std::vector<std::string>& options) {
  ScratchFolder folder;
  folder.write("GAME.TXT", source);
  folder.write("GAME.REF", reference);
  std::vector<std::string> arguments = options;
  arguments.push_back("GAME.TXT");
  if (runTool(KVAT_PROGRAM, arguments, folder.path()).status != 0) return "";
  return folder.read("GAME.CXT");
}

// One translation per code page, each text at its limits in the code page's
// characters: the source written in UTF-8 is longer in bytes, and kvat
// reads it back into the same compiled file as the source in the code page.
TEST(Po2kvat, ASourceWrittenInUtf8CompilesAsTheSameSourceInTheCodePage) {
  struct Case {
    const char* codePage;
    std::string translation;  // UTF-8, 9 characters
    std::string inCodePage;
  };
  const Case cases[] = {
      {"CP437", "Tsch\xC3\xBC\xC3\x9F \xE2\x95\x91!", "Tsch\x81\xE1 \xBA!"},
      {"CP850", "Adi\xC3\xB3s \xC3\x98 \xC3\xA3", "Adi\xA2s \x9D \xC6"},
      {"CP852", "\xC5\x81\xC3\xB3" "d\xC5\xBA \xC5\x91 \xC5\xB1!", "\x9D\xA2" "d\xAB \x8B \xFB!"},
      {"CP866", "\xD0\x9F\xD0\xBE\xD0\xBA\xD0\xB0, \xD0\xBC\xD0\xB8\xE2\x96\x92", "\x8F\xAE\xAA\xA0, \xAC\xA8\xB1"},
  };
  const std::string source = "; ASCII only\n[0001:009:009:001]\nGoodbye![End]\n";
  const std::string reference = referenceFor({{1, 9, 9, 1}});
  for (const Case& c : cases) {
    ScratchFolder folder;
    folder.write("game.txt", source);
    folder.write("game.ref", reference);
    folder.write("de.po", "msgctxt \"0001\"\nmsgid \"Goodbye!\"\nmsgstr \"" + c.translation + "\"\n");
    RunResult utf8 = po2kvat(folder, {"--template", "game.txt", "--charset", c.codePage, "--source-charset", "UTF-8",
                                      "de.po"});
    ASSERT_EQ(utf8.status, 0) << c.codePage << utf8.errors;
    EXPECT_EQ(utf8.output, "Texts of GAME.TXT with the translations of de.po, in UTF-8 for " + std::string(c.codePage) +
                               "\r\n\r\n; ASCII only\r\n[0001:009:009:001]\r\n" + c.translation + "[End]\r\n");
    RunResult page = po2kvat(folder, {"--template", "game.txt", "--charset", c.codePage, "de.po"});
    ASSERT_EQ(page.status, 0) << c.codePage << page.errors;
    EXPECT_NE(page.output.find(c.inCodePage), std::string::npos) << c.codePage;
    std::string fromPage = compiledWith(page.output, reference, {"--charset", c.codePage});
    EXPECT_NE(fromPage, "") << c.codePage;
    EXPECT_EQ(compiledWith(utf8.output, reference, {"--charset", c.codePage, "--source-charset", "UTF-8"}), fromPage)
        << c.codePage;
  }
}

// A template in UTF-8 is read as its pair of options says, else as the PO
// header kvat2po wrote says, else as the source written: each gives the
// translated source that the same template in the code page gives.
TEST(Po2kvat, ATemplateInUtf8GivesTheSameTranslatedSource) {
  const std::string inPage =
      "; f\x81r den Gru\xE1\r\n[0001:010:010:002]\r\nGr\x81\xE1" "e\r\n[End]\r\n[0002:010:010:001]\r\nBye[End]\r\n";
  const std::string inUtf8 = "; f\xC3\xBCr den Gru\xC3\x9F\r\n[0001:010:010:002]\r\nGr\xC3\xBC\xC3\x9F" "e\r\n[End]\r\n"
                             "[0002:010:010:001]\r\nBye[End]\r\n";
  const std::string entries = "msgctxt \"0002\"\nmsgid \"Bye\"\nmsgstr \"Tsch\xC3\xBC\xC3\x9F\"\n";
  const std::string plain = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n" + entries;
  const std::string fromUtf8 =
      "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\nX-Source-Code-Page: CP850\\n"
      "X-Source-Encoding: UTF-8\\n\"\n\n" + entries;
  struct Case {
    const char* what;
    const std::string& catalog;
    std::vector<std::string> options;  // before the PO file
    std::vector<std::string> pageOptions;  // the same run over the template in CP850
  };
  const Case cases[] = {
      {"the options", plain,
       {"--template-charset", "CP850", "--template-source-charset", "UTF-8", "--charset", "CP437"},
       {"--template-charset", "CP850", "--template-source-charset", "CP850", "--charset", "CP437"}},
      {"the header", fromUtf8, {"--charset", "CP437"},
       {"--template-charset", "CP850", "--template-source-charset", "CP850", "--charset", "CP437"}},
      {"the header, into UTF-8", fromUtf8,
       {"--charset", "CP437", "--source-charset", "UTF-8"},
       {"--template-charset", "CP850", "--template-source-charset", "CP850", "--charset", "CP437", "--source-charset",
        "UTF-8"}},
      {"the source written", plain,
       {"--charset", "CP850", "--source-charset", "UTF-8"},
       {"--template-charset", "CP850", "--template-source-charset", "CP850", "--charset", "CP850",
        "--source-charset", "UTF-8"}},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    folder.write("utf.txt", inUtf8);
    folder.write("utf.ref", referenceFor({{1, 10, 10, 2}, {2, 10, 10, 1}}));
    folder.write("page.txt", inPage);
    folder.write("page.ref", folder.read("utf.ref"));
    folder.write("de.po", c.catalog);
    std::vector<std::string> arguments = {"--template", "utf.txt"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back("de.po");
    RunResult run = po2kvat(folder, arguments);
    EXPECT_EQ(run.status, 0) << c.what << run.errors;
    arguments = {"--template", "page.txt"};
    arguments.insert(arguments.end(), c.pageOptions.begin(), c.pageOptions.end());
    arguments.push_back("de.po");
    RunResult page = po2kvat(folder, arguments);
    ASSERT_EQ(page.status, 0) << c.what << page.errors;
    std::string expected = page.output;
    expected.replace(expected.find("PAGE.TXT"), 8, "UTF.TXT");
    EXPECT_EQ(run.output, expected) << c.what;
    EXPECT_EQ(run.errors, page.errors) << c.what;
    EXPECT_NE(run.output.find("Tsch"), std::string::npos) << c.what;
  }
}

// The template's encoding is UTF-8 or its code page, and so is the source
// written's; a UTF-8 template needs a code page to be read into.
TEST(Po2kvat, RefusesATemplateEncodingItCannotRead) {
  ScratchFolder folder;
  folder.write("game.txt", "[0001:010:010:001]\r\nGr\xC3\xBC\xC3\x9F" "e[End]\r\n");
  folder.write("game.ref", referenceFor({{1, 10, 10, 1}}));
  folder.write("de.po", "msgctxt \"0001\"\nmsgid \"Gr\xC3\xBC\xC3\x9F" "e\"\nmsgstr \"\"\n");
  folder.write("bad.po",
               "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\nX-Source-Code-Page: CP850\\n"
               "X-Source-Encoding: UTF-16\\n\"\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string errors;
  };
  const Case cases[] = {
      {{"--template", "game.txt", "--template-charset", "CP850", "--template-source-charset", "CP866", "de.po"},
       "\n FATAL Error: --template-source-charset CP866: the template is UTF-8 or in its code page CP850"},
      {{"--template", "game.txt", "bad.po"},
       "\nbad.po: the header's X-Source-Encoding \"UTF-16\" is neither UTF-8 nor the template's code page; fix it, "
       "or name the template's encoding with --template-source-charset"},
      {{"--template", "game.txt", "--template-charset", "UTF-16", "--template-source-charset", "UTF-8", "de.po"},
       "\n FATAL Error: the template's code page UTF-16: not a code page of one byte a character; name it with "
       "--template-charset"},
  };
  for (const Case& c : cases) {
    RunResult run = po2kvat(folder, c.arguments);
    EXPECT_EQ(run.status, 1) << c.errors;
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, toolLines(c.errors));
  }
  RunResult wrongOutput = po2kvat(folder, {"--template", "game.txt", "--source-charset", "UTF-16", "de.po"});
  EXPECT_NE(wrongOutput.errors.find("--source-charset UTF-16: the source is UTF-8 or in the code page itself"),
            std::string::npos)
      << wrongOutput.errors;
}

// The PO file is read before the template, whose reading its header may
// name, yet what is told keeps the order of the files: a faulty template is
// all that is told, and the PO file's warnings follow a template read.
TEST(Po2kvat, TellsTheTemplateBeforeThePoFile) {
  ScratchFolder folder;
  folder.write("good.txt", "[0001:010:010:001]\r\nBye[End]\r\n");
  folder.write("good.ref", referenceFor({{1, 10, 10, 1}}));
  folder.write("bad.txt", "[0001:010:010:001]\r\nMuch too long[End]\r\n");
  folder.write("bad.ref", folder.read("good.ref"));
  folder.write("broken.po", "msgctxt \"0001\"\nmsgid \"Bye\"\nmsgstr \"Tsch\xC3\xBC\xC3\x9F\"\nmsgid\n");
  folder.write("good.po", "msgctxt \"0001\"\nmsgid \"Bye\"\nmsgstr \"Tsch\xC3\xBC\xC3\x9F\"\n");
  RunResult templateFaulty = po2kvat(folder, {"--template", "bad.txt", "good.po"});
  EXPECT_EQ(templateFaulty.status, 1);
  EXPECT_NE(templateFaulty.errors, "");
  RunResult bothFaulty = po2kvat(folder, {"--template", "bad.txt", "broken.po"});
  EXPECT_EQ(bothFaulty.status, 1);
  EXPECT_EQ(bothFaulty.errors, templateFaulty.errors);
  RunResult poFaulty = po2kvat(folder, {"--template", "good.txt", "broken.po"});
  EXPECT_EQ(poFaulty.status, 1);
  EXPECT_NE(poFaulty.errors.find("broken.po:5"), std::string::npos) << poFaulty.errors;
  // The header of a PO file that cannot be read is not taken at its word.
  folder.write("header.po", "msgid \"\"\nmsgstr \"X-Source-Encoding: UTF-16\\n\"\nmsgid\n");
  RunResult headerFaulty = po2kvat(folder, {"--template", "good.txt", "header.po"});
  EXPECT_EQ(headerFaulty.status, 1);
  EXPECT_NE(headerFaulty.errors.find("header.po:4"), std::string::npos) << headerFaulty.errors;
  EXPECT_EQ(headerFaulty.errors.find("UTF-16"), std::string::npos) << headerFaulty.errors;
}

// The writer's comments and header notes come along converted too: a
// character the code page lacks becomes a close one, or '?', with a warning.
TEST(Po2kvat, ConvertsTheTemplatesCommentsIntoTheCodePageWritten) {
  ScratchFolder folder;
  folder.write("note.txt", "; f\x81r M\x81ller \xAE" "Hallo\xAF\r\n[0001:010:010:001] \x9C" "5\r\nHi[End]\r\n");
  folder.write("note.ref", referenceFor({{1, 10, 10, 1}}));
  folder.write("ru.po", "msgctxt \"0001\"\nmsgid \"Hi\"\nmsgstr \"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\"\n");
  RunResult run =
      po2kvat(folder, {"--template", "note.txt", "--template-charset", "CP850", "--charset", "CP866", "ru.po"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.output.find("\r\n; f?r M?ller <<Hallo>>\r\n[0001:010:010:001] ?5\r\n\x8F\xE0\xA8\xA2\xA5\xE2[End]"),
            std::string::npos)
      << run.output;
  const std::string unheld = " has no character in CP866; the translated source has ";
  EXPECT_EQ(run.errors, toolLines("\nNOTE.TXT(1): warning: \xC3\xBC (U+00FC)" + unheld + "? (U+003F) there"
                                "\nNOTE.TXT(1): warning: \xC3\xBC (U+00FC)" + unheld + "? (U+003F) there"
                                "\nNOTE.TXT(1): warning: \xC2\xAB (U+00AB)" + unheld + "<< there"
                                "\nNOTE.TXT(1): warning: \xC2\xBB (U+00BB)" + unheld + ">> there"
                                "\nNOTE.TXT(2): warning: \xC2\xA3 (U+00A3)" + unheld + "? (U+003F) there"
                                "\nru.po: 1 translated message."));
}

// Every character a code page cannot hold is told at once, with its place
// and the close one iconv offers, which --transliterate writes instead.
TEST(Po2kvat, TellsEveryCharacterTheCodePageCannotHold) {
  ScratchFolder folder;
  writeFixture(folder);
  folder.write("de.po", "msgctxt \"0007\"\nmsgid \"Line one\\nLine two\\n\"\n"
                        "msgstr \"Zeile \xE2\x80\x99" "eins\xE2\x80\x99\\nZeile\xE2\x80\xAFzwei \xE2\x98\xBA\\n\"\n");
  RunResult run = po2kvat(folder, {"--template", "game.txt", "de.po"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors,
            toolLines("\nde.po:3: text 0007: line 1, column 7: \xE2\x80\x99 (U+2019) has no character in CP437; write ' (U+0027) "
                    "instead, or run with --transliterate"
                    "\nde.po:3: text 0007: line 1, column 12: \xE2\x80\x99 (U+2019) has no character in CP437; write ' (U+0027) "
                    "instead, or run with --transliterate"
                    "\nde.po:3: text 0007: line 2, column 6: U+202F has no character in CP437; write a blank instead, "
                    "or run with --transliterate"
                    "\nde.po:3: text 0007: line 2, column 12: \xE2\x98\xBA (U+263A) has no character in CP437; write "
                    "another character"));
  folder.write("de.po", "msgctxt \"0007\"\nmsgid \"Line one\\nLine two\\n\"\n"
                        "msgstr \"Zeile \xE2\x80\x99" "eins\xE2\x80\x99\\nZeile\xE2\x80\xAFzwei\\n\"\n");
  RunResult replaced = po2kvat(folder, {"--template", "game.txt", "--transliterate", "de.po"});
  EXPECT_EQ(replaced.status, 0) << replaced.errors;
  EXPECT_NE(replaced.output.find("\r\nZeile 'eins'\r\nZeile zwei\r\n[End]"), std::string::npos);
  EXPECT_EQ(replaced.errors,
            toolLines("\nde.po:3: text 0007: warning: line 1, column 7: \xE2\x80\x99 (U+2019) has no character in CP437; "
                    "written as ' (U+0027)"
                    "\nde.po:3: text 0007: warning: line 1, column 12: \xE2\x80\x99 (U+2019) has no character in CP437; "
                    "written as ' (U+0027)"
                    "\nde.po:3: text 0007: warning: line 2, column 6: U+202F has no character in CP437; written as a blank"
                    "\nde.po: 1 translated message, 3 untranslated messages."));
}

// What a PO file's header or the command line says of a charset is not
// taken on trust, nor in a form that would drop or approximate characters.
TEST(Po2kvat, RefusesCharsetsThatWouldGarbleTheText) {
  ScratchFolder folder;
  writeFixture(folder);
  folder.write("de.po", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n\n"
                        "msgctxt \"0002\"\nmsgid \"Bye\\n\"\nmsgstr \"Hauptmen\xC3\xBC\\n\"\n");
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  };
  const Case cases[] = {
      {{"de.po"},
       "\nde.po: the header says ISO-8859-1, but the file is UTF-8; fix the header or convert it with msgconv"},
      {{"--charset=", "de.po"}, "\npo2kvat: --charset names no code page; give one, such as CP437"},
      {{"--charset", "CP437//TRANSLIT", "de.po"},
       "\npo2kvat: --charset CP437//TRANSLIT: a code page's name has no '/' (iconv's //TRANSLIT or //IGNORE); "
       "--transliterate writes close characters, and nothing is ever left out"},
      {{"--template-charset", "CP850//IGNORE", "de.po"},
       "\npo2kvat: --template-charset CP850//IGNORE: a code page's name has no '/' (iconv's //TRANSLIT or "
       "//IGNORE); --transliterate writes close characters, and nothing is ever left out"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"--template", "game.txt"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    RunResult run = po2kvat(folder, arguments);
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_EQ(run.output, "") << c.message;
    EXPECT_EQ(run.errors, toolLines(c.message));
  }
}

// A fuzzy entry that msgmerge guessed from another text is never taken; one
// not taken is still held to its limits, so a reviewer sees its faults.
TEST(Po2kvat, TakesNoGuessFromAnotherTextAndHoldsFuzzyEntries) {
  ScratchFolder folder;
  writeFixture(folder);
  folder.write("de.po", "#, fuzzy\n#| msgctxt \"0007\"\n#| msgid \"Save game\"\nmsgctxt \"0002\"\nmsgid \"Bye\\n\"\n"
                        "msgstr \"Speichern\\n\"\n\n"
                        "#, fuzzy\nmsgctxt \"0001\"\nmsgid \"Hello\\tyou\\nWorld\"\nmsgstr \"Hallo\\nda\\nWelt\"\n");
  RunResult taken = po2kvat(folder, {"--template", "game.txt", "--use-fuzzy", "de.po"});
  EXPECT_EQ(taken.status, 1);
  EXPECT_EQ(taken.errors,
            toolLines("\nde.po:11: text 0001 has 3 lines, at most 2"
                    "\nde.po:6: text 0002: warning: the fuzzy translation is msgmerge's guess from text 0007 (#| msgctxt "
                    "\"0007\"), which is never taken; the original is written until a translator checks the entry "
                    "and takes out its fuzzy flag"));
  folder.write("plain.po", "#, fuzzy\n#| msgid \"Save game\"\nmsgctxt \"0002\"\nmsgid \"Bye\\n\"\n"
                           "msgstr \"Speichern\\n\"\n");
  RunResult plain = po2kvat(folder, {"--template", "game.txt", "--use-fuzzy", "plain.po"});
  EXPECT_EQ(plain.status, 0) << plain.errors;
  EXPECT_NE(plain.output.find("\r\nBye\r\n[End]"), std::string::npos);
  EXPECT_EQ(plain.errors,
            toolLines("\nplain.po:5: text 0002: warning: the fuzzy translation is msgmerge's guess from an entry of no "
                    "text (#| msgid without #| msgctxt), which is never taken; the original is written until a "
                    "translator checks the entry and takes out its fuzzy flag"
                    "\nplain.po: 0 translated messages, 1 fuzzy translation, 3 untranslated messages."));
  RunResult held = po2kvat(folder, {"--template", "game.txt", "de.po"});
  EXPECT_EQ(held.status, 0);
  EXPECT_NE(held.output.find("\r\nBye\r\n[End]"), std::string::npos);
  EXPECT_EQ(held.errors, toolLines("\nde.po:11: warning: fuzzy, so not taken: text 0001 has 3 lines, at most 2"
                                 "\nde.po: 0 translated messages, 2 fuzzy translations, 2 untranslated messages."));
}

// A text every '%' of which begins a C directive is marked c-format, so that
// msgfmt -c and po2kvat hold its translation's directives against it: a
// pair swapped or a directive dropped would crash the program or print
// garbage.
TEST(PoTools, HoldFormatStringsAgainstTheirOriginal) {
  ScratchFolder folder;
  folder.write("fmt.txt", "[0001:040:040:001]\r\nYou own %d ships.[End]\r\n"
                          "[0002:040:040:001]\r\nTax in %d is now %s%%.[End]\r\n"
                          "[0003:040:040:001]\r\n50% off[End]\r\n");
  folder.write("fmt.ref", referenceFor({{1, 40, 40, 1}, {2, 40, 40, 1}, {3, 40, 40, 1}}));
  RunResult pot = kvat2po(folder, {"fmt.txt"});
  ASSERT_EQ(pot.status, 0) << pot.errors;
  EXPECT_NE(pot.output.find("#, c-format\nmsgctxt \"0001\""), std::string::npos) << pot.output;
  EXPECT_NE(pot.output.find("#, c-format\nmsgctxt \"0002\""), std::string::npos) << pot.output;
  EXPECT_NE(pot.output.find("#: fmt.txt:5\nmsgctxt \"0003\""), std::string::npos) << pot.output;
  std::string translated = pot.output;
  std::string dropped = "msgid \"You own %d ships.\"\nmsgstr \"\"";
  translated.replace(translated.find(dropped), dropped.size(),
                     "msgid \"You own %d ships.\"\nmsgstr \"Sie besitzen Schiffe.\"");
  std::string swapped = "msgid \"Tax in %d is now %s%%.\"\nmsgstr \"\"";
  translated.replace(translated.find(swapped), swapped.size(),
                     "msgid \"Tax in %d is now %s%%.\"\nmsgstr \"Steuer in %s ist jetzt %d%%.\"");
  folder.write("de.po", translated);
  RunResult run = po2kvat(folder, {"--template", "fmt.txt", "de.po"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors,
            toolLines("\nde.po:21: text 0001: c-format: the msgid and the translation hold different numbers of "
                      "format directives; give the translation the msgid's directives"
                      "\nde.po:28: text 0002: c-format: the format directives for argument 1 differ between the "
                      "msgid and the translation; give the translation the msgid's directives"
                      "\nde.po:28: text 0002: c-format: the format directives for argument 2 differ between the "
                      "msgid and the translation; give the translation the msgid's directives"));
  EXPECT_NE(checkWithMsgfmt(folder, "de.po").status, 0);
}

// What a hostile or broken PO file holds is refused with the place and
// the exact numbers, never cut short or taken silently.
TEST(Po2kvat, RefusesWhatAHostilePoFileHolds) {
  struct Case {
    const char* what;
    std::string po;
    std::string message;
  };
  const std::string entry = "msgctxt \"0002\"\nmsgid \"Bye\\n\"\nmsgstr ";
  const Case cases[] = {
      {"an escaped NUL", entry + "\"Tsch\\0au\\n\"\n", "\nde.po:3: a NUL character in a string, which no text can hold; take it out"},
      {"an octal NUL", entry + "\"Tsch\\000au\\n\"\n", "\nde.po:3: a NUL character in a string, which no text can hold; take it out"},
      {"a hex NUL", entry + "\"\"\n\"Tsch\\x00!\\n\"\n", "\nde.po:4: a NUL character in a string, which no text can hold; take it out"},
      {"two domains", "domain \"game\"\n" + entry + "\"Tschau\\n\"\n\ndomain \"menu\"\n" + entry + "\"Ade\\n\"\n",
       "\nde.po: the file holds the entries of 2 domains (game, menu); give po2kvat one domain's file, as msgcat or "
       "an editor makes it"},
      {"a raw NUL", entry + "\"Tsch" + std::string(1, '\0') + "au\\n\"\n",
       "\nde.po:3: a NUL character in a string, which no text can hold; take it out"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    writeFixture(folder);
    folder.write("de.po", c.po);
    RunResult run = po2kvat(folder, {"--template", "game.txt", "de.po"});
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.output, "") << c.what;
    EXPECT_EQ(run.errors, toolLines(c.message)) << c.what;
  }
}

// The counts are exact however far a translation goes past its limits, and
// one longer than any text is refused before it is measured.
TEST(Po2kvat, TellsExactCountsAndRefusesWhatNoTextCanBe) {
  ScratchFolder folder;
  writeFixture(folder);
  std::string lines;
  for (int i = 0; i < 40000; ++i) lines += "\\n";
  folder.write("de.po", "msgctxt \"0002\"\nmsgid \"Bye\\n\"\nmsgstr \"" + lines + "\"\n");
  RunResult run = po2kvat(folder, {"--template", "game.txt", "de.po"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, toolLines("\nde.po:3: text 0002: the translation begins with a line feed and the msgid does not; "
                                "take it out"
                                "\nde.po:3: text 0002 has 40001 lines, at most 2 (its final line feed begins a line)"
                                "\nde.po:3: text 0002 has 40000 characters with its line feeds, at most 12"));
  folder.write("de.po", "msgctxt \"0002\"\nmsgid \"Bye\\n\"\nmsgstr \"" + std::string(70000, 'x') + "\\n\"\n");
  RunResult huge = po2kvat(folder, {"--template", "game.txt", "de.po"});
  EXPECT_EQ(huge.status, 1);
  EXPECT_EQ(huge.errors,
            toolLines("\nde.po:3: text 0002: the translation has 70001 characters, more than a compiled file holds (65000)"));
  // A header may allow more in a line than a source line holds: 200 holds.
  folder.write("wide.txt", "[0001:999:250:002]\r\nWide[End]\r\n");
  folder.write("wide.ref", referenceFor({{1, 999, 250, 2}}));
  folder.write("wide.po", "msgctxt \"0001\"\nmsgid \"Wide\"\nmsgstr \"" + std::string(230, 'w') + "\"\n");
  RunResult wide = po2kvat(folder, {"--template", "wide.txt", "wide.po"});
  EXPECT_EQ(wide.status, 1);
  EXPECT_EQ(wide.errors, toolLines("\nwide.po:3: line 1 of text 0001 has 230 characters, at most 200 (its header allows "
                                 "250, more than a source line holds)"));
}

// The entries of a file's one domain are taken, whatever its name.
TEST(Po2kvat, TakesTheEntriesOfAFilesOneDomain) {
  ScratchFolder folder;
  writeFixture(folder);
  folder.write("de.po", "domain \"game\"\nmsgctxt \"0002\"\nmsgid \"Bye\\n\"\nmsgstr \"Tschau\\n\"\n");
  RunResult run = po2kvat(folder, {"--template", "game.txt", "de.po"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.output.find("\r\nTschau\r\n[End]"), std::string::npos);
  EXPECT_EQ(run.errors, toolLines("\nde.po: 1 translated message, 3 untranslated messages."));
}

// The texts come in the code page the program displays, from whatever
// charset the PO file is in.
TEST(Po2kvat, ConvertsIntoTheCodePageAsked) {
  ScratchFolder folder;
  writeFixture(folder);
  folder.write("fr.po", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n\n"
                        "msgctxt \"0002\"\nmsgid \"Bye\\n\"\nmsgstr \"\xC0 bient\xF4t\\n\"\n");
  folder.write("ru.po", "msgctxt \"0002\"\nmsgid \"Bye\\n\"\nmsgstr \"\xD0\x9F\xD0\xBE\xD0\xBA\xD0\xB0\\n\"\n");
  struct Case {
    const char* po;
    const char* charset;
    std::string body;  // of text 2 in the source written
  };
  const Case cases[] = {{"fr.po", "CP850", "\xB7 bient\x93t\r\n[End]"},
                        {"ru.po", "CP866", "\x8F\xAE\xAA\xA0\r\n[End]"}};
  for (const Case& c : cases) {
    RunResult run = po2kvat(folder, {"--template", "game.txt", "--charset", c.charset, c.po});
    EXPECT_EQ(run.status, 0) << c.po << c.charset << run.errors;
    EXPECT_NE(run.output.find("[0002:010:010:002]\r\n" + c.body + "\r\n"), std::string::npos) << c.po << c.charset;
  }
  RunResult notInCp437 = po2kvat(folder, {"--template", "game.txt", "fr.po"});
  EXPECT_EQ(notInCp437.status, 1);
  EXPECT_EQ(notInCp437.errors, toolLines("\nfr.po:6: text 0002: line 1, column 1: \xC3\x80 (U+00C0) has no character in "
                                                "CP437; write another character"));
  RunResult unknown = po2kvat(folder, {"--template", "game.txt", "--charset", "CP9999", "fr.po"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.errors, toolLines("\n FATAL Error: unknown charset CP9999"));
}

// The PO file's own faults are told in gettext's words, with its lines.
TEST(Po2kvat, TellsTheFaultsOfThePoFileItself) {
  ScratchFolder folder;
  writeFixture(folder);
  folder.write("de.po", "msgctxt \"0002\"\nmsgid \"Bye\\n\"\nmsgstr \"Tschau\n");
  RunResult run = po2kvat(folder, {"--template", "game.txt", "de.po"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors, toolLines("\nde.po:4: end-of-line within string"));
  // The library gives no line for the first of two definitions: none is
  // claimed.
  folder.write("twice.po", "msgctxt \"0002\"\nmsgid \"Bye\\n\"\nmsgstr \"Tschau\\n\"\n\n"
                           "msgctxt \"0002\"\nmsgid \"Bye\\n\"\nmsgstr \"Ade\\n\"\n");
  RunResult twice = po2kvat(folder, {"--template", "game.txt", "twice.po"});
  EXPECT_EQ(twice.status, 1);
  EXPECT_EQ(twice.errors, toolLines("\ntwice.po:6: duplicate message definition"));
  RunResult missing = po2kvat(folder, {"--template", "game.txt", "fr.po"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.errors, toolLines("\nfr.po: cannot open the file for reading"));
}

TEST(Kvat2po, ReportsTheErrorsKvatFindsInTheSourceAndWritesNothing) {
  ScratchFolder folder;
  fs::copy_file(fs::path(EXAMPLES_FOLDER) / "errors.txt", folder.path() / "errors.txt");
  fs::copy_file(fs::path(EXAMPLES_FOLDER) / "errors.ref", folder.path() / "errors.ref");
  RunResult run = kvat2po(folder, {"-o", "errors.pot", "errors.txt"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "");
  EXPECT_FALSE(folder.exists("errors.pot"));
  EXPECT_FALSE(folder.exists("ERRORS.CER"));
  RunResult kvat = runTool(KVAT_PROGRAM, {"errors.txt"}, folder.path());
  ASSERT_EQ(kvat.status, 1);
  std::size_t firstError = kvat.output.find(console("\n ERRORS.TXT("));
  ASSERT_NE(firstError, std::string::npos) << kvat.output;
  // kvat's words, each a line of the tool's own.
  std::string said = kvat.output.substr(firstError);
  std::erase(said, '\r');
  EXPECT_EQ(run.errors, toolLines(said));
}

TEST(Kvat2po, TellsEveryByteThatHasNoCharacterInTheCharset) {
  ScratchFolder folder;
  writeFixture(folder);
  // CP1252 has no character at 0x81, and CP437's letters are others there.
  RunResult run = kvat2po(folder, {"--charset", "CP1252", "game.txt"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors, toolLines("\nGAME.TXT: text 0005: line 1: byte 0x81 has no character in CP1252"));
  std::string commented = kTemplate;
  commented.replace(commented.find("; two lines"), 1, "\x81");
  folder.write("commented.txt", commented);
  folder.write("commented.ref", kReference);
  RunResult comment = kvat2po(folder, {"--charset", "CP1252", "commented.txt"});
  EXPECT_EQ(comment.status, 1);
  EXPECT_EQ(comment.errors,
            toolLines("\nCOMMENTED.TXT(4): comment above text 0001: byte 0x81 has no character in CP1252"
                    "\nCOMMENTED.TXT: text 0005: line 1: byte 0x81 has no character in CP1252"));
  RunResult latin = kvat2po(folder, {"--charset=CP850", "game.txt"});
  EXPECT_EQ(latin.status, 0);
  EXPECT_NE(latin.output.find("msgid \"Grüße \""), std::string::npos);
  RunResult unknown = kvat2po(folder, {"--charset", "CP9999", "game.txt"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.errors, toolLines("\n FATAL Error: unknown charset CP9999"));
}

// A comment or header line longer than kvat keeps of a line whole reaches
// the translators whole, and comes back whole in the translated source.
TEST(PoTools, CarryLongCommentsAndHeaderLinesWhole) {
  ScratchFolder folder;
  std::string note = "; ";
  for (int word = 0; note.size() < 300; ++word) note += "word" + std::to_string(word) + " ";
  note += "end";
  std::string header = "[0001:010:010:001] " + std::string(300, 'n') + " the end of the note";
  folder.write("notes.txt", "\xEF\xBB\xBF" + note + "\r\n" + header + "\r\nOK[End]\r\n");
  folder.write("notes.ref", referenceFor({{1, 10, 10, 1}}));
  RunResult run = kvat2po(folder, {"notes.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  EXPECT_NE(run.output.find("#. " + note + "\n#. at most"), std::string::npos) << run.output;
  folder.write("de.po", "msgctxt \"0001\"\nmsgid \"OK\"\nmsgstr \"Gut\"\n");
  RunResult translated = po2kvat(folder, {"--template", "notes.txt", "de.po"});
  EXPECT_EQ(translated.status, 0) << translated.errors;
  EXPECT_NE(translated.output.find("\r\n" + note + "\r\n" + header + "\r\nGut[End]\r\n"), std::string::npos)
      << translated.output;
}

// gettext keeps U+0004 (CP437's diamond, 0x04) to join a msgctxt to its
// msgid: no PO file can hold it in a text, of the template or of a
// translation.
TEST(Kvat2po, RefusesTheCharacterPoFilesKeepForTheirContexts) {
  ScratchFolder folder;
  writeFixture(folder);
  std::string diamond = kTemplate;
  diamond.replace(diamond.find("Line two"), 8, "Line \x04 two");
  folder.write("diamond.txt", diamond);
  folder.write("diamond.ref", kReference);
  std::string translated = kTranslated;
  translated.replace(translated.find("Zeile zwei"), 10, "Zeile \x04");
  folder.write("de/diamond.txt", translated);
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  };
  const Case cases[] = {
      {{"-o", "out.pot", "diamond.txt"}, "\nDIAMOND.TXT: text 0007: line 2: U+0004 cannot stand in a PO file"},
      {{"--translation", "de/diamond.txt", "-o", "out.pot", "game.txt"},
       "\nDE/DIAMOND.TXT: text 0007: line 2: U+0004 cannot stand in a PO file"},
  };
  for (const Case& c : cases) {
    RunResult run = kvat2po(folder, c.arguments);
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_EQ(run.errors, toolLines(c.message));
    EXPECT_FALSE(folder.exists("out.pot")) << c.message;
  }
}

// A source's name that a "#:" reference cannot hold as written (a blank,
// which gettext's readers take for the end of a name, a control character,
// a byte that is not UTF-8) is left out of every reference with a warning
// that names it safely, never written raw; the template passes msgfmt -c.
TEST(Kvat2po, LeavesOutOfItsReferencesANameTheyCannotHold) {
  struct NameCase {
    const char* what;
    std::string name;    // ends in ".txt"
    std::string shown;   // in the warning
    std::string project; // in the header
  };
  const NameCase cases[] = {
      {"a blank", "a b.txt", "a b.txt", "A B.TXT"},
      {"line feeds that would make entries of their own",
       "x\nmsgctxt \"0002\"\nmsgid \"Bye\\n\"\nmsgstr \"PWNED\\n\"\n#: y.txt",
       "x?msgctxt \"0002\"?msgid \"Bye\\n\"?msgstr \"PWNED\\n\"?#: y.txt", " Y.TXT"},
      {"a byte that is not UTF-8", "m\xFCll.txt", "m?ll.txt", "M?LL.TXT"},
      {"a C1 control", "n\xC2\x85l.txt", "n?l.txt", "N?L.TXT"},
  };
  // The template with no references and the header's project name given.
  auto withoutReferences = [](const std::string& project) {
    std::string expected;
    std::size_t start = 0;
    while (start < kTemplateCatalog.size()) {
      std::size_t end = kTemplateCatalog.find('\n', start) + 1;
      std::string line = kTemplateCatalog.substr(start, end - start);
      if (line.rfind("#: ", 0) != 0) expected += line;
      start = end;
    }
    const std::string header = "Project-Id-Version: GAME.TXT";
    return expected.replace(expected.find(header), header.size(), "Project-Id-Version: " + project);
  };
  for (const NameCase& c : cases) {
    ScratchFolder folder;
    folder.write(c.name, kTemplate);
    folder.write(c.name.substr(0, c.name.size() - 3) + "ref", kReference);
    // Hosts whose file names cannot hold such bytes have no such source.
    if (!folder.exists(c.name)) continue;
    RunResult run = kvat2po(folder, {"-o", "out.pot", c.name});
    EXPECT_EQ(run.status, 0) << c.what << run.errors;
    EXPECT_EQ(run.errors, toolLines("\n" + c.shown +
                                  ": warning: a \"#:\" reference cannot hold this name as written (a blank, a control "
                                  "character or a byte that is not UTF-8); the entries name no source file"))
        << c.what;
    EXPECT_EQ(folder.read("out.pot"), withoutReferences(c.project)) << c.what;
    RunResult check = checkWithMsgfmt(folder, "out.pot");
    EXPECT_EQ(check.status, 0) << c.what << check.errors;
    EXPECT_EQ(check.errors, "") << c.what;
  }
}

// What a PO file cannot say of a translated source is told, and the file
// still passes gettext's checks.
TEST(Kvat2po, TellsWhatAPoFileCannotTakeOfATranslation) {
  ScratchFolder folder;
  writeFixture(folder);
  std::string translated = kTranslated;
  auto replace = [&](const std::string& what, const std::string& with) {
    translated.replace(translated.find(what), what.size(), with);
  };
  replace("Tsch\x81\xE1\n[End]", "[End]");           // text 2 empty
  replace("Zeile zwei\n[End]", "Zeile zwei[End]");  // no line feed at the end
  translated += "[0009:010:010:001]\nmehr[End]\n";
  folder.write("de/game.txt", translated);
  RunResult run = kvat2po(folder, {"--translation", "de/game.txt", "-o", "de.po", "game.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors,
            toolLines("\nDE/GAME.TXT: text 0002: warning: empty, which a PO file cannot tell from untranslated; the "
                    "entry stays untranslated"
                    "\nDE/GAME.TXT: text 0007: warning: starts or ends in a line feed where the original does not, "
                    "or the other way round; the entry is marked fuzzy"
                    "\nDE/GAME.TXT: text 0009: warning: GAME.TXT has no text of this number to translate; it is "
                    "left out"));
  std::string catalog = folder.read("de.po");
  EXPECT_NE(catalog.find("#, fuzzy\nmsgctxt \"0007\"\n"), std::string::npos) << catalog;
  RunResult check = checkWithMsgfmt(folder, "de.po");
  EXPECT_EQ(check.status, 0) << check.errors;
  EXPECT_EQ(check.errors, "");
}

// -o is written as kvat writes its files: whole, under a temporary name
// renamed over a link rather than through it; and never over a file the
// run reads.
TEST(PoTools, OutputFilesReplaceLinksAndNeverTheFilesRead) {
  ScratchFolder folder;
  writeFixture(folder);
  ASSERT_EQ(kvat2po(folder, {"-o", "game.pot", "game.txt"}).status, 0);
  folder.write("kept.txt", "kept");
  fs::create_symlink("kept.txt", folder.path() / "link.txt");
  RunResult written = po2kvat(folder, {"--template", "game.txt", "-o", "link.txt", "game.pot"});
  EXPECT_EQ(written.status, 0) << written.errors;
  EXPECT_FALSE(fs::is_symlink(folder.path() / "link.txt"));
  EXPECT_EQ(folder.read("kept.txt"), "kept");
  EXPECT_EQ(compiled(folder.read("link.txt"), kReference), compiled(kTemplate, kReference));

  struct Case {
    std::string program;
    std::vector<std::string> arguments;
    const char* message;
  };
  const Case cases[] = {
      {PO2KVAT_PROGRAM, {"--template", "game.txt", "-o", "game.pot", "game.pot"},
       "\n FATAL Error: game.pot is the file game.pot; it is not written over"},
      {PO2KVAT_PROGRAM, {"--template", "game.txt", "-o", "GAME.TXT", "game.pot"},
       "\n FATAL Error: GAME.TXT is the file game.txt; it is not written over"},
      {PO2KVAT_PROGRAM, {"--template", "game.txt", "-o", "game.ref", "game.pot"},
       "\n FATAL Error: game.ref is the file GAME.REF; it is not written over"},
      {KVAT2PO_PROGRAM, {"-o", "game.txt", "game.txt"},
       "\n FATAL Error: game.txt is the file game.txt; it is not written over"},
      {KVAT2PO_PROGRAM, {"-o", "game.ref", "game.txt"},
       "\n FATAL Error: game.ref is the file GAME.REF; it is not written over"},
      {KVAT2PO_PROGRAM, {"--translation", "de/game.txt", "-o", "de/game.txt", "game.txt"},
       "\n FATAL Error: de/game.txt is the file de/game.txt; it is not written over"},
  };
  for (const Case& c : cases) {
    RunResult run = runTool(c.program, c.arguments, folder.path());
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_EQ(run.errors, toolLines(c.message));
  }
  EXPECT_EQ(folder.read("game.txt"), kTemplate);
  EXPECT_EQ(folder.read("game.ref"), kReference);
  EXPECT_EQ(folder.read("de/game.txt"), kTranslated);
  EXPECT_NE(folder.read("game.pot").find("msgctxt \"0007\""), std::string::npos);
}

// "-o -" is the standard output, as for other command-line tools; a file
// named "-" is "./-".
TEST(PoTools, ADashForTheOutputFileIsTheStandardOutput) {
  ScratchFolder folder;
  writeFixture(folder);
  ASSERT_EQ(kvat2po(folder, {"-o", "game.pot", "game.txt"}).status, 0);
  RunResult untranslated = po2kvat(folder, {"--template", "game.txt", "game.pot"});
  ASSERT_EQ(untranslated.status, 0) << untranslated.errors;
  struct Case {
    std::string program;
    std::vector<std::string> arguments;
    std::string output;
  };
  const Case cases[] = {
      {KVAT2PO_PROGRAM, {"-o", "-", "game.txt"}, kTemplateCatalog},
      {PO2KVAT_PROGRAM, {"--template", "game.txt", "-o", "-", "game.pot"}, untranslated.output},
  };
  for (const Case& c : cases) {
    RunResult run = runTool(c.program, c.arguments, folder.path());
    EXPECT_EQ(run.status, 0) << c.program << run.errors;
    EXPECT_EQ(run.output, c.output) << c.program;
    EXPECT_FALSE(folder.exists("-")) << c.program;
  }
  RunResult named = kvat2po(folder, {"-o", "./-", "game.txt"});
  EXPECT_EQ(named.status, 0) << named.errors;
  EXPECT_EQ(named.output, "");
  EXPECT_EQ(folder.read("-"), kTemplateCatalog);
}

// A command line the programs cannot run is told with the usage; asked
// for, the usage is the answer.
TEST(PoTools, TellTheirUsage) {
  ScratchFolder folder;
  writeFixture(folder);
  const std::string kvat2poUsage =
      "\nusage: kvat2po [--charset CHARSET] [--source-charset ENC]"
      "\n               [--translation LANG.TXT [--language LL]] [--no-c-format] [-o FILE] NAME.TXT"
      "\n       writes a PO template of the texts of NAME.TXT, or with LANG.TXT a PO file"
      "\n       of its translations; the sources are in CHARSET (default CP437), or in"
      "\n       UTF-8 with --source-charset UTF-8, the PO file in UTF-8, on the standard"
      "\n       output unless -o names a file";
  const std::string po2kvatUsage =
      "\nusage: po2kvat --template NAME.TXT [--template-charset CHARSET]"
      "\n               [--template-source-charset ENC] [--charset CHARSET]"
      "\n               [--source-charset ENC] [--use-fuzzy] [--transliterate] [-o FILE] LANG.PO"
      "\n       writes a source of the texts of NAME.TXT with the translations of LANG.PO,"
      "\n       in CHARSET (default CP437), that compiles against NAME.REF; in UTF-8 with"
      "\n       --source-charset UTF-8; on the standard output unless -o names a file."
      "\n       NAME.TXT is read in --template-charset and --template-source-charset, else"
      "\n       as LANG.PO's header says, else as the source written";
  struct Case {
    std::string program;
    std::vector<std::string> arguments;
    const std::string& usage;
  };
  const Case cases[] = {{KVAT2PO_PROGRAM, {}, kvat2poUsage},
                        {KVAT2PO_PROGRAM, {"game.txt", "other.txt"}, kvat2poUsage},
                        {PO2KVAT_PROGRAM, {"de.po"}, po2kvatUsage},
                        {PO2KVAT_PROGRAM, {"--template", "game.txt"}, po2kvatUsage}};
  for (const Case& c : cases) {
    RunResult run = runTool(c.program, c.arguments, folder.path());
    EXPECT_EQ(run.status, 1) << c.usage;
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, toolLines(c.usage));
  }
  for (const std::string& program : {std::string(KVAT2PO_PROGRAM), std::string(PO2KVAT_PROGRAM)}) {
    RunResult help = runTool(program, {"--help"}, folder.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output, (program == KVAT2PO_PROGRAM ? kvat2poUsage : po2kvatUsage).substr(1) + "\n");
    EXPECT_EQ(help.errors, "");
  }
}

}  // namespace
