#include "platform/console.h"

#include "platform/console_host.h"

namespace {

constexpr std::size_t kConsoleBufferSize = 64 * 1024;

char consoleBuffer[kConsoleBufferSize];
std::size_t consoleFill = 0;
bool consoleFailed = false;
int terminalState = -1;  // -1: not asked yet

void drain() {
  // After a failure the rest is dropped: there is nowhere left to show it.
  if (consoleFill > 0 && !consoleFailed && !writeStandardOutput(consoleBuffer, consoleFill)) consoleFailed = true;
  consoleFill = 0;
}

}  // namespace

void consoleClaimStandardStreams() {
  if (!claimStandardStreams()) consoleFailed = true;
}

void consoleWrite(const char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    // Room for a CR LF pair keeps the translation in one piece.
    if (consoleFill + 2 > kConsoleBufferSize) drain();
    if (bytes[i] == '\n' && kConsoleAddsCarriageReturn) consoleBuffer[consoleFill++] = '\r';
    consoleBuffer[consoleFill++] = bytes[i];
  }
}

void consoleEndMessage() {
  if (terminalState < 0) terminalState = standardOutputIsTerminal() ? 1 : 0;
  if (terminalState == 1) drain();
}

bool consoleFlush() {
  drain();
  return !consoleFailed;
}
