// Removing the parameter file that another program leaves behind.
#pragma once

#include <cstdint>

// The file that parclear removes: in the current folder, under the DOS name rule.
inline constexpr char kParameterFileName[] = "par.xxx";

// Removes the file `name` when it can be opened for reading; the open is the
// whole presence test. A folder cannot be opened so; a FIFO can, since the
// open does not wait for a writer. Returns 0 when the
// file could not be opened (nothing is touched) or was removed, -1 when the
// host refused the removal (the file stays as it was).
std::int16_t removeOpenableFile(const char* name);
