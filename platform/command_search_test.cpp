#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/command.h"
#include "tests/support/test_support.h"

namespace {

using test_support::ScratchFolder;

// Every name the search offers, in order.
std::vector<std::string> namesOffered(const CommandSearchRules& rules, std::vector<const char*> environment) {
  // The vector is taken by value, so the null that ends the environment goes onto a copy and the
  // case tables stay usable.
  environment.push_back(nullptr);
  InterpreterSearch search;
  beginInterpreterSearch(search, rules, environment.data());
  // Names are copied into strings because each call writes the next one over the same buffer.
  std::vector<std::string> names;
  while (const char* name = nextInterpreterName(search)) names.push_back(name);
  return names;
}

struct SearchCase {
  const char* what;
  const CommandSearchRules* rules;
  std::vector<const char*> environment;
  std::vector<std::string> expected;
};

// Whole lists are compared, so a surplus, missing or misplaced name fails a row. COMSPEC is tried
// first wherever it stands in the environment, and a bare command.com for the current folder
// follows it even when neither variable is set.
TEST(InterpreterSearch, OffersNamesInTheOrderOfTheSearch) {
  const SearchCase cases[] = {
      {"nothing set", &kPosixSearchRules, {"HOME=/root"}, {"command.com"}},
      {"COMSPEC with extension, then PATH in order",
       &kPosixSearchRules,
       {"PATH=/usr/bin:/opt/dos/", "COMSPEC=/opt/dos/shell.exe"},
       {"/opt/dos/shell.exe", "command.com", "/usr/bin/command.com", "/opt/dos/command.com"}},
      {"bare COMSPEC on POSIX: .com, .exe, as it stands",
       &kPosixSearchRules,
       {"COMSPEC=/my.dir/shell"},
       {"/my.dir/shell.com", "/my.dir/shell.exe", "/my.dir/shell", "command.com"}},
      {"bare COMSPEC on DOS: never as it stands",
       &kDosSearchRules,
       {"COMSPEC=C:\\DOS\\COMMAND"},
       {"C:\\DOS\\COMMAND.com", "C:\\DOS\\COMMAND.exe", "command.com"}},
      {"empty COMSPEC and empty PATH entries are passed over",
       &kPosixSearchRules,
       {"COMSPEC=", "PATH=::/bin::"},
       {"command.com", "/bin/command.com"}},
      {"only the first entry of a name counts",
       &kPosixSearchRules,
       {"PATH=/first", "PATH=/second"},
       {"command.com", "/first/command.com"}},
      {"POSIX names are case-sensitive", &kPosixSearchRules, {"comspec=/x.com", "Path=/bin"}, {"command.com"}},
      {"DOS names ignore case; drive-relative folders stay so",
       &kDosSearchRules,
       {"ComSpec=C:\\Windows\\cmd.exe", "Path=C:;D:\\bin;E:\\"},
       {"C:\\Windows\\cmd.exe", "command.com", "C:command.com", "D:\\bin\\command.com", "E:\\command.com"}},
      {"names that begin alike are other names", &kPosixSearchRules, {"COMSPECX=/x.com", "PATHS=/bin"},
       {"command.com"}},
  };
  for (const SearchCase& c : cases) {
    EXPECT_EQ(namesOffered(*c.rules, c.environment), c.expected) << c.what;
  }
}

TEST(InterpreterSearch, OffersTheStandInLast) {
  struct StandInCase {
    const char* what;
    std::vector<const char*> environment;
    std::vector<std::string> expected;
  };
  const StandInCase cases[] = {
      {"after COMSPEC, the current folder and PATH",
       {"COMSPEC=/dos/shell.com", "PATH=/bin:/usr/bin"},
       {"/dos/shell.com", "command.com", "/bin/command.com", "/usr/bin/command.com", "/opt/libexec/command.com"}},
      {"nothing set", {}, {"command.com", "/opt/libexec/command.com"}},
  };
  for (const StandInCase& c : cases) {
    std::vector<const char*> environment = c.environment;
    environment.push_back(nullptr);
    InterpreterSearch search;
    beginInterpreterSearch(search, kPosixSearchRules, environment.data(), "/opt/libexec/command.com");
    std::vector<std::string> names;
    while (const char* name = nextInterpreterName(search)) names.push_back(name);
    EXPECT_EQ(names, c.expected) << c.what;
    // Once the end is reached the search stays there, so a further call must give nullptr again.
    EXPECT_EQ(nextInterpreterName(search), nullptr) << c.what;
  }
}

TEST(InterpreterSearch, PassesOverNamesThatDoNotFit) {
  // With the '/' before it, this folder alone is longer than a name may be, so COMSPEC fails in
  // all three forms and the first PATH entry fails too, while /bin after it is still offered.
  std::string longFolder(kMaxInterpreterName, 'a');
  std::string longPath = "PATH=/" + longFolder + ":/bin";
  std::string longComspec = "COMSPEC=/" + longFolder;
  EXPECT_EQ(namesOffered(kPosixSearchRules, {longComspec.c_str(), longPath.c_str()}),
            (std::vector<std::string>{"command.com", "/bin/command.com"}));

  // With ".com" or ".exe" it does not fit; as it stands it fills the room, NUL included.
  std::string fitting = "COMSPEC=/" + std::string(kMaxInterpreterName - 2, 'b');
  // The value is '/' and kMaxInterpreterName - 2 letters, so kMaxInterpreterName - 1 bytes and the
  // NUL fill the buffer exactly. The extensions would add four bytes, so the first name offered is
  // the one as it stands.
  EXPECT_EQ(namesOffered(kPosixSearchRules, {fitting.c_str()}).front().size(), kMaxInterpreterName - 1);
}

TEST(InterpreterSearch, WithoutEnvironmentOffersTheCurrentFolderOnly) {
  InterpreterSearch search;
  beginInterpreterSearch(search, kPosixSearchRules, nullptr);
  EXPECT_STREQ(nextInterpreterName(search), "command.com");
  EXPECT_EQ(nextInterpreterName(search), nullptr);
}

TEST(InterpreterSearch, TrustsAPlacementOnlyWhereNoOneElseCouldHavePlantedTheInterpreter) {
  constexpr unsigned long kCaller = 1000;
  constexpr unsigned long kOther = 1001;
  // The caller's program in the caller's folder that no one else may write.
  PlacementFacts own;
  // Fields not set here keep their defaults, and the rows rely on these meaning one link, no
  // sticky bit and no writing by others.
  own.known = true;
  own.caller = kCaller;
  own.entryOwner = kCaller;
  own.fileOwner = kCaller;
  own.folderOwner = kCaller;
  struct TrustCase {
    const char* what;
    void (*change)(PlacementFacts&);
    bool trusted;
  };
  const TrustCase cases[] = {
      {"the caller's own", [](PlacementFacts&) {}, true},
      {"the superuser's, in the superuser's folder",
       [](PlacementFacts& f) { f.entryOwner = f.fileOwner = f.folderOwner = 0; }, true},
      {"another user's", [](PlacementFacts& f) { f.entryOwner = f.fileOwner = kOther; }, false},
      {"another user's link to the caller's program", [](PlacementFacts& f) { f.entryOwner = kOther; }, false},
      {"the caller's link to another user's program", [](PlacementFacts& f) { f.fileOwner = kOther; }, false},
      {"writable by others", [](PlacementFacts& f) { f.fileWritableByOthers = true; }, false},
      {"in another user's folder", [](PlacementFacts& f) { f.folderOwner = kOther; }, false},
      {"in a folder others may write", [](PlacementFacts& f) { f.folderWritableByOthers = true; }, false},
      {"in a sticky folder others may write",
       [](PlacementFacts& f) { f.folderWritableByOthers = f.folderSticky = true; }, true},
      {"in the superuser's sticky folder",
       [](PlacementFacts& f) {
         // User 0 is accepted as the folder's owner, so the result rests on the sticky bit and the
         // single link.
         f.folderOwner = 0;
         f.folderWritableByOthers = f.folderSticky = true;
       },
       true},
      {"another user's, in a sticky folder",
       [](PlacementFacts& f) {
         // The owner checks come before the folder's mode, so the sticky bit cannot make up for a
         // foreign file.
         f.entryOwner = f.fileOwner = kOther;
         f.folderWritableByOthers = f.folderSticky = true;
       },
       false},
      {"with a second name, in a sticky folder",
       [](PlacementFacts& f) {
         // Ownership passes here, so the link count alone decides: the sticky rule asks for
         // exactly one.
         f.fileLinks = 2;
         f.folderWritableByOthers = f.folderSticky = true;
       },
       false},
      {"with a second name, in a folder no one else may write", [](PlacementFacts& f) { f.fileLinks = 2; }, true},
      {"in another user's sticky folder",
       [](PlacementFacts& f) {
         // The sticky bit does not bind the folder's owner, who may still replace entries, so this
         // owner is refused first.
         f.folderOwner = kOther;
         f.folderWritableByOthers = f.folderSticky = true;
       },
       false},
      {"on a host without owners", [](PlacementFacts& f) { f = PlacementFacts{}; }, true},
  };
  for (const TrustCase& c : cases) {
    // Each row starts from a fresh copy, so changes do not add up.
    PlacementFacts facts = own;
    c.change(facts);
    EXPECT_EQ(trustedPlacement(facts), c.trusted) << c.what;
  }
}

TEST(InterpreterSearch, HoldsTheTrustRuleWhereverTheNameLeadsFromOrToTheCurrentFolder) {
  // Another user's interpreter in a sticky folder that all may write.
  PlacementFacts planted;
  planted.known = true;
  planted.caller = 1000;
  planted.entryOwner = planted.fileOwner = 1001;
  // planted and own share these folder facts and differ in the owners alone, so a different answer
  // for the two comes from ownership.
  planted.folderWritableByOthers = planted.folderSticky = true;
  PlacementFacts own = planted;
  own.entryOwner = own.fileOwner = 1000;
  struct MayRunCase {
    const char* what;
    bool relativeName;
    bool folderIsCurrent;
    // The expected answer for planted only; own has to run in each row.
    bool plantedRuns;
  };
  const MayRunCase cases[] = {
      {"an absolute name of another folder", false, false, true},
      {"an absolute name of the current folder", false, true, false},
      {"a relative name of the current folder", true, true, false},
      {"a relative name of another folder", true, false, false},
  };
  for (const MayRunCase& c : cases) {
    planted.folderIsCurrent = own.folderIsCurrent = c.folderIsCurrent;
    EXPECT_EQ(interpreterMayRun(c.relativeName, planted), c.plantedRuns) << c.what;
    EXPECT_TRUE(interpreterMayRun(c.relativeName, own)) << c.what;
  }
}

TEST(InterpreterSearch, TellsTheNamesReachedFromTheCurrentFolder) {
  struct ReachCase {
    const char* what;
    const CommandSearchRules* rules;
    std::vector<const char*> environment;
    std::vector<std::pair<std::string, bool>> expected;  // each name, and whether it is relative
  };
  // In the DOS row, C: gives a name in the drive's current folder and is relative, while \bin is
  // not, although it has no drive: it begins at a root.
  const ReachCase cases[] = {
      {"POSIX: '.', './', '..' and other relative entries, and absolute ones",
       &kPosixSearchRules,
       {"PATH=.:./:..:bin:/usr/bin:/"},
       {{"command.com", true},
        {"./command.com", true},
        {"./command.com", true},
        {"../command.com", true},
        {"bin/command.com", true},
        {"/usr/bin/command.com", false},
        {"/command.com", false}}},
      {"POSIX: a relative COMSPEC",
       &kPosixSearchRules,
       {"COMSPEC=command"},
       {{"command.com", true}, {"command.exe", true}, {"command", true}, {"command.com", true}}},
      {"POSIX: an absolute COMSPEC", &kPosixSearchRules, {"COMSPEC=/dos/shell.com"},
       {{"/dos/shell.com", false}, {"command.com", true}}},
      {"DOS: a drive alone and a folder without a drive are relative; a root is not",
       &kDosSearchRules,
       {"COMSPEC=C:\\DOS\\COMMAND.COM", "PATH=C:;.\\;bin;D:\\bin;\\bin;E:/"},
       {{"C:\\DOS\\COMMAND.COM", false},
        {"command.com", true},
        {"C:command.com", true},
        {".\\command.com", true},
        {"bin\\command.com", true},
        {"D:\\bin\\command.com", false},
        {"\\bin\\command.com", false},
        {"E:/command.com", false}}},
  };
  for (const ReachCase& c : cases) {
    std::vector<const char*> environment = c.environment;
    environment.push_back(nullptr);
    InterpreterSearch search;
    beginInterpreterSearch(search, *c.rules, environment.data(), "/opt/libexec/command.com");
    std::vector<std::pair<std::string, bool>> names;
    while (const char* name = nextInterpreterName(search)) names.emplace_back(name, search.relativeName);
    // back() on an empty vector is undefined, so this has to stop the test.
    ASSERT_FALSE(names.empty()) << c.what;
    // The stand-in comes last, by its absolute name.
    EXPECT_EQ(names.back(), (std::pair<std::string, bool>{"/opt/libexec/command.com", false})) << c.what;
    names.pop_back();
    EXPECT_EQ(names, c.expected) << c.what;
  }
}

TEST(InterpreterSearch, FindsTheFirstExistingFileOfTheHost) {
  ScratchFolder folder;
  folder.write("first/command.com/keep", "");  // a folder: passed over
  folder.write("second/Command.COM", "");      // the same name under the DOS rule
  folder.write("third/command.com", "");
  const char separator[] = {kHostSearchRules.listSeparator, '\0'};
  std::string path = "PATH=" + folder.file("missing") + separator + folder.file("first") + separator +
                     folder.file("second") + separator + folder.file("third");
  // A bare name in a folder that is not there: its forms are offered and passed over. The plain
  // command.com comes next, so the folder the test runs in must not hold a file of that name.
  std::string comspec = "COMSPEC=" + folder.file("none/shell");
  // The search points into these strings, so both must live until its last call.
  const char* environment[] = {comspec.c_str(), path.c_str(), nullptr};

  InterpreterSearch search;
  beginInterpreterSearch(search, kHostSearchRules, environment);
  char found[kMaxInterpreterName];
  ASSERT_TRUE(findInterpreter(search, found));
  // Compares files and not spellings: a host that ignores case leaves the name as command.com,
  // while POSIX gives Command.COM.
  EXPECT_TRUE(std::filesystem::equivalent(found, folder.file("second/Command.COM"))) << found;
  // The search goes on from there.
  ASSERT_TRUE(findInterpreter(search, found));
  EXPECT_TRUE(std::filesystem::equivalent(found, folder.file("third/command.com"))) << found;
  EXPECT_FALSE(findInterpreter(search, found));
}

}  // namespace
