/*
 * Runs PO text through readPoCatalog and checks the entries that come out. One test takes its text
 * from PoWriter, so writer and reader must agree on escapes, flags and header; the others write PO
 * text by hand, for kinds of entry the writer test lacks and for input that must be refused. The
 * text goes through files in a scratch folder because the reader takes a file name.
 */
#include "po/po_catalog.h"
#include "po/po_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

namespace {

using test_support::ScratchFolder;

TEST(PoCatalog, WhatIsWrittenReadsBack) {
  PoWriter writer;
  writer.addHeader("Project-Id-Version: GAME.TXT\nContent-Type: text/plain; charset=UTF-8\n"
                   "Content-Transfer-Encoding: 8bit\n");
  writer.add({"0001", "Hello\nWorld", "Hallo\nWelt", "game.txt", 2, "A greeting\n", false});
  writer.add({"0003", "Bye\n", "", "game.txt", 6, "", false});
  writer.add({"0004", "Tab\there \"quoted\"", "Tab\tda", nullptr, 0, "", true});
  std::string text;
  // The null product name only picks the wording of a failure message; the text lands in the
  // string either way.
  ASSERT_TRUE(writer.write(text, nullptr));
  EXPECT_NE(text.find("#. A greeting\n#: game.txt:2\nmsgctxt \"0001\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("#, fuzzy\nmsgctxt \"0004\"\n"), std::string::npos) << text;

  ScratchFolder folder;
  folder.write("de.po", text);
  PoCatalog catalog;
  ASSERT_TRUE(readPoCatalog("de.po", folder.file("de.po").c_str(), catalog));
  EXPECT_EQ(catalog.charset, "UTF-8");
  // Four messages were written, but the reader skips the header, the one with no context and an
  // empty msgid.
  ASSERT_EQ(catalog.entries.size(), 3u);
  EXPECT_EQ(catalog.entries[0].context, "0001");
  EXPECT_EQ(catalog.entries[0].original, "Hello\nWorld");
  EXPECT_EQ(catalog.entries[0].translation, "Hallo\nWelt");
  EXPECT_FALSE(catalog.entries[0].fuzzy);
  EXPECT_EQ(catalog.entries[1].original, "Bye\n");
  EXPECT_EQ(catalog.entries[1].translation, "");
  EXPECT_EQ(catalog.entries[2].original, "Tab\there \"quoted\"");
  EXPECT_TRUE(catalog.entries[2].fuzzy);
}

TEST(PoCatalog, TellsPluralObsoleteAndContextlessEntries) {
  ScratchFolder folder;
  folder.write("fr.po",
               "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n\n"
               "msgctxt \"0001\"\nmsgid \"apple\"\nmsgid_plural \"apples\"\n"
               "msgstr[0] \"pomme\"\nmsgstr[1] \"pommes\"\n\n"
               "msgid \"no context\"\nmsgstr \"sans contexte\"\n\n"
               "#~ msgctxt \"0002\"\n#~ msgid \"old\"\n#~ msgstr \"vieux\"\n");
  PoCatalog catalog;
  ASSERT_TRUE(readPoCatalog("fr.po", folder.file("fr.po").c_str(), catalog));
  EXPECT_EQ(catalog.charset, "ISO-8859-1");
  // The plural entry counts once, the obsolete one is kept with its flag, and the header is
  // skipped.
  ASSERT_EQ(catalog.entries.size(), 3u);
  EXPECT_TRUE(catalog.entries[0].plural);
  EXPECT_FALSE(catalog.entries[1].hasContext);
  EXPECT_EQ(catalog.entries[1].translation, "sans contexte");
  EXPECT_TRUE(catalog.entries[2].obsolete);
  EXPECT_EQ(catalog.entries[2].context, "0002");
}

// bad.po leaves a string open at the end of its line, and twice.po repeats one pair of msgctxt and
// msgid. The missing file and the folder are refused before the library is called.
TEST(PoCatalog, AFileWithErrorsOrNoFileIsRefused) {
  ScratchFolder folder;
  folder.write("bad.po", "msgid \"a\"\nmsgstr \"b\n");
  folder.write("twice.po", "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"b\"\n\nmsgctxt \"1\"\nmsgid \"a\"\nmsgstr \"c\"\n");
  std::filesystem::create_directory(folder.path() / "folder.po");
  for (const char* name : {"bad.po", "twice.po", "missing.po", "folder.po"}) {
    PoCatalog catalog;
    EXPECT_FALSE(readPoCatalog(name, folder.file(name).c_str(), catalog)) << name;
  }
}

}  // namespace
