/*
 * Opens a resolved name for binary writing, emptying any existing file.
 */
#include "platform/files.h"

#include "platform/resolved_name.h"

std::FILE* openFileForWriting(const char* name) {
  ResolvedName resolved(name);
  return resolved.valid() ? std::fopen(resolved.get(), "wb") : nullptr;
}
