/*
 * Runs the tool command-line parser on lists of arguments and compares the outcome, operands and
 * option values with a table. A helper builds a real argv for each case and copies the results
 * out, because the parser moves operands within argv and returns pointers into it.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const ProgramAbout kTool = {"tool", "\nusage: tool [--flag] [--value V] NAME"};

struct Parsed {
  CommandLineOutcome outcome;
  std::vector<std::string> operands;
  bool flag;
  std::string value;  // "(none)" when not given
};

Parsed parse(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "tool");
  std::vector<char*> argv;
  // These pointers lead into the strings of `arguments`, so the program name is inserted
  // beforehand and the vector must not change afterwards.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  ToolOption options[] = {{"--flag", false}, {"--value", true}};
  // The count leaves out the closing null pointer, as main's argc does.
  ParsedCommandLine line = parseToolCommandLine(static_cast<int>(arguments.size()), argv.data(), kTool, options);
  Parsed parsed{line.outcome, {}, options[0].given, options[1].given ? options[1].value : "(none)"};
  for (int i = 0; i < line.operandCount; ++i) parsed.operands.push_back(line.operands[i]);
  return parsed;
}

TEST(CommandLine, OptionsTheirValuesAndTheOperands) {
  using enum CommandLineOutcome;
  struct Case {
    std::vector<std::string> arguments;
    Parsed expected;
  };
  // A value is split off at the first '=', so "a=b" stays whole. An option without '=' takes the
  // next argument even if that looks like an option, and a repeated option keeps its last value. A
  // lone "-" is an operand, as is everything after the first "--".
  const Case cases[] = {
      {{"a.txt"}, {run, {"a.txt"}, false, "(none)"}},
      {{"--value", "3", "a.txt"}, {run, {"a.txt"}, false, "3"}},
      {{"a.txt", "--value=3", "--flag"}, {run, {"a.txt"}, true, "3"}},
      {{"--value=", "a.txt"}, {run, {"a.txt"}, false, ""}},
      {{"--value=a=b"}, {run, {}, false, "a=b"}},
      {{"--value", "--flag"}, {run, {}, false, "--flag"}},
      {{"--value=1", "--value", "2"}, {run, {}, false, "2"}},
      {{"a", "-", "b"}, {run, {"a", "-", "b"}, false, "(none)"}},
      {{"--flag", "--", "--value", "-x", "--"}, {run, {"--value", "-x", "--"}, true, "(none)"}},
      {{"--flg", "a.txt"}, {refused, {}, false, "(none)"}},
      {{"-f"}, {refused, {}, false, "(none)"}},
      {{"a.txt", "--value"}, {refused, {}, false, "(none)"}},
      {{"--flag=yes"}, {refused, {}, false, "(none)"}},
  };
  for (const Case& c : cases) {
    Parsed parsed = parse(c.arguments);
    std::string what = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(parsed.outcome, c.expected.outcome) << what;
    // A refusal reports no operands but may leave earlier options filled in, so only its outcome
    // is compared.
    if (parsed.outcome != run) continue;
    EXPECT_EQ(parsed.operands, c.expected.operands) << what;
    EXPECT_EQ(parsed.flag, c.expected.flag) << what;
    EXPECT_EQ(parsed.value, c.expected.value) << what;
  }
}

}  // namespace
