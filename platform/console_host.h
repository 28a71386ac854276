// What the console needs of its host; used by console_common.cpp and by the
// POSIX binary output, which writes the same way.
#pragma once

#include <cstddef>

// True when the host's text mode does not turn LF into CR LF by itself, so
// that the console must add the CR.
extern const bool kConsoleAddsCarriageReturn;

// Writes all bytes to the standard output; false when it could not.
bool writeStandardOutput(const char* bytes, std::size_t size);

// True when the standard output is a terminal.
bool standardOutputIsTerminal();

// Opens the null device in place of each closed standard stream; false when
// the standard output was one of them.
bool claimStandardStreams();
