#include <cstdint>
#include <cstdlib>

#include "cli/command_line.h"
#include "cli/tool_support.h"
#include "platform/command.h"
#include "platform/console.h"

namespace {

const ProgramAbout kScrclear = {
    "scrclear",
    "\nusage: scrclear"
    "\n       clears the screen: the command interpreter (COMSPEC, else command.com)"
    "\n       runs cls; arguments are ignored; a first --help or --version is answered"};

// The interpreter clears the screen; this program hands it "cls" and passes
// its return code on. Only --help and --version as the first argument are
// answered; every other argument is ignored. The exit status is the low 8
// bits of the result on every host, so -1 gives 255.
int run(int argc, char** argv) {
  RequestOutcome request = argc > 1 ? answerRequest(argv[1], kScrclear) : RequestOutcome::notAsked;
  if (request != RequestOutcome::notAsked) return request == RequestOutcome::answered && consoleFlush() ? 0 : 1;
  return static_cast<std::uint8_t>(runCommand("cls"));
}

}  // namespace

int main(int argc, char** argv) { std::exit(runWithinMemory(run, argc, argv)); }
