#include "cli/message.h"
#include "cli/tool_support.h"
#include "kvat2po_run.h"

// The tool's messages go to the standard error, each a line ending in LF; its
// standard output carries only the PO file.
int main(int argc, char** argv) {
  sendMessagesAsLines(nullptr);
  return runWithinMemory(runTemplateMaker, argc, argv);
}
