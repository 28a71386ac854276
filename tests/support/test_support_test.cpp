/*
 * Tests the helpers themselves, mostly by running a probe program that reports its arguments,
 * folder, one environment variable and the state of its standard input as NUL-ended fields.
 * probe() builds the command line and goes through runTool, and fieldsOf() splits what comes back.
 * The folder tests change real permissions, and two of them skip where the host does not keep such
 * rights. Inner scopes make destructors run before the final checks.
 */
#include "tests/support/test_support.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using test_support::firstFolderClosedToOthers;
using test_support::RunResult;
using test_support::runTool;
using test_support::ScratchFolder;
using test_support::SharedProgram;

// The NUL-ended fields of a probe's output.
std::vector<std::string> fieldsOf(const std::string& output) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  // Empty fields are kept: "a\0\0" gives "a" and "". `start` ends just behind the last NUL.
  for (std::size_t end; (end = output.find('\0', start)) != std::string::npos; start = end + 1) {
    fields.push_back(output.substr(start, end - start));
  }
  // A difference means text without a closing NUL, as from a probe cut short. EXPECT is used
  // because a function that returns a value cannot use ASSERT.
  EXPECT_EQ(start, output.size()) << "output ends inside a field";
  return fields;
}

// The probe takes its first argument as the status to end with and its second as the variable to
// report; only those after them are echoed.
RunResult probe(const std::string& status, const std::string& variable, const std::vector<std::string>& arguments,
                const fs::path& folder, const std::vector<std::string>& environment = {}) {
  std::vector<std::string> all{status, variable};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return runTool(PROBE_PROGRAM, all, folder, environment);
}

TEST(RunTool, ArgumentsArriveUnchanged) {
  // The arguments aim at the quoting needed where a program gets one single command line, as on
  // Windows. There, the two backslashes before the quote in two\\"quote become five, and the two
  // that end a quoted argument become four.
  ScratchFolder folder;
  const std::vector<std::string> arguments{"plain", "", "two words", "tab\there", "quote\"inside", "\"", "trailing\\",
                                           "back\\slash", "two\\\\\"quote", "ends in \\\\", "game.txt", "\xE4\\x"};
  RunResult run = probe("0", "PROBE", arguments, folder.path());
  ASSERT_EQ(run.status, 0);
  std::vector<std::string> fields = fieldsOf(run.output);
  // Twelve arguments and the three closing fields (folder, variable, standard input) make 15. The
  // assertion also guards the indexing below.
  ASSERT_EQ(fields.size(), arguments.size() + 3);
  for (std::size_t i = 0; i < arguments.size(); ++i) EXPECT_EQ(fields[i], arguments[i]) << "argument " << i;
}

TEST(RunTool, RunsInTheFolderWithStandardInputAtItsEnd) {
  ScratchFolder folder;
  RunResult run = probe("0", "PROBE", {}, folder.path());
  std::vector<std::string> fields = fieldsOf(run.output);
  ASSERT_EQ(fields.size(), 3u);
  // Compared as folders, not as text: the temporary folder may be reached through a symbolic link,
  // and the probe may then report another spelling.
  EXPECT_TRUE(fs::equivalent(fields[0], folder.path())) << fields[0];
  EXPECT_EQ(fields[2], "eof");
}

TEST(RunTool, PassesTheExitStatusOn) {
  ScratchFolder folder;
  // Both ends of the range 0 to 255 are tried, since -1 is kept for runs that failed.
  for (int status : {0, 1, 7, 255}) {
    EXPECT_EQ(probe(std::to_string(status), "PROBE", {}, folder.path()).status, status);
  }
}

TEST(RunTool, AGivenEnvironmentIsAllTheProgramGets) {
  ScratchFolder folder;
  std::vector<std::string> fields = fieldsOf(probe("0", "PROBE", {}, folder.path(), {"PROBE=given value"}).output);
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[1], "given value");
  // PATH is set in this process, as the next test requires, so "(unset)" shows that nothing was
  // inherited beside the given entry.
  fields = fieldsOf(probe("0", "PATH", {}, folder.path(), {"PROBE=given value"}).output);
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[1], "(unset)");
}

TEST(RunTool, WithoutAGivenEnvironmentTheProgramGetsThisProcesssOwn) {
  ScratchFolder folder;
  const char* path = std::getenv("PATH");
  // Without PATH there would be nothing to compare, and the null pointer would reach the string
  // comparison.
  ASSERT_NE(path, nullptr);
  std::vector<std::string> fields = fieldsOf(probe("0", "PATH", {}, folder.path()).output);
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[1], path);
}

TEST(RunTool, AProgramThatCannotBeStartedGivesMinusOne) {
  ScratchFolder folder;
  // The name lies in a fresh, empty folder, so it surely does not exist.
  EXPECT_EQ(runTool(folder.file("missing-program"), {}, folder.path()).status, -1);
}

TEST(ReadOnlyFolder, TakesTheRightToWriteWhileItLivesAndGivesTheFormerRightsBack) {
  ScratchFolder folder;
  const fs::perms writing = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  // Where folders keep no rights of their own (Windows), there are none to take.
  fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
  // Asks the host itself: the write right was just taken from the owner, and only where that shows
  // in the status can the rest be tested.
  bool kept = (fs::status(folder.path()).permissions() & fs::perms::owner_write) == fs::perms::none;
  // Starts from 0720, so that there are two write rights to take and others cannot read yet; the
  // check of others_read below would otherwise prove nothing.
  fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_write);
  if (!kept) GTEST_SKIP() << "folders here keep no rights of their own";
  // Read back from the folder, so the last comparison is with what the host really stored.
  const fs::perms before = fs::status(folder.path()).permissions();
  {
    test_support::ReadOnlyFolder readOnly(folder.path());
    fs::perms during = fs::status(folder.path()).permissions();
    EXPECT_EQ(during & writing, fs::perms::none);
    EXPECT_NE(during & fs::perms::others_read, fs::perms::none);
  }
  EXPECT_EQ(fs::status(folder.path()).permissions(), before);
}

TEST(ScratchFolder, GoesWithEverythingInItWhateverRightsWereTakenAway) {
  fs::path path;
  {
    ScratchFolder folder;
    path = folder.path();
    folder.write("closed/file", "bytes");
    // Both levels matter: removing the file needs the write right on "closed", and removing
    // "closed" needs it on the scratch folder. The destructor has to restore both.
    for (const fs::path& closed : {path / "closed", path}) {
      fs::permissions(closed, fs::perms::owner_read | fs::perms::owner_exec);
    }
  }
  EXPECT_FALSE(fs::exists(path));
}

TEST(FirstFolderClosedToOthers, IsTheNearestFolderOthersMayNotEnter) {
  ScratchFolder folder;
  const fs::path closed = folder.path() / "closed";
  fs::create_directories(closed / "open");
  fs::permissions(closed, fs::perms::others_exec, fs::perm_options::remove);
  // Skips where the removed right is still reported, since no folder could then count as closed.
  if ((fs::status(closed).permissions() & fs::perms::others_exec) != fs::perms::none) {
    GTEST_SKIP() << "folders here have no search permission of their own for other users";
  }
  // One farther up is closed too: the nearest is named.
  fs::permissions(folder.path(), fs::perms::others_exec, fs::perm_options::remove);
  // Started from inside, the climb passes "open" and stops at its parent; the next line shows that
  // the starting folder is checked too.
  EXPECT_EQ(firstFolderClosedToOthers(closed / "open"), closed.lexically_normal());
  EXPECT_EQ(firstFolderClosedToOthers(closed), closed.lexically_normal());
  // With both rights back, the climb leaves the scratch folder, so the last two calls have to
  // agree whatever the host's folders above allow.
  fs::permissions(folder.path(), fs::perms::others_exec, fs::perm_options::add);
  fs::permissions(closed, fs::perms::others_exec, fs::perm_options::add);
  // Open all the way down: what is closed above the scratch folder, if anything.
  EXPECT_EQ(firstFolderClosedToOthers(closed / "open"), firstFolderClosedToOthers(folder.path().parent_path()));
}

TEST(SharedProgram, IsACopyAnyUserMayStartThatGoesAtTheEndOfItsScope) {
  ScratchFolder folder;
  fs::path copy;
  {
    SharedProgram probe(PROBE_PROGRAM);
    copy = probe.path();
    EXPECT_EQ(copy.filename(), fs::path(PROBE_PROGRAM).filename());
    // Same file name, but a different file: equivalent() would also see through a link to the
    // original.
    EXPECT_FALSE(fs::equivalent(copy, PROBE_PROGRAM));
    // Status 7 can come only from the probe having run, as a failed start gives -1.
    EXPECT_EQ(runTool(copy.string(), {"7", "PROBE"}, folder.path()).status, 7);
    for (const fs::path& path : {copy, copy.parent_path()}) {
      EXPECT_NE(fs::status(path).permissions() & fs::perms::others_exec, fs::perms::none) << path;
    }
    // Does not demand an empty obstacle, since the host's temporary folder may itself be closed to
    // others; the two answers just have to match.
    EXPECT_EQ(probe.obstacle().empty(), firstFolderClosedToOthers(copy.parent_path()).empty()) << probe.obstacle();
  }
  // The copy's scope has ended, and its scratch folder must have gone with it.
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_FALSE(fs::exists(copy.parent_path()));
}

TEST(SharedProgram, ACopyThatFailsIsTheObstacle) {
  ScratchFolder folder;
  SharedProgram missing(folder.file("missing-program"));
  // rfind with position 0 looks only at the start of the text, so 0 means "begins with". The rest
  // holds a random folder name and the system's own wording.
  EXPECT_EQ(missing.obstacle().rfind("cannot copy " + folder.file("missing-program") + " to ", 0), 0u)
      << missing.obstacle();
}

// The probe stands in for the fault runner: it ends with the status it is given.
TEST(RunUnderFault, AFaultNotSetUpFailsTheTestAndSaysSo) {
  ScratchFolder folder;
  for (int status : {0, 1, test_support::kFaultNotSetUp}) {
    // Collects the failure that runUnderFault reports, which would otherwise fail this very test.
    testing::TestPartResultArray failures;
    // Declared outside the inner scope, so that the checks below run after the reporter is gone
    // and their own failures count.
    RunResult run{};
    {
      testing::ScopedFakeTestPartResultReporter reporter(
          testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      // The probe gets its status, "PROBE", "--" and "kvat", and merely echoes the last two; kvat
      // is never started. It writes nothing to standard error, hence "it said nothing" in the
      // expected message.
      run = test_support::runUnderFault(PROBE_PROGRAM, folder, {std::to_string(status), "PROBE"}, "kvat", {});
    }
    EXPECT_EQ(run.status, status);
    // Statuses 0 and 1 pass through without a failure; only 125 may report one.
    if (status != test_support::kFaultNotSetUp) {
      EXPECT_EQ(failures.size(), 0) << status;
      continue;
    }
    ASSERT_EQ(failures.size(), 1);
    // The failure must not be fatal, as runUnderFault still returns the run to its caller.
    EXPECT_TRUE(failures.GetTestPartResult(0).nonfatally_failed());
    std::string message = failures.GetTestPartResult(0).message();
    // Only the end is compared, because gtest puts text of its own in front of the message.
    EXPECT_TRUE(std::string_view(message).ends_with(
        "\nthe fault runner could not set up the run of kvat (status 125): it said nothing"))
        << message;
  }
}

}  // namespace
