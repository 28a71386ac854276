/*
 * Checks the compiled file's name, its exact bytes and what a write leaves in the folder. Each
 * test that writes works in a scratch folder of its own and reads the result back, and the failing
 * and replacing cases also count the folder's entries or look at what stood there before.
 */
#include "files/compiled_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using test_support::ScratchFolder;
namespace fs = std::filesystem;

TEST(CompiledFile, NameReplacesTheThirdCharacterFromTheEnd) {
  struct Case {
    const char* source;
    const char* compiled;
  };
  // The position counts from the end, with or without a dot: GAMETXT changes at its fifth
  // character. ABC is the shortest name that changes, at its first character, and AB stays.
  const Case cases[] = {{"NAME.TXT", "NAME.CXT"}, {"GAME.DAT", "GAME.CAT"}, {"TEXTS.ABC", "TEXTS.CBC"},
                        {"GAMETXT", "GAMECXT"},   {"ABC", "CBC"},         {"AB", "AB"}};
  for (const Case& c : cases) {
    char out[64];
    compiledFileName(c.source, out);
    EXPECT_STREQ(out, c.compiled) << c.source;
  }
}

TEST(CompiledFile, IsTheLengthWordAndTheImage) {
  ScratchFolder folder;
  std::vector<std::uint8_t> image(300);
  // Neighbouring bytes differ, so a shifted or repeated stretch of the image would show in the
  // comparison.
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7);
  std::string name = folder.file("NAME.CXT");

  ASSERT_TRUE(writeCompiledFile(name.c_str(), image.data(), 0));
  // The explicit length is needed because a string built from the bare literal would end at the
  // first NUL.
  EXPECT_EQ(folder.read("NAME.CXT"), std::string("\0\0", 2));

  ASSERT_TRUE(writeCompiledFile(name.c_str(), image.data(), 300));
  std::string bytes = folder.read("NAME.CXT");
  ASSERT_EQ(bytes.size(), 302u);
  // 300 is 0x012C, stored low byte first.
  EXPECT_EQ(bytes.substr(0, 2), "\x2c\x01");
  EXPECT_EQ(bytes.substr(2), std::string(image.begin(), image.end()));

  // A shorter file replaces a longer one whole.
  ASSERT_TRUE(writeCompiledFile(name.c_str(), image.data(), 3));
  EXPECT_EQ(folder.read("NAME.CXT"), std::string("\x03\0\0\x07\x0e", 5));
}

TEST(CompiledFile, AReplacedFileKeepsItsPermissionsAndNoTemporaryStays) {
  ScratchFolder folder;
  folder.write("NAME.CXT", "old");
  fs::permissions(folder.path() / "NAME.CXT", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // What the host made of them (a Windows file knows only read-only or not).
  fs::perms before = fs::status(folder.path() / "NAME.CXT").permissions();
  std::uint8_t image[1] = {'x'};
  ASSERT_TRUE(writeCompiledFile(folder.file("NAME.CXT").c_str(), image, 1));
  EXPECT_EQ(fs::status(folder.path() / "NAME.CXT").permissions(), before);
  // The one entry is the file itself; a temporary file left behind would make two.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST(CompiledFile, ANameThatCannotBeOpenedLeavesEverythingAsItWas) {
  ScratchFolder folder;
  // A folder holding the target name keeps a file from being put there.
  fs::create_directory(folder.path() / "NAME.CXT");
  std::uint8_t image[1] = {'x'};
  EXPECT_FALSE(writeCompiledFile(folder.file("NAME.CXT").c_str(), image, 1));
  EXPECT_TRUE(fs::is_directory(folder.path() / "NAME.CXT"));
  EXPECT_FALSE(writeCompiledFile(folder.file("MISSING/NAME.CXT").c_str(), image, 1));
  // Only the folder made above is left: neither failed write added a file or created MISSING.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST(CompiledFile, AnExistingFileUnderOtherLetterCaseIsReplaced) {
  ScratchFolder folder;
  folder.write("name.cxt", "old");
  std::uint8_t image[1] = {'x'};
  ASSERT_TRUE(writeCompiledFile(folder.file("NAME.CXT").c_str(), image, 1));
  // Read under the old spelling: where letter case tells files apart, a second file written beside
  // it would leave the old bytes here.
  EXPECT_EQ(folder.read("name.cxt"), std::string("\x01\0x", 3));
}

}  // namespace
