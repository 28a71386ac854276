#include "platform/replace_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include "platform/dos_name.h"

namespace {

constexpr char kTemporarySuffix[] = ".tmp";
constexpr std::size_t kUniqueDigits = 8;
constexpr int kNameAttempts = 64;

// Releases the names; the temporary file is closed and gone by now.
void discard(Replacement& replacement) {
  std::free(replacement.targetName);
  std::free(replacement.temporaryName);
  replacement = Replacement{};
}

// Writes `value` as hexadecimal digits into `digits`, filling all of them.
void writeHexDigits(char* digits, std::uint32_t value) {
  for (std::size_t i = kUniqueDigits; i-- > 0; value >>= 4) digits[i] = "0123456789abcdef"[value & 0xF];
}

// Whether `name` may be replaced, asked as the POSIX side does by opening the
// target for writing in place: a read-only file, a folder or a device may
// not; a missing target may be created.
bool probeTarget(const char* name) {
  HANDLE probe = ::CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
  // Devices (NUL, CON, ...) open like files but are none.
  BY_HANDLE_FILE_INFORMATION information;
  bool regular = ::GetFileType(probe) == FILE_TYPE_DISK && ::GetFileInformationByHandle(probe, &information) &&
                 (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) == 0;
  ::CloseHandle(probe);
  return regular;
}

}  // namespace

bool beginReplacement(const char* name, Replacement& replacement) {
  replacement = Replacement{};
  std::size_t length = std::strlen(name);
  replacement.targetName = static_cast<char*>(std::malloc(length + 1));
  replacement.temporaryName = static_cast<char*>(std::malloc(length + sizeof kTemporarySuffix + kUniqueDigits));
  if (replacement.targetName == nullptr || replacement.temporaryName == nullptr) {
    discard(replacement);
    return false;
  }
  resolveDosName(name, replacement.targetName);
  if (!probeTarget(replacement.targetName)) {
    discard(replacement);
    return false;
  }

  std::memcpy(replacement.temporaryName, replacement.targetName, length);
  std::memcpy(replacement.temporaryName + length, kTemporarySuffix, sizeof kTemporarySuffix - 1);
  char* digits = replacement.temporaryName + length + sizeof kTemporarySuffix - 1;
  digits[kUniqueDigits] = '\0';
  static std::uint32_t counter = 0;
  std::uint32_t seed = static_cast<std::uint32_t>(::GetCurrentProcessId()) * 2654435761u ^ ::GetTickCount();
  for (int attempt = 0; attempt < kNameAttempts && replacement.handle < 0; ++attempt) {
    writeHexDigits(digits, seed + counter++ * 40503u);
    replacement.handle =
        ::_open(replacement.temporaryName, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (replacement.handle < 0 && errno != EEXIST) break;
  }
  if (replacement.handle < 0) {
    discard(replacement);
    return false;
  }
  return true;
}

bool writeReplacement(Replacement& replacement, const void* bytes, std::size_t size) {
  constexpr std::size_t kLargestWrite = 1u << 30;
  const char* next = static_cast<const char*>(bytes);
  while (size > 0 && !replacement.failed) {
    unsigned chunk = static_cast<unsigned>(size < kLargestWrite ? size : kLargestWrite);
    int written = ::_write(replacement.handle, next, chunk);
    if (written <= 0) {
      replacement.failed = true;
      break;
    }
    next += written;
    size -= static_cast<std::size_t>(written);
  }
  return !replacement.failed;
}

bool commitReplacement(Replacement& replacement) {
  bool ok = !replacement.failed;
  int handle = replacement.handle;
  replacement.handle = -1;
  if (::_close(handle) != 0) ok = false;
  if (ok && !::MoveFileExA(replacement.temporaryName, replacement.targetName, MOVEFILE_REPLACE_EXISTING)) ok = false;
  if (!ok) ::DeleteFileA(replacement.temporaryName);
  discard(replacement);
  return ok;
}
