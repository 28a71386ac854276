#include <cstdio>
#include <fcntl.h>
#include <io.h>

#include "platform/console_host.h"

// The C library's text mode turns each LF into CR LF on the way out.
const bool kConsoleAddsCarriageReturn = false;

namespace {

std::FILE* streamOf(ConsoleStream stream) { return stream == ConsoleStream::standardOutput ? stdout : stderr; }

}  // namespace

bool writeStandardStream(ConsoleStream stream, const char* bytes, std::size_t size) {
  std::FILE* file = streamOf(stream);
  return std::fwrite(bytes, 1, size, file) == size && std::fflush(file) == 0;
}

void writeStreamUntranslated(ConsoleStream stream) {
  std::FILE* file = streamOf(stream);
  std::fflush(file);
  _setmode(_fileno(file), _O_BINARY);
}

bool standardStreamIsTerminal(ConsoleStream stream) { return _isatty(_fileno(streamOf(stream))) != 0; }

// Left to the C library, which sets up the standard streams itself at start.
void claimStandardStreams() {}
