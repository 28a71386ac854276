#include "platform/binary_output.h"

#include "platform/console_host.h"

// POSIX hosts translate nothing: the console's own write serves.
bool writeBinaryOutput(const char* bytes, std::size_t size) {
  return writeStandardStream(ConsoleStream::standardOutput, bytes, size);
}
