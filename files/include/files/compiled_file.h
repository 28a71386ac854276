// The compiled text file NAME.CXT: a 16-bit little-endian length, then the
// image bytes.
#pragma once

#include <cstdint>

#include "platform/files.h"

// Writes to `out` (room for the length of `sourceName` plus its NUL) the
// source name with its third character from the end replaced by 'C'. A name
// of fewer than three characters is copied unchanged.
void compiledFileName(const char* sourceName, char* out);

// Writes the length word and the first `count` bytes of `image` as the file
// `name`, replacing an existing file whole (see beginReplacement). False
// after a FATAL message: the file cannot be opened for writing, or writing or
// closing it failed; an existing file then stands as it was, unless the
// folder took no new file and it was being written in place. The file whose
// identity is `source` (nullptr: none) is never the one replaced.
bool writeCompiledFile(const char* name, const std::uint8_t* image, std::uint16_t count,
                       const FileIdentity* source = nullptr);
