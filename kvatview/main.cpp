#include "cli/message.h"
#include "cli/tool_support.h"
#include "viewer.h"

// The tool's messages go to the standard error, each a line ending in LF; its
// standard output carries only the preview.
int main(int argc, char** argv) {
  sendMessagesAsLines(nullptr);
  return runWithinMemory(runViewer, argc, argv);
}
