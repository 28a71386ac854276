#include <cerrno>
#include <fcntl.h>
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

bool claimStandardStreams() {
  bool outputOpen = true;
  // In order, so that open takes the lowest free number: the closed one.
  for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
    if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF) continue;
    if (stream == STDOUT_FILENO) outputOpen = false;
    ::open("/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY);
  }
  return outputOpen;
}
