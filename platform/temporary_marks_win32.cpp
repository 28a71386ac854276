#include "platform/temporary_marks.h"

#include <cstring>
#include <windows.h>

namespace {

// The marks, for the console control handler, which runs on a thread of its
// own when the console is interrupted or closed. The files are opened so
// that they can be removed while open.
struct Mark {
  volatile LONG live = 0;
  const char* path = nullptr;
  bool isFolder = false;
};
Mark marks[8];
bool handlerInstalled = false;

// The files first, so that their folders are empty when their turn comes.
BOOL WINAPI removeTemporaries(DWORD) {
  for (int round = 0; round < 2; ++round) {
    bool folders = round == 1;
    for (Mark& mark : marks) {
      if (mark.live == 0 || mark.isFolder != folders) continue;
      if (folders) {
        ::RemoveDirectoryA(mark.path);
      } else {
        ::DeleteFileA(mark.path);
      }
    }
  }
  return FALSE;  // the host's own handler ends the process
}

}  // namespace

EndingSignalHold::EndingSignalHold() {}
EndingSignalHold::~EndingSignalHold() {}

bool markTemporary(const TemporaryPlace& place) {
  if (!handlerInstalled) handlerInstalled = ::SetConsoleCtrlHandler(removeTemporaries, TRUE) != 0;
  for (Mark& mark : marks) {
    if (mark.live != 0) continue;
    mark.path = place.path;
    mark.isFolder = place.isFolder;
    ::InterlockedExchange(&mark.live, 1);
    return true;
  }
  return false;
}

void unmarkTemporary(const TemporaryPlace& place) {
  for (Mark& mark : marks) {
    if (mark.live != 0 && mark.isFolder == place.isFolder && std::strcmp(mark.path, place.path) == 0) {
      ::InterlockedExchange(&mark.live, 0);
    }
  }
}

void removeMarkedTemporaries() {
  removeTemporaries(0);
  for (Mark& mark : marks) ::InterlockedExchange(&mark.live, 0);
}
