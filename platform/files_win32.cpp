/*
 * Opens, removes and compares files by name on Windows, giving up when ResolvedName is not valid.
 * Files are told apart by volume serial number and file index, read through a handle that
 * fileIdentity opens by name or identifyOpenFile takes from a stream.
 */
#include "platform/files.h"

#include <io.h>
#include <windows.h>

#include "platform/resolved_name.h"

namespace {

// The volume and index that tell a file, through any of its names.
bool fileIdentity(const char* name, BY_HANDLE_FILE_INFORMATION& info) {
  ResolvedName resolved(name);
  if (!resolved.valid()) return false;
  // Access 0 asks for the file's facts only, and full sharing admits other users of the file; a
  // folder opens only with backup semantics.
  HANDLE handle = CreateFileA(resolved.get(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  bool known = GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  return known;
}

}  // namespace

std::FILE* openFileForReading(const char* name) {
  ResolvedName resolved(name);
  return resolved.valid() ? std::fopen(resolved.get(), "rb") : nullptr;
}

FileIdentity identifyOpenFile(std::FILE* file) {
  FileIdentity identity;
  if (file == nullptr) return identity;
  // The handle still belongs to the stream, so it is not closed here.
  auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file)));
  BY_HANDLE_FILE_INFORMATION information;
  if (handle != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(handle, &information)) {
    // The high half is widened before the shift, since shifting 32 bits by 32 is undefined; halves
    // 1 and 2 give 0x100000002.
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

bool sameFile(const char* left, const char* right) {
  BY_HANDLE_FILE_INFORMATION leftInfo;
  BY_HANDLE_FILE_INFORMATION rightInfo;
  // Each structure is filled only when its call succeeds, so both calls come before the
  // comparisons.
  return fileIdentity(left, leftInfo) && fileIdentity(right, rightInfo) &&
         leftInfo.dwVolumeSerialNumber == rightInfo.dwVolumeSerialNumber &&
         leftInfo.nFileIndexHigh == rightInfo.nFileIndexHigh && leftInfo.nFileIndexLow == rightInfo.nFileIndexLow;
}
