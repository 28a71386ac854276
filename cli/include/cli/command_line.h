// The command lines of the tools: options as --name, --name VALUE or
// --name=VALUE, "--" before the operands, and the answers to --help and
// --version that every program gives.
#pragma once

#include <span>

// What --help and --version tell of a program.
struct ProgramAbout {
  const char* name;   // the program's name, as --version shows it
  const char* usage;  // console text, each line led by "\n", no line end at the end
  // What --help says after the usage, each line led by "\n"; a wrong command
  // line gets the usage alone.
  const char* details = "";
};

// One option a tool takes. The parser fills in `given` and `value`.
struct ToolOption {
  const char* name;  // with its dashes: "--first"
  bool takesValue;
  bool given = false;
  const char* value = nullptr;  // the value given last, for an option that takes one
};

enum class CommandLineOutcome {
  run,         // the options are set and the operands gathered: go on
  answered,    // --help or --version was answered: end with status 0
  refused,     // a wrong option was told, with the usage: end with status 1
  unanswered,  // the answer to --help or --version could not be written, which was told: end with status 1
};

struct ParsedCommandLine {
  CommandLineOutcome outcome;
  char** operands;  // in the order given, in argv itself
  int operandCount;
};

// What became of an argument that may ask for --help or --version.
enum class RequestOutcome {
  notAsked,    // the argument is neither
  answered,    // the answer is on the standard output: end with status 0
  unanswered,  // the standard output did not take the answer whole, which was told: end with status 1
};

// Answers "--help" (the usage and the details) or "--version" (the name and
// release on the first line, then the copyright and the licence) on the
// standard output, as plain lines ending in LF on every host and with no
// empty line before them; any other argument is left alone. Console text
// queued before goes out first. An answer the standard output does not take
// is told on the standard error.
RequestOutcome answerRequest(const char* argument, const ProgramAbout& program);

// Reads argv[1] to argv[argc - 1]. An argument that begins with '-' (but is
// not "-" alone) is an option, up to a lone "--": one of `options`, "--help"
// or "--version", which is answered at once. Every other argument is an
// operand; the operands are moved, in order, to the front of argv + 1. An
// unknown option, an option without its value, or a value given to an option
// that takes none is told on the console with the usage. Options given more
// than once keep their last value.
ParsedCommandLine parseToolCommandLine(int argc, char** argv, const ProgramAbout& program,
                                       std::span<ToolOption> options);
