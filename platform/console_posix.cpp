#include "platform/console.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

constexpr std::size_t kConsoleBufferSize = 64 * 1024;

char consoleBuffer[kConsoleBufferSize];
std::size_t consoleFill = 0;
bool consoleFailed = false;
int terminalState = -1;  // -1: not asked yet

void drain() {
  std::size_t done = 0;
  while (done < consoleFill && !consoleFailed) {
    ssize_t written = ::write(STDOUT_FILENO, consoleBuffer + done, consoleFill - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      consoleFailed = true;
    } else {
      done += static_cast<std::size_t>(written);
    }
  }
  consoleFill = 0;
}

}  // namespace

void consoleWrite(const char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    // Room for a CR LF pair keeps the translation in one piece.
    if (consoleFill + 2 > kConsoleBufferSize) drain();
    if (bytes[i] == '\n') consoleBuffer[consoleFill++] = '\r';
    consoleBuffer[consoleFill++] = bytes[i];
  }
}

void consoleEndMessage() {
  if (terminalState < 0) terminalState = ::isatty(STDOUT_FILENO) ? 1 : 0;
  if (terminalState == 1) drain();
}

bool consoleFlush() {
  drain();
  return !consoleFailed;
}
