/*
 * Runs replacements on files in a scratch folder and checks both its entries and their contents.
 * One test lets a begun replacement go out of scope, the other begins again on the same object;
 * either way the first target keeps its old text and no temporary file remains.
 */
#include "platform/replace_file.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/support/test_support.h"

namespace {

using test_support::ScratchFolder;

TEST(Replacement, OneNeitherCommittedNorAbandonedIsAbandonedAtTheEndOfItsScope) {
  ScratchFolder folder;
  folder.write("target", "old");
  {
    // The inner scope makes the destructor run before the folder is checked.
    Replacement replacement;
    ASSERT_TRUE(beginReplacement(folder.file("target").c_str(), replacement));
    ASSERT_TRUE(writeReplacement(replacement, "new", 3));
    EXPECT_EQ(folder.entries().size(), 2u) << "the new file stands beside the old one";
  }
  EXPECT_EQ(folder.entries(), std::set<std::string>{"target"});
  EXPECT_EQ(folder.read("target"), "old");
}

TEST(Replacement, BegunAgainItDropsWhatItHadBegun) {
  ScratchFolder folder;
  folder.write("first", "one");
  folder.write("second", "two");
  Replacement replacement;
  ASSERT_TRUE(beginReplacement(folder.file("first").c_str(), replacement));
  ASSERT_TRUE(writeReplacement(replacement, "lost", 4));
  // No commit comes in between, so "lost" must vanish with its temporary file.
  ASSERT_TRUE(beginReplacement(folder.file("second").c_str(), replacement));
  ASSERT_TRUE(writeReplacement(replacement, "2", 1));
  ASSERT_TRUE(commitReplacement(replacement));
  EXPECT_EQ(folder.entries(), (std::set<std::string>{"first", "second"}));
  EXPECT_EQ(folder.read("first"), "one");
  EXPECT_EQ(folder.read("second"), "2");
}

}  // namespace
