#include "cli/command_line.h"

#include <cstring>
#include <string>
#include <string_view>

#include "cli/message.h"
#include "platform/binary_output.h"
#include "platform/console.h"

namespace {

// The option `argument` names, or nullptr; `value` is what follows an '='.
ToolOption* findOption(const char* argument, std::span<ToolOption> options, const char*& value) {
  const char* equals = std::strchr(argument, '=');
  std::size_t nameLength = equals != nullptr ? static_cast<std::size_t>(equals - argument) : std::strlen(argument);
  value = equals != nullptr ? equals + 1 : nullptr;
  for (ToolOption& option : options) {
    if (std::strlen(option.name) == nameLength && std::memcmp(option.name, argument, nameLength) == 0) {
      return &option;
    }
  }
  return nullptr;
}

ParsedCommandLine refuse(const char* format, const char* argument, const ProgramAbout& program, char** argv) {
  printMessage(format, {argument});
  printMessage("%s", {program.usage});
  return {CommandLineOutcome::refused, argv + 1, 0};
}

// What --version says after the program's name and release.
constexpr char kVersionNotice[] =
    "Copyright (C) " KVAT_COPYRIGHT "\n"
    "License: " KVAT_LICENCE " <https://opensource.org/licenses/" KVAT_LICENCE ">\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// Console text as plain lines: the "\n" that leads each line ends the line
// before it instead.
void appendLines(std::string& answer, std::string_view consoleText) {
  if (consoleText.starts_with('\n')) consoleText.remove_prefix(1);
  answer.append(consoleText);
  answer.push_back('\n');
}

// Writes `answer` to the standard output after the console text queued
// before; an answer it does not take whole is told on the standard error.
RequestOutcome writeAnswer(const std::string& answer) {
  consoleFlush();
  // Untranslated, so that each line ends in LF alone on every host.
  if (writeBinaryOutput(answer.data(), answer.size())) return RequestOutcome::answered;
  // kvat's console is the standard output that just failed.
  consoleUseStream(ConsoleStream::standardError);
  printMessage(kCantWriteStandardOutput, {});
  return RequestOutcome::unanswered;
}

}  // namespace

RequestOutcome answerRequest(const char* argument, const ProgramAbout& program) {
  std::string answer;
  if (std::strcmp(argument, "--help") == 0) {
    appendLines(answer, program.usage);
    if (*program.details != '\0') appendLines(answer, program.details);
  } else if (std::strcmp(argument, "--version") == 0) {
    answer.append(program.name).append(" " KVAT_VERSION "\n").append(kVersionNotice);
  } else {
    return RequestOutcome::notAsked;
  }
  return writeAnswer(answer);
}

ParsedCommandLine parseToolCommandLine(int argc, char** argv, const ProgramAbout& program,
                                       std::span<ToolOption> options) {
  int operandCount = 0;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    char* argument = argv[i];
    if (optionsEnded || argument[0] != '-' || argument[1] == '\0') {
      // Never ahead of the argument being read, so nothing unread is lost.
      argv[1 + operandCount++] = argument;
      continue;
    }
    if (std::strcmp(argument, "--") == 0) {
      optionsEnded = true;
      continue;
    }
    RequestOutcome request = answerRequest(argument, program);
    if (request == RequestOutcome::answered) return {CommandLineOutcome::answered, argv + 1, 0};
    if (request == RequestOutcome::unanswered) return {CommandLineOutcome::unanswered, argv + 1, 0};
    const char* value = nullptr;
    ToolOption* option = findOption(argument, options, value);
    if (option == nullptr) return refuse("\n FATAL Error: unknown option %s", argument, program, argv);
    if (!option->takesValue && value != nullptr) {
      return refuse("\n FATAL Error: option %s takes no value", option->name, program, argv);
    }
    if (option->takesValue && value == nullptr) {
      if (i + 1 >= argc) return refuse("\n FATAL Error: option %s needs a value", option->name, program, argv);
      value = argv[++i];
    }
    option->given = true;
    option->value = value;
  }
  return {CommandLineOutcome::run, argv + 1, operandCount};
}
