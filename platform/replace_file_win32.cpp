/*
 * Replaces a file by writing a new one beside it and moving that over the old name, so the target
 * keeps its old content until the commit. Beginning resolves the name, probes the target and
 * creates and marks the temporary file; writes then go through a C runtime descriptor, and a
 * commit or an abandonment ends the work and releases the names. A failed write or close sticks in
 * the replacement, so a later commit deletes the temporary file instead of moving it.
 */
#include "platform/replace_file.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <new>
#include <windows.h>

#include "platform/dos_name.h"
#include "platform/temporary_marks.h"

namespace {

constexpr char kTemporaryPrefix[] = ".kvat";
constexpr std::size_t kUniqueDigits = 8;
constexpr int kNameAttempts = 100;
static_assert(sizeof kTemporaryPrefix - 1 + kUniqueDigits < kTemporaryNameSize);

// The mark keeps this pointer and not a copy of the path, so the block behind temporaryPath must
// live until unmarkTemporary has run.
TemporaryPlace placeOf(const Replacement& replacement) {
  TemporaryPlace place;
  place.path = replacement.temporaryPath;
  return place;
}

// Releases the names; the temporary file is closed and gone by now.
void discard(Replacement& replacement) {
  if (replacement.handle >= 0) ::_close(replacement.handle);
  delete[] replacement.targetName;
  replacement.clear();
}

// Whether `name` may be replaced, asked without opening it for writing: a
// read-only file, a folder or a device may not, nor the file whose identity
// is `keep` (any file, when that is unknown); a missing target may be created.
bool probeTarget(const char* name, const FileIdentity* keep) {
  // Access 0 asks for attributes alone, and full sharing lets the probe succeed beside other users
  // of the file. Without the backup flag a folder could not be opened and recognised as one.
  HANDLE probe = ::CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // A missing folder gives a different error, ERROR_PATH_NOT_FOUND, and is refused.
  if (probe == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
  // Devices (NUL, CON, ...) open like files but are none.
  BY_HANDLE_FILE_INFORMATION information;
  bool regular = ::GetFileType(probe) == FILE_TYPE_DISK && ::GetFileInformationByHandle(probe, &information) &&
                 (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) == 0;
  if (regular && keep != nullptr) {
    FileIdentity target{information.dwVolumeSerialNumber,
                        (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow,
                        true};
    if (!keep->known || sameFileIdentity(target, *keep)) regular = false;
  }
  ::CloseHandle(probe);
  return regular;
}

// Writes a new temporary name into the path's last component.
void makeTemporaryName(Replacement& replacement, char* leaf) {
  // The counter separates names made within one tick of the clock.
  static std::uint32_t counter = 0;
  std::uint32_t value = static_cast<std::uint32_t>(::GetCurrentProcessId()) * 2654435761u ^ ::GetTickCount() ^
                        ++counter * 2246822519u;
  std::memcpy(replacement.temporaryName, kTemporaryPrefix, sizeof kTemporaryPrefix - 1);
  char* digits = replacement.temporaryName + sizeof kTemporaryPrefix - 1;
  // Filled from the right, four bits a digit: a value of 0x1A2B gives ".kvat00001a2b".
  for (std::size_t i = kUniqueDigits; i-- > 0; value >>= 4) digits[i] = "0123456789abcdef"[value & 0xF];
  digits[kUniqueDigits] = '\0';
  // Copies the whole array, so the path needs kTemporaryNameSize bytes from the leaf on;
  // beginReplacement allows for them.
  std::memcpy(leaf, replacement.temporaryName, kTemporaryNameSize);
}

}  // namespace

// No file is written in place here: a read-only file is refused whatever the folder.
bool beginReplacement(const char* name, Replacement& replacement, const FileIdentity* keep, InPlace /*inPlace*/) {
  // One that is still under way goes first.
  abandonReplacement(replacement);
  std::size_t length = std::strlen(name);
  // One block: the target's name, then the temporary file's full name.
  replacement.targetName = new (std::nothrow) char[2 * (length + 1) + kTemporaryNameSize];
  if (replacement.targetName == nullptr) return false;
  resolveDosName(name, replacement.targetName);
  // Measured again, because the temporary path starts right behind the resolved name's terminator.
  length = std::strlen(replacement.targetName);
  const char* leaf = replacement.targetName;
  // A drive's colon ends the folder part too: "C:a.txt" has the leaf "a.txt" and the folder part
  // "C:".
  for (const char* p = replacement.targetName; *p != '\0'; ++p) {
    if (*p == '\\' || *p == '/' || *p == ':') leaf = p + 1;
  }
  replacement.targetLeaf = leaf;
  if (*leaf == '\0' || !probeTarget(replacement.targetName, keep)) {
    discard(replacement);
    return false;
  }

  replacement.temporaryPath = replacement.targetName + length + 1;
  // The separator stays in the folder part: for "dir\a.txt" the length is 4, and the temporary
  // path starts with "dir\.kvat". The same folder keeps the final move on one volume.
  std::size_t folderLength = static_cast<std::size_t>(leaf - replacement.targetName);
  std::memcpy(replacement.temporaryPath, replacement.targetName, folderLength);
  char* temporaryLeaf = replacement.temporaryPath + folderLength;
  for (int attempt = 0; attempt < kNameAttempts && replacement.handle < 0; ++attempt) {
    makeTemporaryName(replacement, temporaryLeaf);
    // DELETE access and delete sharing let the console handler remove the file while it is still
    // open. CREATE_NEW fails on a taken name instead of opening that file.
    HANDLE file = ::CreateFileA(replacement.temporaryPath, GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      // Only a taken name is worth another attempt.
      if (::GetLastError() != ERROR_FILE_EXISTS) break;
      continue;
    }
    // From here the descriptor owns the handle, and _close closes both; CloseHandle is right only
    // when this call fails. Binary mode keeps line ends as they are given.
    replacement.handle = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (replacement.handle < 0) {
      ::CloseHandle(file);
      ::DeleteFileA(replacement.temporaryPath);
      break;
    }
    if (!markTemporary(placeOf(replacement))) {
      ::_close(replacement.handle);
      replacement.handle = -1;
      ::DeleteFileA(replacement.temporaryPath);
      break;
    }
  }
  if (replacement.handle < 0) {
    discard(replacement);
    return false;
  }
  return true;
}

bool writeReplacement(Replacement& replacement, const void* bytes, std::size_t size) {
  // _write returns an int, so a chunk has to stay below 2 GiB; 3 GiB go out in three writes of 1
  // GiB.
  constexpr std::size_t kLargestWrite = 1u << 30;
  const char* next = static_cast<const char*>(bytes);
  while (size > 0 && !replacement.failed) {
    unsigned chunk = static_cast<unsigned>(size < kLargestWrite ? size : kLargestWrite);
    int written = ::_write(replacement.handle, next, chunk);
    // Zero bytes written counts as a failure too, or the loop might never end.
    if (written <= 0) {
      replacement.failed = true;
      break;
    }
    next += written;
    size -= static_cast<std::size_t>(written);
  }
  return !replacement.failed;
}

bool closeReplacement(Replacement& replacement) {
  if (replacement.handle >= 0 && ::_close(replacement.handle) != 0) replacement.failed = true;
  replacement.handle = -1;
  return !replacement.failed;
}

bool commitReplacement(Replacement& replacement) {
  bool ok = closeReplacement(replacement);
  if (ok && !::MoveFileExA(replacement.temporaryPath, replacement.targetName, MOVEFILE_REPLACE_EXISTING)) ok = false;
  if (!ok) ::DeleteFileA(replacement.temporaryPath);
  // Must come before discard, which frees the path that the mark points to.
  unmarkTemporary(placeOf(replacement));
  discard(replacement);
  return ok;
}

void abandonReplacement(Replacement& replacement) {
  // A null name means that nothing is under way, so a fresh object can be abandoned or destroyed
  // without effect.
  if (replacement.targetName == nullptr) return;
  if (replacement.handle >= 0) ::_close(replacement.handle);
  replacement.handle = -1;
  ::DeleteFileA(replacement.temporaryPath);
  unmarkTemporary(placeOf(replacement));
  discard(replacement);
}

Replacement::~Replacement() { abandonReplacement(*this); }
