#include "cli/message.h"
#include "cli/tool_support.h"
#include "po2kvat_run.h"

// The tool's messages go to the standard error, each a line ending in LF; its
// standard output carries only the source it writes.
int main(int argc, char** argv) {
  sendMessagesAsLines(nullptr);
  return runWithinMemory(runTranslationCompiler, argc, argv);
}
