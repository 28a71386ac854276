/*
 * Checks the log's name rule and, in a scratch folder, the exact bytes a log holds, its start over
 * an old file and the failure to create one.
 */
#include "compiler/error_log.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

namespace {

using test_support::kLogBanner;
using test_support::ScratchFolder;

TEST(ErrorLog, NameReplacesTheLastThreeCharacters) {
  struct Case {
    const char* source;
    const char* log;
  };
  // GAMES shows that no dot is looked for: 5 - 3 = 2 characters stay, giving GACER. ABC is the
  // shortest name that changes and AB the longest that does not.
  const Case cases[] = {{"NAME.TXT", "NAME.CER"}, {"C:\\TEXTS\\DEMO.TXT", "C:\\TEXTS\\DEMO.CER"},
                        {"GAMES", "GACER"},      {"ABC", "CER"},
                        {"AB", "AB"},            {"texts/a.txt", "texts/a.CER"}};
  for (const Case& c : cases) {
    char out[64];
    errorLogName(c.source, out);
    EXPECT_STREQ(out, c.log) << c.source;
  }
}

// Entries carry their line break in front, so the expected text stops right after the last entry's
// words.
TEST(ErrorLog, HoldsTheBannerAndEachEntryWithoutAFinalLineEnd) {
  ScratchFolder folder;
  std::string name = folder.file("NAME.CER");
  ErrorLog log;
  ASSERT_TRUE(createErrorLog(log, name.c_str()));
  writeLogEntry(log, "\r\n %s (%d) Error: Syntax error in line %s", {"NAME.TXT", 7, "[abc]"});
  writeLogEntry(log, "\r\n %s (%d) Error: illegal textnumber %d", {"NAME.TXT", 12, 3});
  closeErrorLog(log);
  EXPECT_EQ(folder.read("NAME.CER"), kLogBanner +
                                         "\r\n NAME.TXT (7) Error: Syntax error in line [abc]"
                                         "\r\n NAME.TXT (12) Error: illegal textnumber 3");
  removeErrorLog(name.c_str());
  EXPECT_FALSE(folder.exists("NAME.CER"));
}

TEST(ErrorLog, CreatingTruncatesAnOldLog) {
  ScratchFolder folder;
  // The old content is far longer than the banner, so any of it left behind would show in the
  // comparison.
  folder.write("NAME.CER", std::string(1000, 'o'));
  ErrorLog log;
  ASSERT_TRUE(createErrorLog(log, folder.file("NAME.CER").c_str()));
  closeErrorLog(log);
  EXPECT_EQ(folder.read("NAME.CER"), kLogBanner);
}

// The folder MISSING is not created first, so the path has no place for a file.
TEST(ErrorLog, CreateFailsWhereNoFileCanBe) {
  ScratchFolder folder;
  ErrorLog log;
  EXPECT_FALSE(createErrorLog(log, folder.file("MISSING/NAME.CER").c_str()));
  EXPECT_EQ(log.file, nullptr);
}

}  // namespace
