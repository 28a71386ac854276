#include "platform/private_file.h"

#include <cstdio>

#include <direct.h>
#include <io.h>
#include <windows.h>

namespace {

bool readWhole(const char* name, std::string& bytes) {
  std::FILE* file = std::fopen(name, "rb");
  if (file == nullptr) return false;
  char block[16 * 1024];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, got);
  bool read = std::ferror(file) == 0;
  std::fclose(file);
  return read;
}

}  // namespace

bool createPrivateFile(PrivateFile& file) {
  // The user's own temporary folder, which other users cannot enter.
  char temporary[MAX_PATH + 1];
  DWORD length = GetTempPathA(sizeof temporary, temporary);
  if (length == 0 || length > MAX_PATH) return false;
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    std::string name = std::string(temporary) + "kvat-" + std::to_string(GetCurrentProcessId()) + "-" +
                       std::to_string(GetTickCount() + attempt);
    if (_mkdir(name.c_str()) == 0) {
      file.folder = name;
      file.path = name + "\\catalog";
      return true;
    }
  }
  return false;
}

bool takePrivateFile(PrivateFile& file, std::string& bytes) {
  bytes.clear();
  bool read = readWhole(file.path.c_str(), bytes);
  _unlink(file.path.c_str());
  _rmdir(file.folder.c_str());
  return read;
}
