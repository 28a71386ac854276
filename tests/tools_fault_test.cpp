// kvatref and unkvat under faults of the machine (POSIX hosts): a standard
// error that takes nothing. The faults are set up by fault_runner in the
// program's own process; those every program that writes meets alike are in
// write_faults_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using test_support::kExampleCompiled;
using test_support::kExampleReference;
using test_support::kExampleSource;
using test_support::RunResult;
using test_support::ScratchFolder;

RunResult underFault(const ScratchFolder& folder, const std::vector<std::string>& fault, const std::string& program,
                     const std::vector<std::string>& arguments) {
  return test_support::runUnderFault(FAULT_RUNNER, folder, fault, program, arguments);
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

}  // namespace
