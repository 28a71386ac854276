// Replacing a file whole: written beside its place, renamed over it at the end.
#pragma once

#include <cstddef>

struct Replacement {
  char* targetName = nullptr;     // the file to replace, as the host knows it
  char* temporaryName = nullptr;  // the file being written beside it
  int handle = -1;
  bool failed = false;
};

// Prepares to replace `name` (DOS name rule applies). False, with nothing
// created or changed, when the file could not be opened for writing in place:
// an existing file the host refuses to write, a folder of that name, a
// missing folder, no free handle or no memory.
bool beginReplacement(const char* name, Replacement& replacement);

// Appends bytes; false on a failed or short write (the replacement is then
// doomed and commitReplacement fails).
bool writeReplacement(Replacement& replacement, const void* bytes, std::size_t size);

// Closes the new file and puts it in place of the old one, which keeps its
// permissions. False when anything failed; the old file then stands as it
// was and the temporary file is gone.
bool commitReplacement(Replacement& replacement);
