// What a PO tool makes (a PO file, a source), written where the user asked:
// the standard output, or a file replaced whole as kvat replaces its files.
#pragma once

#include <cstddef>

// Writes `size` bytes to the standard output untranslated (`name` nullptr),
// or as the file `name`: under a temporary name beside it, renamed over it,
// never through a link (see beginReplacement). False after a FATAL message;
// an existing file then stands as it was.
bool writeProduct(const char* name, const char* bytes, std::size_t size);

// True when `output` (nullptr: the standard output) leads to the file
// `input`; then a FATAL message says that nothing is written over it.
bool outputReplacesInput(const char* output, const char* input);
