#include "platform/private_file.h"

#include <string>

#include <direct.h>
#include <windows.h>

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
