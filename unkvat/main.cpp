#include "cli/message.h"
#include "cli/tool_support.h"
#include "unkvat_run.h"

// The tool's messages go to the standard error, each a line ending in LF; its
// standard output carries only what it prints.
int main(int argc, char** argv) {
  sendMessagesAsLines(nullptr);
  return runWithinMemory(runDecompiler, argc, argv);
}
