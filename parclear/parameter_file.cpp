/*
 * Tries an open before removing, so absence is not reported as failure.
 */
#include "parameter_file.h"

#include "platform/files.h"

std::int16_t removeOpenableFile(const char* name) {
  if (!canOpenForReading(name)) return 0;
  return removeFileNamed(name) ? 0 : -1;
}
