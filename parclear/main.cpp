#include <cstdint>
#include <cstdlib>

#include "cli/command_line.h"
#include "cli/tool_support.h"
#include "parameter_file.h"
#include "platform/console.h"

namespace {

const ProgramAbout kParclear = {
    "parclear",
    "\nusage: parclear"
    "\n       removes par.xxx from the current folder when it can be opened;"
    "\n       arguments are ignored; a first --help or --version is answered"};

// Only --help and --version as the first argument are answered; every other
// argument is ignored: the program deals with its one file only. The exit
// status is the low 8 bits of the result on every host, so -1 gives 255.
int run(int argc, char** argv) {
  RequestOutcome request = argc > 1 ? answerRequest(argv[1], kParclear) : RequestOutcome::notAsked;
  if (request != RequestOutcome::notAsked) return request == RequestOutcome::answered && consoleFlush() ? 0 : 1;
  return static_cast<std::uint8_t>(removeOpenableFile(kParameterFileName));
}

}  // namespace

int main(int argc, char** argv) { std::exit(runWithinMemory(run, argc, argv)); }
