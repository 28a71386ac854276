#include <cstdio>
#include <io.h>

#include "platform/console_host.h"

// The C library's text mode turns each LF into CR LF on the way out.
const bool kConsoleAddsCarriageReturn = false;

bool writeStandardOutput(const char* bytes, std::size_t size) {
  return std::fwrite(bytes, 1, size, stdout) == size && std::fflush(stdout) == 0;
}

bool standardOutputIsTerminal() { return _isatty(_fileno(stdout)) != 0; }

// Left to the C library, which sets up the standard streams itself at start.
bool claimStandardStreams() { return true; }
