#include "platform/binary_output.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

bool writeBinaryOutput(const char* bytes, std::size_t size) {
  // The console writes through the same stream in text mode: binary mode is
  // taken for these bytes only and the text mode given back.
  if (std::fflush(stdout) != 0) return false;
  int previous = _setmode(_fileno(stdout), _O_BINARY);
  if (previous == -1) return false;
  bool written = std::fwrite(bytes, 1, size, stdout) == size && std::fflush(stdout) == 0;
  _setmode(_fileno(stdout), previous);
  return written;
}
