#include "platform/dos_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using test_support::ScratchFolder;

std::string resolve(const std::string& name) {
  std::vector<char> out(name.size() + 1);
  resolveDosName(name.c_str(), out.data());
  return std::string(out.data());
}

TEST(DosName, EachComponentIsMatchedIgnoringAsciiLetterCase) {
  ScratchFolder folder;
  folder.write("Texts/chapter1/game.txt", "");
  folder.write("Texts/chapter1/G\xe4me.txt", "");
  const std::string root = folder.path().string() + "/";
  struct Case {
    std::string name;
    std::string resolved;
  };
  const Case cases[] = {
      {root + "TEXTS/CHAPTER1/GAME.TXT", root + "Texts/chapter1/game.txt"},
      // A file to be created keeps the name given, in a folder that exists.
      {root + "TEXTS/CHAPTER1/GAME.CXT", root + "Texts/chapter1/GAME.CXT"},
      // Only ASCII letters match ignoring case.
      {root + "TEXTS/CHAPTER1/G\xc4ME.TXT", root + "Texts/chapter1/G\xc4ME.TXT"},
      {root + "TEXTS/CHAPTER1/G\xe4ME.TXT", root + "Texts/chapter1/G\xe4me.txt"},
      {root + "TEXTS//CHAPTER1/./GAME.TXT", root + "Texts//chapter1/./game.txt"},
      {root + std::string(300, 'A'), root + std::string(300, 'A')},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(resolve(c.name), c.resolved) << c.name;
}

TEST(DosName, ANameThatExistsAsSpelledIsKeptAndTheChoiceAmongLookalikesIsFixed) {
  ScratchFolder folder;
  folder.write("game.txt", "");
  folder.write("Game.txt", "");
  folder.write("GAME.txt", "");
  const std::string root = folder.path().string() + "/";
  EXPECT_EQ(resolve(root + "Game.txt"), root + "Game.txt");
  // Several lookalikes: the smallest name in byte order, whatever the folder's order.
  EXPECT_EQ(resolve(root + "GAME.TXT"), root + "GAME.txt");
}

TEST(DosName, EqualityIgnoresOnlyAsciiLetterCase) {
  EXPECT_TRUE(equalIgnoringAsciiCase("Game.Txt", "gAME.tXT"));
  EXPECT_FALSE(equalIgnoringAsciiCase("G\xe4me", "G\xc4me"));
  EXPECT_FALSE(equalIgnoringAsciiCase("game", "games"));
  EXPECT_FALSE(equalIgnoringAsciiCase("[", "{"));
}

}  // namespace
