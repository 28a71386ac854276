#include "platform/console.h"

#include <cstdio>
#include <io.h>

namespace {

constexpr std::size_t kConsoleBufferSize = 64 * 1024;

char consoleBuffer[kConsoleBufferSize];
std::size_t consoleFill = 0;
bool consoleFailed = false;
int terminalState = -1;  // -1: not asked yet

// The C library's text mode turns each LF into CR LF on the way out.
void drain() {
  if (consoleFill > 0 && !consoleFailed) {
    if (std::fwrite(consoleBuffer, 1, consoleFill, stdout) != consoleFill || std::fflush(stdout) != 0) {
      consoleFailed = true;
    }
  }
  consoleFill = 0;
}

}  // namespace

void consoleWrite(const char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (consoleFill + 1 > kConsoleBufferSize) drain();
    consoleBuffer[consoleFill++] = bytes[i];
  }
}

void consoleEndMessage() {
  if (terminalState < 0) terminalState = _isatty(_fileno(stdout)) ? 1 : 0;
  if (terminalState == 1) drain();
}

bool consoleFlush() {
  drain();
  return !consoleFailed;
}
