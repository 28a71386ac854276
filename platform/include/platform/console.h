// Console output of the programs: console text on one standard stream, the
// standard output unless a program sends it to the standard error.
#pragma once

#include <cstddef>

// The standard streams console text can go to.
enum class ConsoleStream { standardOutput, standardError };

// Makes sure the three standard streams are open before any file is: one
// the program was started without is taken by the null device, so that no
// file opened later takes its number and receives console text. Every later
// write to a stream that was missing fails (see consoleFlush).
void consoleClaimStandardStreams();

// Sends the console text of the rest of the run to `stream`; text queued
// before goes out first, to the stream it was queued for.
void consoleUseStream(ConsoleStream stream);

// From now on every LF reaches the current stream as it is, with no CR
// added, on every host.
void consoleUsePlainLineFeeds();

// Queues bytes as console text: every LF reaches the stream as CR LF, on
// every host (see consoleUsePlainLineFeeds).
void consoleWrite(const char* bytes, std::size_t size);

// Marks the end of one message. On a terminal the message is shown now;
// redirected output stays buffered until consoleFlush.
void consoleEndMessage();

// True when `stream` is a terminal (a program may then colour what it
// writes there).
bool consoleStreamIsTerminal(ConsoleStream stream);

// Writes out everything still held back. Returns false when any console
// output of the run could not be written (a closed or full stream).
bool consoleFlush();
