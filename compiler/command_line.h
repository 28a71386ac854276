// The command lines of the tools: options as --name, --name VALUE or
// --name=VALUE, "--" before the operands, and the answers to --help and
// --version that every program gives.
#pragma once

#include <span>

// What --help and --version tell of a program.
struct ProgramAbout {
  const char* name;   // the program's name, as --version shows it
  const char* usage;  // console text, each line led by "\n", no line end at the end
};

// One option a tool takes. The parser fills in `given` and `value`.
struct ToolOption {
  const char* name;  // with its dashes: "--first"
  bool takesValue;
  bool given = false;
  const char* value = nullptr;  // the value given last, for an option that takes one
};

enum class CommandLineOutcome {
  run,       // the options are set and the operands gathered: go on
  answered,  // --help or --version was answered: end with status 0
  refused,   // a wrong option was told, with the usage: end with status 1
};

struct ParsedCommandLine {
  CommandLineOutcome outcome;
  char** operands;  // in the order given, in argv itself
  int operandCount;
};

// Prints the usage, then a line feed, as console text on the standard output.
void printHelp(const ProgramAbout& program);

// Prints the program's name and release on a line of their own, as console
// text on the standard output.
void printVersion(const ProgramAbout& program);

// True when `argument` is "--help" or "--version"; then the answer has been
// printed.
bool answerRequest(const char* argument, const ProgramAbout& program);

// Reads argv[1] to argv[argc - 1]. An argument that begins with '-' (but is
// not "-" alone) is an option, up to a lone "--": one of `options`, "--help"
// or "--version", which is answered at once. Every other argument is an
// operand; the operands are moved, in order, to the front of argv + 1. An
// unknown option, an option without its value, or a value given to an option
// that takes none is told on the console with the usage. Options given more
// than once keep their last value.
ParsedCommandLine parseToolCommandLine(int argc, char** argv, const ProgramAbout& program,
                                       std::span<ToolOption> options);
