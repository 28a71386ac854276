// What the console needs of its host; used by console_common.cpp and by the
// POSIX binary output, which writes the same way.
#pragma once

#include <cstddef>

#include "platform/console.h"

// True when the host's text mode does not turn LF into CR LF by itself, so
// that the console must add the CR.
extern const bool kConsoleAddsCarriageReturn;

// Writes all bytes to `stream`; false when it could not, or when the stream
// was missing when the program started.
bool writeStandardStream(ConsoleStream stream, const char* bytes, std::size_t size);

// Makes the host write `stream`'s bytes as they are, each LF without a CR
// (a text mode that adds one is left).
void writeStreamUntranslated(ConsoleStream stream);

// True when `stream` is a terminal.
bool standardStreamIsTerminal(ConsoleStream stream);

// Opens the null device in place of each closed standard stream, and
// remembers which of the output streams were missing.
void claimStandardStreams();
