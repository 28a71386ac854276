#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/console_host.h"

const bool kConsoleAddsCarriageReturn = true;

namespace {

bool outputMissing = false;
bool errorMissing = false;

int descriptor(ConsoleStream stream) {
  return stream == ConsoleStream::standardOutput ? STDOUT_FILENO : STDERR_FILENO;
}

}  // namespace

bool writeStandardStream(ConsoleStream stream, const char* bytes, std::size_t size) {
  // The null device in a missing stream's place takes everything; what was
  // written there is lost all the same.
  if (stream == ConsoleStream::standardOutput ? outputMissing : errorMissing) return false;
  while (size > 0) {
    ssize_t written = ::write(descriptor(stream), bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// No POSIX host translates line ends.
void writeStreamUntranslated(ConsoleStream) {}

bool standardStreamIsTerminal(ConsoleStream stream) { return ::isatty(descriptor(stream)) == 1; }

void claimStandardStreams() {
  // In order, so that open takes the lowest free number: the closed one.
  for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
    if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF) continue;
    if (stream == STDOUT_FILENO) outputMissing = true;
    if (stream == STDERR_FILENO) errorMissing = true;
    ::open("/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY);
  }
}
