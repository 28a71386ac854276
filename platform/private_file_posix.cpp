#include "platform/private_file.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "platform/temporary_marks.h"

namespace {

constexpr char kFileName[] = "catalog";

int openFolder(const char* name) {
  int flags = O_DIRECTORY | O_CLOEXEC;
#ifdef O_PATH
  flags |= O_PATH;
#else
  flags |= O_RDONLY;
#endif
  return ::open(name, flags);
}

TemporaryPlace filePlace(const PrivateFile& file) {
  TemporaryPlace place;
  place.folder = file.folderHandle;
  place.name = kFileName;
  return place;
}

TemporaryPlace folderPlace(const PrivateFile& file) {
  TemporaryPlace place;
  place.folder = file.parentHandle;
  place.name = file.folder.c_str() + file.folder.rfind('/') + 1;
  place.isFolder = true;
  return place;
}

void closeHandles(PrivateFile& file) {
  if (file.folderHandle >= 0) ::close(file.folderHandle);
  if (file.parentHandle >= 0) ::close(file.parentHandle);
  file.folderHandle = -1;
  file.parentHandle = -1;
}

}  // namespace

bool createPrivateFile(PrivateFile& file) {
  const char* temporary = std::getenv("TMPDIR");
  std::string parent = temporary != nullptr && *temporary == '/' ? temporary : "/tmp";
  file.parentHandle = openFolder(parent.c_str());
  if (file.parentHandle < 0) return false;
  std::string pattern = parent + "/kvat-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  EndingSignalHold hold;
  // mkdtemp makes the folder with mode 0700, under a name no one had.
  if (::mkdtemp(name.data()) == nullptr) {
    closeHandles(file);
    return false;
  }
  file.folder = name.data();
  file.path = file.folder + "/" + kFileName;
  file.folderHandle = openFolder(file.folder.c_str());
  if (file.folderHandle < 0 || !markTemporary(folderPlace(file))) {
    ::rmdir(file.folder.c_str());
    closeHandles(file);
    return false;
  }
  if (!markTemporary(filePlace(file))) {
    removePrivateFile(file);
    return false;
  }
  return true;
}

void removePrivateFile(PrivateFile& file) {
  EndingSignalHold hold;
  ::unlinkat(file.folderHandle, kFileName, 0);
  ::unlinkat(file.parentHandle, folderPlace(file).name, AT_REMOVEDIR);
  unmarkTemporary(filePlace(file));
  unmarkTemporary(folderPlace(file));
  closeHandles(file);
}
