#include "platform/files.h"

#include <io.h>
#include <windows.h>

#include "platform/resolved_name.h"

std::FILE* openFileForReading(const char* name) {
  ResolvedName resolved(name);
  return resolved.valid() ? std::fopen(resolved.get(), "rb") : nullptr;
}

FileIdentity identifyOpenFile(std::FILE* file) {
  FileIdentity identity;
  if (file == nullptr) return identity;
  auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file)));
  BY_HANDLE_FILE_INFORMATION information;
  if (handle != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(handle, &information)) {
    identity = {information.dwVolumeSerialNumber,
                (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow, true};
  }
  return identity;
}

bool canOpenForReading(const char* name) {
  std::FILE* file = openFileForReading(name);
  if (file == nullptr) return false;
  // Nothing was read, so a failing close loses nothing.
  static_cast<void>(std::fclose(file));
  return true;
}

bool removeFileNamed(const char* name) {
  ResolvedName resolved(name);
  return resolved.valid() && std::remove(resolved.get()) == 0;
}
