#include "platform/files.h"

#include "platform/resolved_name.h"

std::FILE* openFileForReading(const char* name) {
  ResolvedName resolved(name);
  return resolved.valid() ? std::fopen(resolved.get(), "rb") : nullptr;
}

bool canOpenForReading(const char* name) {
  std::FILE* file = openFileForReading(name);
  if (file == nullptr) return false;
  // Nothing was read, so a failing close loses nothing.
  static_cast<void>(std::fclose(file));
  return true;
}

bool removeFileNamed(const char* name) {
  ResolvedName resolved(name);
  return resolved.valid() && std::remove(resolved.get()) == 0;
}
