// kvatref and unkvat under faults of the machine (POSIX hosts): a standard
// output that takes nothing fails the run, and a reference file that cannot
// be written whole leaves the old one as it was. The faults are set up by
// fault_runner in the program's own process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using test_support::console;
using test_support::kExampleCompiled;
using test_support::kExampleReference;
using test_support::kExampleSource;
using test_support::RunResult;
using test_support::runTool;
using test_support::ScratchFolder;

RunResult underFault(const ScratchFolder& folder, const std::vector<std::string>& fault, const std::string& program,
                     const std::vector<std::string>& arguments) {
  std::vector<std::string> all = fault;
  all.push_back("--");
  all.push_back(program);
  all.insert(all.end(), arguments.begin(), arguments.end());
  return runTool(FAULT_RUNNER, all, folder.path());
}

TEST(ToolsWithoutOutput, APrintedSourceOrSkeletonThatCannotBeWrittenFailsTheRun) {
  struct Case {
    const char* what;
    std::string program;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"unkvat", UNKVAT_PROGRAM, {"game.cxt"}},
      {"kvatref --list", KVATREF_PROGRAM, {"--list", "game.ref"}},
  };
  for (const Case& c : cases) {
    for (const std::vector<std::string>& fault :
         {std::vector<std::string>{"--stdout", "/dev/full"}, std::vector<std::string>{"--close-stdout"}}) {
      ScratchFolder folder;
      folder.write("game.cxt", kExampleCompiled);
      folder.write("game.ref", kExampleReference);
      EXPECT_EQ(underFault(folder, {}, c.program, c.arguments).status, 0) << c.what;
      EXPECT_EQ(underFault(folder, fault, c.program, c.arguments).status, 1) << c.what << " " << fault[0];
    }
  }
}

TEST(KvatrefOnAFullDisk, KeepsTheOldReferenceFile) {
  ScratchFolder folder;
  folder.write("game.txt", kExampleSource);
  folder.write("game.ref", "the old contract");
  RunResult run = underFault(folder, {"--fsize", "10"}, KVATREF_PROGRAM, {"--force", "game.txt"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, console("\n FATAL Error: can't write file GAME.REF"));
  EXPECT_EQ(folder.read("game.ref"), "the old contract");
}

}  // namespace
