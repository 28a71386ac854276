#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using test_support::RunResult;
using test_support::runTool;
using test_support::ScratchFolder;

// The NUL-ended fields of a probe's output.
std::vector<std::string> fieldsOf(const std::string& output) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t end; (end = output.find('\0', start)) != std::string::npos; start = end + 1) {
    fields.push_back(output.substr(start, end - start));
  }
  EXPECT_EQ(start, output.size()) << "output ends inside a field";
  return fields;
}

RunResult probe(const std::string& status, const std::string& variable, const std::vector<std::string>& arguments,
                const fs::path& folder, const std::vector<std::string>& environment = {}) {
  std::vector<std::string> all{status, variable};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return runTool(PROBE_PROGRAM, all, folder, environment);
}

TEST(RunTool, ArgumentsArriveUnchanged) {
  ScratchFolder folder;
  const std::vector<std::string> arguments{"plain", "", "two words", "tab\there", "quote\"inside", "\"", "trailing\\",
                                           "back\\slash", "two\\\\\"quote", "ends in \\\\", "game.txt", "\xE4\\x"};
  RunResult run = probe("0", "PROBE", arguments, folder.path());
  ASSERT_EQ(run.status, 0);
  std::vector<std::string> fields = fieldsOf(run.output);
  ASSERT_EQ(fields.size(), arguments.size() + 3);
  for (std::size_t i = 0; i < arguments.size(); ++i) EXPECT_EQ(fields[i], arguments[i]) << "argument " << i;
}

TEST(RunTool, RunsInTheFolderWithStandardInputAtItsEnd) {
  ScratchFolder folder;
  RunResult run = probe("0", "PROBE", {}, folder.path());
  std::vector<std::string> fields = fieldsOf(run.output);
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_TRUE(fs::equivalent(fields[0], folder.path())) << fields[0];
  EXPECT_EQ(fields[2], "eof");
}

TEST(RunTool, PassesTheExitStatusOn) {
  ScratchFolder folder;
  for (int status : {0, 1, 7, 255}) {
    EXPECT_EQ(probe(std::to_string(status), "PROBE", {}, folder.path()).status, status);
  }
}

TEST(RunTool, AGivenEnvironmentIsAllTheProgramGets) {
  ScratchFolder folder;
  std::vector<std::string> fields = fieldsOf(probe("0", "PROBE", {}, folder.path(), {"PROBE=given value"}).output);
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[1], "given value");
  fields = fieldsOf(probe("0", "PATH", {}, folder.path(), {"PROBE=given value"}).output);
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[1], "(unset)");
}

TEST(RunTool, WithoutAGivenEnvironmentTheProgramGetsThisProcesssOwn) {
  ScratchFolder folder;
  const char* path = std::getenv("PATH");
  ASSERT_NE(path, nullptr);
  std::vector<std::string> fields = fieldsOf(probe("0", "PATH", {}, folder.path()).output);
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[1], path);
}

TEST(RunTool, AProgramThatCannotBeStartedGivesMinusOne) {
  ScratchFolder folder;
  EXPECT_EQ(runTool(folder.file("missing-program"), {}, folder.path()).status, -1);
}

}  // namespace
