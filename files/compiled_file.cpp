/*
 * Names the compiled file after its source and writes the image behind its length.
 */
#include "files/compiled_file.h"

#include <cstring>

#include "files/whole_file.h"

void compiledFileName(const char* sourceName, char* out) {
  std::size_t length = std::strlen(sourceName);
  std::memcpy(out, sourceName, length + 1);
  if (length >= 3) out[length - 3] = 'C';
}

bool writeCompiledFile(const char* name, const std::uint8_t* image, std::uint16_t count,
                       const FileIdentity* source) {
  // Shifts fix the byte order whatever the host's: a count of 300 becomes 2C 01.
  const std::uint8_t lengthWord[2] = {static_cast<std::uint8_t>(count & 0xFF), static_cast<std::uint8_t>(count >> 8)};
  return writeWholeFile(name, {lengthWord, {image, count}}, source, InPlace::allowed);
}
