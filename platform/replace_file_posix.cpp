#include "platform/replace_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_name.h"

namespace {

constexpr char kTemporarySuffix[] = ".tmpXXXXXX";

// Releases the names; the temporary file is closed and gone by now.
void discard(Replacement& replacement) {
  std::free(replacement.targetName);
  std::free(replacement.temporaryName);
  replacement = Replacement{};
}

}  // namespace

bool beginReplacement(const char* name, Replacement& replacement) {
  replacement = Replacement{};
  std::size_t length = std::strlen(name);
  replacement.targetName = static_cast<char*>(std::malloc(length + 1));
  replacement.temporaryName = static_cast<char*>(std::malloc(length + sizeof kTemporarySuffix));
  if (replacement.targetName == nullptr || replacement.temporaryName == nullptr) {
    discard(replacement);
    return false;
  }
  resolveDosName(name, replacement.targetName);

  // Open the target in place, as a plain truncating open would, to ask the
  // host whether it may be written; nothing is truncated here.
  mode_t mode = S_IRUSR | S_IWUSR;
  int probe = ::open(replacement.targetName, O_WRONLY | O_NOCTTY | O_NONBLOCK);
  if (probe >= 0) {
    struct stat info;
    bool regular = ::fstat(probe, &info) == 0 && S_ISREG(info.st_mode);
    ::close(probe);
    if (!regular) {
      discard(replacement);
      return false;
    }
    mode = info.st_mode & 07777;
  } else if (errno != ENOENT) {
    discard(replacement);
    return false;
  }

  std::memcpy(replacement.temporaryName, replacement.targetName, length);
  std::memcpy(replacement.temporaryName + length, kTemporarySuffix, sizeof kTemporarySuffix);
  replacement.handle = ::mkstemp(replacement.temporaryName);
  if (replacement.handle < 0) {
    discard(replacement);
    return false;
  }
  if (::fchmod(replacement.handle, mode) != 0) replacement.failed = true;
  return true;
}

bool writeReplacement(Replacement& replacement, const void* bytes, std::size_t size) {
  const char* next = static_cast<const char*>(bytes);
  while (size > 0 && !replacement.failed) {
    ssize_t written = ::write(replacement.handle, next, size);
    if (written < 0 && errno == EINTR) continue;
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
  if (::close(handle) != 0) ok = false;
  if (ok && ::rename(replacement.temporaryName, replacement.targetName) != 0) ok = false;
  if (!ok) ::unlink(replacement.temporaryName);
  discard(replacement);
  return ok;
}
