// kvat2po and po2kvat under faults of the machine (POSIX hosts): a standard
// output that takes nothing fails the run, and an output file that cannot be
// written whole leaves the old one as it was.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/support/test_support.h"

namespace {

using test_support::toolLines;
using test_support::kExampleReference;
using test_support::kExampleSource;
using test_support::RunResult;
using test_support::runTool;
using test_support::ScratchFolder;

RunResult underFault(const ScratchFolder& folder, const std::vector<std::string>& fault, const std::string& program,
                     const std::vector<std::string>& arguments) {
  return test_support::runUnderFault(FAULT_RUNNER, folder, fault, program, arguments);
}

// The example, its template and a translation of text 1.
void writeFixture(const ScratchFolder& folder) {
  folder.write("game.txt", kExampleSource);
  folder.write("game.ref", kExampleReference);
  folder.write("de.po", "msgctxt \"0001\"\nmsgid \"Hello\\nWorld\"\nmsgstr \"Hallo\\nWelt\"\n");
}

TEST(PoToolsWithoutOutput, AProductThatCannotBeWrittenFailsTheRun) {
  struct Case {
    const char* what;
    std::string program;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"kvat2po", KVAT2PO_PROGRAM, {"game.txt"}},
      {"po2kvat", PO2KVAT_PROGRAM, {"--template", "game.txt", "de.po"}},
  };
  for (const Case& c : cases) {
    for (const std::vector<std::string>& fault :
         {std::vector<std::string>{"--stdout", "/dev/full"}, std::vector<std::string>{"--close-stdout"}}) {
      ScratchFolder folder;
      writeFixture(folder);
      EXPECT_EQ(underFault(folder, {}, c.program, c.arguments).status, 0) << c.what;
      EXPECT_EQ(underFault(folder, fault, c.program, c.arguments).status, 1) << c.what << " " << fault[0];
    }
  }
}

// The messages go to the standard error: one that cannot be written there
// fails the run (po2kvat's statistics among them), while a run with nothing
// to say needs none. The product is written all the same.
TEST(PoToolsWithoutMessages, AMessageThatCannotBeWrittenFailsTheRun) {
  struct Case {
    std::string program;
    std::vector<std::string> arguments;
    int status;
  };
  const Case cases[] = {
      {KVAT2PO_PROGRAM, {"-o", "out.txt", "game.txt"}, 0},
      {PO2KVAT_PROGRAM, {"--template", "game.txt", "-o", "out.txt", "de.po"}, 1},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    writeFixture(folder);
    RunResult run = underFault(folder, {"--stderr", "/dev/full"}, c.program, c.arguments);
    EXPECT_EQ(run.status, c.status) << c.program;
    EXPECT_NE(folder.read("out.txt"), "") << c.program;
  }
}

// A write beyond the file size limit fails, whether the limit would end the
// program or not: the old file stays and no temporary file is left.
TEST(PoToolsOnAFullDisk, KeepTheOldOutputFile) {
  struct Case {
    std::string program;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {KVAT2PO_PROGRAM, {"-o", "out.txt", "game.txt"}},
      {PO2KVAT_PROGRAM, {"--template", "game.txt", "-o", "out.txt", "de.po"}},
  };
  for (const Case& c : cases) {
    for (const char* limit : {"--fsize", "--fsize-kills"}) {
      ScratchFolder folder;
      writeFixture(folder);
      folder.write("out.txt", "the old file");
      std::set<std::string> before = folder.entries();
      RunResult run = underFault(folder, {limit, "10"}, c.program, c.arguments);
      EXPECT_EQ(run.status, 1) << c.program << limit;
      EXPECT_NE(run.errors.find("FATAL Error: "), std::string::npos) << c.program << limit << run.errors;
      EXPECT_EQ(folder.read("out.txt"), "the old file") << c.program << limit;
      EXPECT_EQ(folder.entries(), before) << c.program << limit;
    }
  }
  ScratchFolder folder;
  writeFixture(folder);
  folder.write("out.txt", "the old file");
  RunResult run = underFault(folder, {"--fsize", "10"}, PO2KVAT_PROGRAM,
                             {"--template", "game.txt", "-o", "out.txt", "de.po"});
  EXPECT_EQ(run.errors, toolLines("\n FATAL Error: can't write file out.txt"));
}

// In a folder that takes no new file an output file could only be written
// in place, where a write that fails would leave it short: it is refused
// under its own name instead, and stays whole.
TEST(PoToolsInAFolderThatTakesNoNewFile, LeaveTheOldOutputFileAsItWas) {
  namespace fs = std::filesystem;
  const std::vector<std::string> runs[] = {
      {KVAT2PO_PROGRAM, "-o", "out.txt", "game.txt"},
      {PO2KVAT_PROGRAM, "--template", "game.txt", "-o", "out.txt", "de.po"},
  };
  for (const std::vector<std::string>& arguments : runs) {
    ScratchFolder folder;
    writeFixture(folder);
    folder.write("out.txt", "the old file");
    fs::permissions(folder.path() / "out.txt", fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec &
                                                   ~fs::perms::others_exec);
    std::set<std::string> before = folder.entries();
    fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    RunResult run = underFault(folder, {"--unprivileged"}, arguments[0],
                               std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    fs::permissions(folder.path(), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(run.status, 1) << arguments[0];
    EXPECT_EQ(run.errors, toolLines("\n FATAL Error: unable to open file out.txt")) << arguments[0];
    EXPECT_EQ(folder.read("out.txt"), "the old file") << arguments[0];
    EXPECT_EQ(folder.entries(), before) << arguments[0];
  }
}

// A signal that ends the process while the PO file stands written in the
// private folder (the build of kvat2po that raises it then): the process
// ends by that signal, the folder and the file are gone, and the old output
// file stays as it was.
TEST(Kvat2poSignalled, LeavesNoPrivateFolderBehind) {
  for (int signalNumber : {SIGTERM, SIGUSR1, SIGALRM, SIGRTMAX}) {
    ScratchFolder folder;
    writeFixture(folder);
    folder.write("out.pot", "the old file");
    ScratchFolder temporary;
    std::vector<std::string> environment = {"TMPDIR=" + temporary.path().string(),
                                            "KVAT_SIGNAL_WHILE_WRITTEN=" + std::to_string(signalNumber)};
    for (char** entry = environ; *entry != nullptr; ++entry) {
      if (std::string(*entry).rfind("TMPDIR=", 0) != 0) environment.push_back(*entry);
    }
    std::set<std::string> before = folder.entries();
    RunResult run = runTool(FAULT_RUNNER, {"--", KVAT2PO_SIGNALLED_PROGRAM, "-o", "out.pot", "game.txt"},
                            folder.path(), environment);
    EXPECT_EQ(run.status, 128 + signalNumber) << signalNumber << run.errors;
    EXPECT_EQ(temporary.entries(), std::set<std::string>{}) << signalNumber;
    EXPECT_EQ(folder.entries(), before) << signalNumber;
    EXPECT_EQ(folder.read("out.pot"), "the old file") << signalNumber;
  }
}

}  // namespace
