// Console output of the compiler: standard output in text mode.
#pragma once

#include <cstddef>

// Makes sure the three standard streams are open before any file is: one
// the program was started without is taken by the null device, so that no
// file opened later takes its number and receives console text. A missing
// standard output fails the console (see consoleFlush).
void consoleClaimStandardStreams();

// Queues bytes for the standard output as console text: every LF reaches the
// output as CR LF, on every host.
void consoleWrite(const char* bytes, std::size_t size);

// Marks the end of one message. On a terminal the message is shown now;
// redirected output stays buffered until consoleFlush.
void consoleEndMessage();

// Writes out everything still held back. Returns false when any console
// output of the run could not be written (a closed or full standard output).
bool consoleFlush();
