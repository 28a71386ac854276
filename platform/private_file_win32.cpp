#include "platform/private_file.h"

#include <string>

#include <direct.h>
#include <windows.h>

#include "platform/temporary_marks.h"

namespace {

TemporaryPlace filePlace(const PrivateFile& file) {
  TemporaryPlace place;
  place.path = file.path.c_str();
  return place;
}

TemporaryPlace folderPlace(const PrivateFile& file) {
  TemporaryPlace place;
  place.path = file.folder.c_str();
  place.isFolder = true;
  return place;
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
      if (!markTemporary(folderPlace(file))) {
        RemoveDirectoryA(file.folder.c_str());
        return false;
      }
      if (!markTemporary(filePlace(file))) {
        removePrivateFile(file);
        return false;
      }
      return true;
    }
  }
  return false;
}

void removePrivateFile(PrivateFile& file) {
  DeleteFileA(file.path.c_str());
  RemoveDirectoryA(file.folder.c_str());
  unmarkTemporary(filePlace(file));
  unmarkTemporary(folderPlace(file));
}
