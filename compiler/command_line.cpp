/*
 * Reads a tool's arguments in one pass from left to right, packing operands at the front of argv
 * and recording options in the caller's own table. A request for help or version, or the first
 * wrong option, ends the pass at once with an operand count of 0. Options read before that stay
 * marked, so the outcome has to be checked before the table is used.
 */
#include "compiler/command_line.h"

#include <cstring>

#include "compiler/message.h"
#include "platform/console.h"

namespace {

// The option `argument` names, or nullptr; `value` is what follows an '='.
ToolOption* findOption(const char* argument, std::span<ToolOption> options, const char*& value) {
  // "--first=3" gives a name length of 7 and the value "3"; "--first=" gives an empty value, which
  // still counts as one.
  const char* equals = std::strchr(argument, '=');
  std::size_t nameLength = equals != nullptr ? static_cast<std::size_t>(equals - argument) : std::strlen(argument);
  value = equals != nullptr ? equals + 1 : nullptr;
  for (ToolOption& option : options) {
    // Comparing lengths first demands the full name: "--fir" does not match "--first".
    if (std::strlen(option.name) == nameLength && std::memcmp(option.name, argument, nameLength) == 0) {
      return &option;
    }
  }
  return nullptr;
}

ParsedCommandLine refuse(const char* format, const char* argument, const ProgramAbout& program, char** argv) {
  printMessage(format, {argument});
  // Passed as an argument, not as the format, so a percent sign in the usage prints as it is.
  printMessage("%s", {program.usage});
  return {CommandLineOutcome::refused, argv + 1, 0};
}

}  // namespace

void printHelp(const ProgramAbout& program) {
  // Asked for, the usage is the program's product: it goes where products go.
  consoleUseStream(ConsoleStream::standardOutput);
  printMessage("%s", {program.usage});
  printMessage("\n", {});
}

void printVersion(const ProgramAbout& program) {
  consoleUseStream(ConsoleStream::standardOutput);
  printMessage("\n%s %s", {program.name, KVAT_VERSION});
  printMessage("\n", {});
}

bool answerRequest(const char* argument, const ProgramAbout& program) {
  if (std::strcmp(argument, "--help") == 0) {
    printHelp(program);
    return true;
  }
  if (std::strcmp(argument, "--version") == 0) {
    printVersion(program);
    return true;
  }
  return false;
}

ParsedCommandLine parseToolCommandLine(int argc, char** argv, const ProgramAbout& program,
                                       std::span<ToolOption> options) {
  int operandCount = 0;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    char* argument = argv[i];
    // A lone "-" is an operand, and so is everything after "--", even "--help".
    if (optionsEnded || argument[0] != '-' || argument[1] == '\0') {
      // Never ahead of the argument being read, so nothing unread is lost.
      argv[1 + operandCount++] = argument;
      continue;
    }
    if (std::strcmp(argument, "--") == 0) {
      optionsEnded = true;
      continue;
    }
    if (answerRequest(argument, program)) return {CommandLineOutcome::answered, argv + 1, 0};
    const char* value = nullptr;
    ToolOption* option = findOption(argument, options, value);
    if (option == nullptr) return refuse("\n FATAL Error: unknown option %s", argument, program, argv);
    if (!option->takesValue && value != nullptr) {
      return refuse("\n FATAL Error: option %s takes no value", option->name, program, argv);
    }
    if (option->takesValue && value == nullptr) {
      if (i + 1 >= argc) return refuse("\n FATAL Error: option %s needs a value", option->name, program, argv);
      // The next argument is taken whatever it looks like: "--first --help" makes "--help" the
      // value and prints no help.
      value = argv[++i];
    }
    option->given = true;
    option->value = value;
  }
  return {CommandLineOutcome::run, argv + 1, operandCount};
}
