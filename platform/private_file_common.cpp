/*
 * Reads the private file back whole, then removes it and its folder even when opening or reading
 * failed; an empty file succeeds.
 */
#include "platform/private_file.h"

#include <cstdio>

bool takePrivateFile(PrivateFile& file, std::string& bytes) {
  bytes.clear();
  bool read = false;
  if (std::FILE* stream = openPrivateFile(file)) {
    char block[16 * 1024];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, stream)) > 0) bytes.append(block, got);
    read = std::ferror(stream) == 0;
    std::fclose(stream);
  }
  removePrivateFile(file);
  return read;
}
