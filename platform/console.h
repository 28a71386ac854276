// Console output of the compiler: standard output in text mode.
#pragma once

#include <cstddef>

// Queues bytes for the standard output as console text: every LF reaches the
// output as CR LF, on every host.
void consoleWrite(const char* bytes, std::size_t size);

// Marks the end of one message. On a terminal the message is shown now;
// redirected output stays buffered until consoleFlush.
void consoleEndMessage();

// Writes out everything still held back. Returns false when any console
// output of the run could not be written (a closed or full standard output).
bool consoleFlush();
