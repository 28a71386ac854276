// --help and --version on every program: plain lines ending in LF on the
// standard output, nothing on the standard error, status 0; --version names
// the program and its release on its first line, then the copyright and the
// licence.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "tests/support/test_support.h"

namespace {

using test_support::RunResult;
using test_support::runTool;
using test_support::ScratchFolder;

struct Program {
  const char* name;
  const char* path;  // empty where the program is not built
};

const Program kPrograms[] = {
    {"kvat", KVAT_PROGRAM},       {"kvatref", KVATREF_PROGRAM},   {"unkvat", UNKVAT_PROGRAM},
    {"kvat2po", KVAT2PO_PROGRAM}, {"po2kvat", PO2KVAT_PROGRAM},   {"kvatview", KVATVIEW_PROGRAM},
    {"parclear", PARCLEAR_PROGRAM}, {"scrclear", SCRCLEAR_PROGRAM},
};

// The program by its name in the test's description.
void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

class HelpAndVersion : public ::testing::TestWithParam<Program> {
 protected:
  RunResult answer(const char* option) {
    RunResult run = runTool(GetParam().path, {option}, folder_.path());
    EXPECT_EQ(run.status, 0) << option;
    EXPECT_EQ(run.errors, "") << option;
    EXPECT_EQ(run.output.find('\r'), std::string::npos) << option << ": " << run.output;
    EXPECT_TRUE(run.output.ends_with('\n')) << option << ": " << run.output;
    return run;
  }

  ScratchFolder folder_;
};

TEST_P(HelpAndVersion, VersionNamesTheReleaseThenTheCopyrightAndTheLicence) {
  if (*GetParam().path == '\0') GTEST_SKIP() << GetParam().name << " is not built here (no libgettextpo or iconv)";
  const std::string name = GetParam().name;
  RunResult run = answer("--version");
  EXPECT_EQ(firstLine(run.output), name + " " KVAT_RELEASE);
  EXPECT_EQ(run.output, test_support::lines({name + " " KVAT_RELEASE, "Copyright (C) " KVAT_COPYRIGHT,
                                             "License: MIT <https://opensource.org/licenses/MIT>",
                                             "This is free software: you are free to change and redistribute it.",
                                             "There is NO WARRANTY, to the extent permitted by law."}));
  // Nothing else is done: the folder stays empty.
  EXPECT_TRUE(std::filesystem::is_empty(folder_.path()));
}

TEST_P(HelpAndVersion, HelpStartsWithTheUsageOnItsFirstLine) {
  if (*GetParam().path == '\0') GTEST_SKIP() << GetParam().name << " is not built here (no libgettextpo or iconv)";
  RunResult run = answer("--help");
  EXPECT_EQ(firstLine(run.output).rfind(std::string("usage: ") + GetParam().name, 0), 0u) << run.output;
  EXPECT_TRUE(std::filesystem::is_empty(folder_.path()));
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, HelpAndVersion, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& param) { return std::string(param.param.name); });

}  // namespace
