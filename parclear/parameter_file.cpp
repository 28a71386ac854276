#include "parclear/parameter_file.h"

#include "platform/files.h"

std::int16_t removeOpenableFile(const char* name) {
  std::FILE* file = openFileForReading(name);
  if (file == nullptr) return 0;
  // Nothing was read, so a failing close loses nothing; the removal goes on.
  static_cast<void>(std::fclose(file));
  return removeFileNamed(name) ? 0 : -1;
}
