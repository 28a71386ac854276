// Where a file's own name begins in a path, as the host reads paths.
#pragma once

#include <cstddef>

// The offset in `path` of the file's own name: the character after the last
// folder separator ('/' on POSIX hosts; '/' or '\' on Windows, and the
// colon of a drive), or 0 when there is none.
std::size_t fileNameStart(const char* path);
