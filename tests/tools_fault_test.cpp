// kvatref and unkvat under faults of the machine (POSIX hosts): a standard
// output that takes nothing fails the run, and a reference file that cannot
// be written whole leaves the old one as it was. The faults are set up by
// fault_runner in the program's own process.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using test_support::toolLines;
using test_support::kExampleCompiled;
using test_support::kExampleReference;
using test_support::kExampleSource;
using test_support::RunResult;
using test_support::runTool;
using test_support::ScratchFolder;
using test_support::SharedProgram;

RunResult underFault(const ScratchFolder& folder, const std::vector<std::string>& fault, const std::string& program,
                     const std::vector<std::string>& arguments) {
  return test_support::runUnderFault(FAULT_RUNNER, folder, fault, program, arguments);
}

TEST(ToolsWithoutOutput, APrintedSourceSkeletonOrVersionThatCannotBeWrittenFailsTheRunAndIsTold) {
  struct Case {
    const char* what;
    std::string program;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"unkvat", UNKVAT_PROGRAM, {"game.cxt"}},
      {"kvatref --list", KVATREF_PROGRAM, {"--list", "game.ref"}},
      {"unkvat --version", UNKVAT_PROGRAM, {"--version"}},
  };
  for (const Case& c : cases) {
    // A pipe no one reads any more fails the write as any other output does,
    // instead of ending the program by SIGPIPE.
    for (const std::vector<std::string>& fault :
         {std::vector<std::string>{"--stdout", "/dev/full"}, std::vector<std::string>{"--close-stdout"},
          std::vector<std::string>{"--broken-pipe"}}) {
      ScratchFolder folder;
      folder.write("game.cxt", kExampleCompiled);
      folder.write("game.ref", kExampleReference);
      EXPECT_EQ(underFault(folder, {}, c.program, c.arguments).status, 0) << c.what;
      RunResult run = underFault(folder, fault, c.program, c.arguments);
      EXPECT_EQ(run.status, 1) << c.what << " " << fault[0];
      // Told, so that a user never takes a cut product for a whole one.
      EXPECT_EQ(run.errors, toolLines("\n FATAL Error: can't write to the standard output")) << c.what << " " << fault[0];
    }
  }
}

// The tools' messages go to the standard error: one that cannot be written
// there fails the run, as kvat's console does, while a run with nothing to
// say needs no standard error. The product is made all the same.
TEST(ToolsWithoutMessages, AMessageThatCannotBeWrittenFailsTheRun) {
  struct Case {
    const char* what;
    std::string program;
    std::vector<std::string> arguments;
    int status;
  };
  const Case cases[] = {
      {"kvatref's report of the file it wrote", KVATREF_PROGRAM, {"other.txt"}, 1},
      {"unkvat's message of a missing file", UNKVAT_PROGRAM, {"missing.cxt"}, 1},
      {"unkvat printing a source, with nothing to say", UNKVAT_PROGRAM, {"game.cxt"}, 0},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    folder.write("game.cxt", kExampleCompiled);
    folder.write("game.ref", kExampleReference);
    folder.write("other.txt", kExampleSource);
    RunResult run = underFault(folder, {"--stderr", "/dev/full"}, c.program, c.arguments);
    EXPECT_EQ(run.status, c.status) << c.what;
    if (c.program == KVATREF_PROGRAM) {
      EXPECT_EQ(folder.read("OTHER.REF"), kExampleReference) << c.what;
    } else if (c.status == 0) {
      EXPECT_EQ(run.output.rfind("Source of GAME.CXT", 0), 0u) << c.what;
    }
  }
}

// A write beyond the file size limit fails, whether the limit would end the
// program (SIGXFSZ) or not: the old file stays and no temporary file is left.
TEST(KvatrefOnAFullDisk, KeepsTheOldReferenceFile) {
  for (const char* limit : {"--fsize", "--fsize-kills"}) {
    ScratchFolder folder;
    folder.write("game.txt", kExampleSource);
    folder.write("game.ref", "the old contract");
    std::set<std::string> before = folder.entries();
    RunResult run = underFault(folder, {limit, "10"}, KVATREF_PROGRAM, {"--force", "game.txt"});
    EXPECT_EQ(run.status, 1) << limit;
    EXPECT_EQ(run.errors, toolLines("\n FATAL Error: can't write file GAME.REF")) << limit;
    EXPECT_EQ(folder.read("game.ref"), "the old contract") << limit;
    EXPECT_EQ(folder.entries(), before) << limit;
  }
}

// In a folder that takes no new file the reference file could only be
// written in place, where a write that fails would leave it short: it is
// refused under its own name instead, and stays whole.
TEST(KvatrefInAFolderThatTakesNoNewFile, LeavesTheOldReferenceFileAsItWas) {
  namespace fs = std::filesystem;
  // The superuser may write anywhere; the run is another user's then, who
  // starts a copy of kvatref (the build may lie in a folder closed to others).
  SharedProgram kvatref(KVATREF_PROGRAM);
  if (::geteuid() == 0 && !kvatref.obstacle().empty()) GTEST_SKIP() << kvatref.obstacle();
  ScratchFolder folder;
  folder.write("game.txt", kExampleSource);
  folder.write("game.ref", "the old contract");
  fs::permissions(folder.path() / "game.ref", fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec &
                                                   ~fs::perms::others_exec);
  std::set<std::string> before = folder.entries();
  fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  RunResult run = underFault(folder, {"--unprivileged"}, kvatref.path(), {"--force", "game.txt"});
  fs::permissions(folder.path(), fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, toolLines("\n FATAL Error: unable to open file GAME.REF"));
  EXPECT_EQ(folder.read("game.ref"), "the old contract");
  EXPECT_EQ(folder.entries(), before);
}

}  // namespace
