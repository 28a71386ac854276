/*
 * Checks when a file name counts as taken, against real entries in a scratch folder, and which
 * bytes upper-casing changes.
 */
#include "cli/tool_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/test_support.h"

namespace {

using test_support::ScratchFolder;

TEST(ToolSupport, ANameIsTakenByAnythingFoundAsKvatFindsIt) {
  ScratchFolder folder;
  folder.write("game.ref", "records");
  std::filesystem::create_directory(folder.path() / "TEXTS.REF");
  EXPECT_TRUE(nameTaken(folder.file("GAME.REF").c_str()));
  EXPECT_TRUE(nameTaken(folder.file("game.ref").c_str()));
  EXPECT_TRUE(nameTaken(folder.file("TEXTS.REF").c_str()));
  EXPECT_FALSE(nameTaken(folder.file("OTHER.REF").c_str()));
  // A missing parent folder also means not found, so the name is free rather than an error.
  EXPECT_FALSE(nameTaken(folder.file("missing/GAME.REF").c_str()));
}

TEST(ToolSupport, OnlyTheLettersAToZAreUpperCased) {
  // Byte 0xE4 lies outside 'a' to 'z' and must stay.
  char name[] = "g\xe4me-1.txt";
  upperCaseName(name);
  EXPECT_STREQ(name, "G\xe4ME-1.TXT");
}

}  // namespace
