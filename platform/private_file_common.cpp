#include "platform/private_file.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

bool takePrivateFile(PrivateFile& file, std::string& bytes) {
  bytes.clear();
  bool read = false;
  if (std::FILE* stream = std::fopen(file.path.c_str(), "rb")) {
    char block[16 * 1024];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, stream)) > 0) bytes.append(block, got);
    read = std::ferror(stream) == 0;
    std::fclose(stream);
  }
  std::error_code error;
  std::filesystem::remove_all(file.folder, error);
  return read;
}
