#include <cerrno>
#include <unistd.h>

#include "platform/console_host.h"

const bool kConsoleAddsCarriageReturn = true;

bool writeStandardOutput(const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(STDOUT_FILENO, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool standardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }
