#include "platform/binary_output.h"

#include <cerrno>
#include <unistd.h>

bool writeBinaryOutput(const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(STDOUT_FILENO, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}
