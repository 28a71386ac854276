// Files named the DOS way: every name goes through resolveDosName first.
#pragma once

#include <cstdio>

// Opens an existing file for reading in binary mode; nullptr when it cannot
// be opened.
std::FILE* openFileForReading(const char* name);

// True when `name` opens for reading as a file (a folder does not); it is
// closed again at once. The open never waits: a FIFO without a writer opens.
bool canOpenForReading(const char* name);

// Removes a file (never a folder); false when the host refuses.
bool removeFileNamed(const char* name);
