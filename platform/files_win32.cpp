#include "platform/files.h"

#include "platform/resolved_name.h"

std::FILE* openFileForReading(const char* name) {
  ResolvedName resolved(name);
  return resolved.valid() ? std::fopen(resolved.get(), "rb") : nullptr;
}

bool removeFileNamed(const char* name) {
  ResolvedName resolved(name);
  return resolved.valid() && std::remove(resolved.get()) == 0;
}
