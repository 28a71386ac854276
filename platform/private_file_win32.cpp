/*
 * Makes a folder and an empty file under the user's temporary folder and reaches them by full
 * name. createPrivateFile fills in the names that the other functions use, and removePrivateFile
 * deletes both and clears their marks.
 */
#include "platform/private_file.h"

#include <cstdio>
#include <string>

#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/temporary_marks.h"

namespace {

TemporaryPlace filePlace(const PrivateFile& file) {
  TemporaryPlace place;
  // The mark keeps this pointer without copying the text, so file.path must stay unchanged while
  // it is marked; the same holds for file.folder.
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

PrivateFileOutcome createPrivateFile(PrivateFile& file) {
  // The user's own temporary folder, which other users cannot enter.
  char temporary[MAX_PATH + 1];
  DWORD length = GetTempPathA(sizeof temporary, temporary);
  // A result above MAX_PATH is the size that would be needed, and the buffer then holds no path.
  if (length == 0 || length > MAX_PATH) return PrivateFileOutcome::notMade;
  file.parent = temporary;
  // _mkdir fails on a name already taken, so each attempt adds one more to the tick count; after
  // 100 failures it gives up.
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    std::string name = std::string(temporary) + "kvat-" + std::to_string(GetCurrentProcessId()) + "-" +
                       std::to_string(GetTickCount() + attempt);
    if (_mkdir(name.c_str()) == 0) {
      file.folder = name;
      file.path = name + "\\catalog";
      if (!markTemporary(folderPlace(file))) {
        RemoveDirectoryA(file.folder.c_str());
        return PrivateFileOutcome::notMade;
      }
      if (!markTemporary(filePlace(file))) {
        removePrivateFile(file);
        return PrivateFileOutcome::notMade;
      }
      // Made new, never one that stood there.
      HANDLE made =
          CreateFileA(file.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (made == INVALID_HANDLE_VALUE) {
        removePrivateFile(file);
        return PrivateFileOutcome::notMade;
      }
      CloseHandle(made);
      return PrivateFileOutcome::made;
    }
  }
  return PrivateFileOutcome::notMade;
}

std::FILE* openPrivateFile(const PrivateFile& file) { return std::fopen(file.path.c_str(), "rb"); }

InputCopy copyStandardInput(const PrivateFile& file, std::uint64_t limit) {
  // A PO file's bytes as they are: no CR LF taken for LF, no Ctrl+Z for its end.
  _setmode(_fileno(stdin), _O_BINARY);
  return copyIntoPrivateFile(stdin, std::fopen(file.path.c_str(), "wb"), limit);
}

void removePrivateFile(PrivateFile& file) {
  // The file goes first, since only an empty folder can be removed; the marks are cleared last, so
  // the handler's thread still knows both until then.
  DeleteFileA(file.path.c_str());
  RemoveDirectoryA(file.folder.c_str());
  unmarkTemporary(filePlace(file));
  unmarkTemporary(folderPlace(file));
}
