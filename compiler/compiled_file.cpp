/*
 * Names the compiled file after its source and writes the image there behind a length word, as one
 * begin, write, commit sequence.
 */
#include "compiler/compiled_file.h"

#include <cstring>

#include "compiler/message.h"
#include "platform/replace_file.h"

void compiledFileName(const char* sourceName, char* out) {
  std::size_t length = std::strlen(sourceName);
  std::memcpy(out, sourceName, length + 1);
  // In NAME.TXT, 8 long, index 5 is the T after the dot, giving NAME.CXT.
  if (length >= 3) out[length - 3] = 'C';
}

bool writeCompiledFile(const char* name, const std::uint8_t* image, std::uint16_t count,
                       const FileIdentity* source) {
  Replacement replacement;
  if (!beginReplacement(name, replacement, source)) {
    printMessage("\n FATAL Error: unable to open file %s", {name});
    return false;
  }
  // Low byte first on every machine: 300 (0x012C) becomes 2C 01. The count leaves out these two
  // bytes.
  const std::uint8_t lengthWord[2] = {static_cast<std::uint8_t>(count & 0xFF), static_cast<std::uint8_t>(count >> 8)};
  writeReplacement(replacement, lengthWord, sizeof lengthWord);
  writeReplacement(replacement, image, count);
  if (!commitReplacement(replacement)) {
    printMessage("\n FATAL Error: can't write file %s", {name});
    return false;
  }
  return true;
}
