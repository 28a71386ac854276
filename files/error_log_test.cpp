/*
 * Follows an error log from its name to its end: created, filled, then committed or discarded. The
 * tests compare the file's whole contents, since entries wait in a buffer and the new log stays
 * apart from the old one until the commit. The failing cases cover a folder that does not exist
 * and a log name that leads to the open source.
 */
#include "files/error_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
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
  // The last three characters go whether or not a dot precedes them, so GAMES keeps only GA. A
  // folder in front of the name is kept.
  const Case cases[] = {{"NAME.TXT", "NAME.CER"}, {"C:\\TEXTS\\DEMO.TXT", "C:\\TEXTS\\DEMO.CER"},
                        {"GAMES", "GACER"},      {"ABC", "CER"},
                        {"AB", "AB"},            {"texts/a.txt", "texts/a.CER"}};
  for (const Case& c : cases) {
    char out[64];
    errorLogName(c.source, out);
    EXPECT_STREQ(out, c.log) << c.source;
  }
}

TEST(ErrorLog, HoldsTheBannerAndEachEntryWithoutAFinalLineEnd) {
  ScratchFolder folder;
  std::string name = folder.file("NAME.CER");
  ErrorLog log;
  ASSERT_TRUE(createErrorLog(log, name.c_str(), nullptr));
  writeLogEntry(log, "\r\n %s (%d) Error: Syntax error in line %s", {"NAME.TXT", 7, "[abc]"});
  writeLogEntry(log, "\r\n %s (%d) Error: illegal textnumber %d", {"NAME.TXT", 12, 3});
  EXPECT_TRUE(commitErrorLog(log));
  // Each entry brings its line break in front, so the file ends with the last entry's text.
  EXPECT_EQ(folder.read("NAME.CER"), kLogBanner +
                                         "\r\n NAME.TXT (7) Error: Syntax error in line [abc]"
                                         "\r\n NAME.TXT (12) Error: illegal textnumber 3");
  removeErrorLog(name.c_str());
  EXPECT_FALSE(folder.exists("NAME.CER"));
}

TEST(ErrorLog, EntriesBeyondTheBufferAllArrive) {
  ScratchFolder folder;
  std::string name = folder.file("NAME.CER");
  ErrorLog log;
  ASSERT_TRUE(createErrorLog(log, name.c_str(), nullptr));
  std::string expected = kLogBanner;
  const std::string words(150, 'w');
  // The words alone come to 1500 * 150 = 225000 bytes, more than three buffers of 65536, so the
  // buffer has to empty itself several times before the commit.
  for (int line = 1; line <= 1500; ++line) {
    writeLogEntry(log, "\r\n %s (%d) Error: Syntax error in line %s", {"NAME.TXT", line, words.c_str()});
    expected += "\r\n NAME.TXT (" + std::to_string(line) + ") Error: Syntax error in line " + words;
  }
  // Guards the test itself: with a larger buffer the entries might fit, and nothing would be
  // proved.
  ASSERT_GT(expected.size(), 3 * kLogBufferSize);
  EXPECT_TRUE(commitErrorLog(log));
  EXPECT_EQ(folder.read("NAME.CER"), expected);
}

TEST(ErrorLog, AnOldLogStandsUntilTheNewOneIsCommitted) {
  ScratchFolder folder;
  folder.write("NAME.CER", std::string(1000, 'o'));
  ErrorLog log;
  ASSERT_TRUE(createErrorLog(log, folder.file("NAME.CER").c_str(), nullptr));
  // The new log is already begun here, yet its banner must not show under the old name.
  EXPECT_EQ(folder.read("NAME.CER"), std::string(1000, 'o'));
  EXPECT_TRUE(commitErrorLog(log));
  EXPECT_EQ(folder.read("NAME.CER"), kLogBanner);

  // A discarded log leaves the old one and nothing else.
  ASSERT_TRUE(createErrorLog(log, folder.file("NAME.CER").c_str(), nullptr));
  writeLogEntry(log, "\r\n %s (%d) Error: Syntax error in line %s", {"NAME.TXT", 7, "[abc]"});
  discardErrorLog(log);
  EXPECT_EQ(folder.read("NAME.CER"), kLogBanner);
  // One entry means that the discarded log's own file is gone too.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()),
            1);
}

TEST(ErrorLog, CreateFailsWhereNoFileCanBe) {
  ScratchFolder folder;
  ErrorLog log;
  EXPECT_FALSE(createErrorLog(log, folder.file("MISSING/NAME.CER").c_str(), nullptr));
  // A log that failed to open has nothing to commit, so the commit reports failure as well.
  EXPECT_FALSE(commitErrorLog(log));
}

TEST(ErrorLog, TheSourceItselfIsNeverTheLog) {
  ScratchFolder folder;
  folder.write("NAME.CER", "the source");
  // The source stays open during the attempt because its identity is taken from the open stream,
  // not from its name.
  std::FILE* source = std::fopen(folder.file("NAME.CER").c_str(), "rb");
  ASSERT_NE(source, nullptr);
  ErrorLog log;
  EXPECT_FALSE(createErrorLog(log, folder.file("NAME.CER").c_str(), source));
  std::fclose(source);
  // The refusal must come before anything is written to the source.
  EXPECT_EQ(folder.read("NAME.CER"), "the source");
}

}  // namespace
