/*
 * Checks the lookup order of resolveDosName against real folders on a host where names differing
 * only in case can stand side by side. Each lookup test fills a ScratchFolder with empty files,
 * resolves full paths under it through resolve and compares the result byte for byte. The spelling
 * given to setTypedName outlives the call, so the table test clears it after each case, and the
 * other tests count on none being set.
 */
#include "platform/dos_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using test_support::ScratchFolder;

std::string resolve(const std::string& name) {
  // Resolving changes letter case but never the length, so the name's size plus one for the NUL is
  // enough; an empty name still gets its one byte.
  std::vector<char> out(name.size() + 1);
  resolveDosName(name.c_str(), out.data());
  return std::string(out.data());
}

TEST(DosName, EachComponentIsMatchedIgnoringAsciiLetterCase) {
  ScratchFolder folder;
  folder.write("Texts/chapter1/game.txt", "");
  // The bytes E4 and C4 differ by 0x20, just as a and A do, so folding case by that bit alone
  // would wrongly match them.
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
  // The spelling given is tried first, so Game.txt wins here although GAME.txt is smaller in byte
  // order (A is 0x41, a is 0x61).
  EXPECT_EQ(resolve(root + "Game.txt"), root + "Game.txt");
  // Several lookalikes: the smallest name in byte order, whatever the folder's order.
  EXPECT_EQ(resolve(root + "GAME.TXT"), root + "GAME.txt");
}

// The names are relative to the scratch folder; the test puts the same root before each.
struct TypedCase {
  const char* what;
  std::vector<std::string> entries;  // files made in the folder, folders above them too
  const char* typed;                 // as the user typed it; nullptr: none set
  const char* name;                  // as the program looks it up
  const char* resolved;
};

TEST(DosName, EachComponentIsLookedUpAsTypedThenInCapitalsThenIgnoringCase) {
  // For a derived name, GAME.REF against the typed game.txt has R, E and F replace t, x and t,
  // giving game.ref; against Game.Txt, CXT becomes Cxt. OTHER.TXT differs before the last three
  // characters, so the typed spelling plays no part.
  const TypedCase cases[] = {
      {"the typed spelling exists", {"game.txt", "GAME.TXT", "Game.txt"}, "game.txt", "GAME.TXT", "game.txt"},
      {"only capitals exist", {"GAME.TXT"}, "game.txt", "GAME.TXT", "GAME.TXT"},
      {"capitals before other spellings", {"gAME.TXT", "Game.txt", "GAME.TXT"}, "game.txt", "GAME.TXT", "GAME.TXT"},
      {"only a third spelling exists", {"Game.txt"}, "game.txt", "GAME.TXT", "Game.txt"},
      {"several other spellings: the smallest in byte order",
       {"gAme.txt", "Game.txt", "GaMe.TXT"},
       "game.txt",
       "GAME.TXT",
       "GaMe.TXT"},
      {"a derived name: replaced letters in the case of the ones they replace",
       {"GAME.REF", "Game.ref", "game.ref"},
       "game.txt",
       "GAME.REF",
       "game.ref"},
      {"a derived name of a mixed spelling", {"GAME.CXT", "game.cxt", "Game.Cxt"}, "Game.Txt", "GAME.CXT", "Game.Cxt"},
      {"a new file gets the name as given", {"game.txt"}, "game.txt", "GAME.CXT", "GAME.CXT"},
      {"the typed folder is kept where another spelling exists",
       {"proj/game.txt", "Proj/game.txt", "PROJ/GAME.TXT"},
       "proj/game.txt",
       "PROJ/GAME.TXT",
       "proj/game.txt"},
      {"the typed folder is kept when its file is still to be made",
       {"proj/game.txt", "Proj/GAME.CXT"},
       "proj/game.txt",
       "PROJ/GAME.CXT",
       "proj/GAME.CXT"},
      {"no typed name: as given, then in capitals", {"PAR.XXX", "Par.xxx"}, nullptr, "par.xxx", "PAR.XXX"},
      {"no typed name: as given first", {"PAR.XXX", "par.xxx"}, nullptr, "par.xxx", "par.xxx"},
      {"a name not made from the typed one is looked up as given",
       {"other.txt", "Other.txt"},
       "game.txt",
       "OTHER.TXT",
       "Other.txt"},
  };
  for (const TypedCase& c : cases) {
    // A new folder for each case keeps the entries of one from matching in the next.
    ScratchFolder folder;
    for (const std::string& entry : c.entries) folder.write(entry, "");
    const std::string root = folder.path().string() + "/";
    // This string must outlive the lookup, because setTypedName needs its text to stay valid while
    // names are resolved.
    const std::string typed = c.typed != nullptr ? root + c.typed : std::string();
    setTypedName(c.typed != nullptr ? typed.c_str() : nullptr);
    EXPECT_EQ(resolve(root + c.name), root + c.resolved) << c.what;
    // Cleared before typed goes out of scope; EXPECT_EQ does not leave the loop on a mismatch, so
    // this is reached then too.
    setTypedName(nullptr);
  }
}

TEST(DosName, EqualityIgnoresOnlyAsciiLetterCase) {
  EXPECT_TRUE(equalIgnoringAsciiCase("Game.Txt", "gAME.tXT"));
  EXPECT_FALSE(equalIgnoringAsciiCase("G\xe4me", "G\xc4me"));
  EXPECT_FALSE(equalIgnoringAsciiCase("game", "games"));
  // 0x5B and 0x7B are also 0x20 apart, but neither is a letter.
  EXPECT_FALSE(equalIgnoringAsciiCase("[", "{"));
}

}  // namespace
