// The standard output as a stream of bytes: what a program prints as a file
// (a source, a skeleton) reaches it exactly as given, with no line-end
// translation on any host.
#pragma once

#include <cstddef>

// Writes all bytes to the standard output untranslated; false when it could
// not. Console text queued before must have been flushed (consoleFlush).
bool writeBinaryOutput(const char* bytes, std::size_t size);
