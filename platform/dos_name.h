// File names that ignore letter case, as on DOS, on any host.
#pragma once

#include <cstddef>

// Writes to `out` (room for the length of `name` plus its NUL) the name under
// which the host knows `name`: where a path component does not exist as
// spelled, an existing entry of the same folder whose name equals it when
// ASCII letter case is ignored takes its place. Components without such an
// entry stay as spelled, so a file about to be created keeps the given name.
// Hosts whose file system already ignores case copy the name unchanged.
void resolveDosName(const char* name, char* out);

// True when two names are equal when the ASCII letters a-z and A-Z are taken
// as the same; every other byte must be equal.
bool equalIgnoringAsciiCase(const char* left, const char* right);
