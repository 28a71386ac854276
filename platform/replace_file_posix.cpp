#include "platform/replace_file.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_name.h"
#include "platform/temporary_marks.h"

namespace {

constexpr char kTemporaryPrefix[] = ".kvat";
constexpr std::size_t kUniqueDigits = 8;
constexpr int kNameAttempts = 100;
constexpr mode_t kPermissionBits = 0777;
constexpr mode_t kNewFileMode = 0666;  // the umask takes its share
static_assert(sizeof kTemporaryPrefix - 1 + kUniqueDigits < kTemporaryNameSize);

static_assert(kTemporaryNameSize <= kMarkedNameSize);

TemporaryPlace placeOf(const Replacement& replacement) {
  TemporaryPlace place;
  place.folder = replacement.folder;
  place.name = replacement.temporaryName;
  return place;
}

// Releases names and handles; the temporary file is closed and gone by now.
void discard(Replacement& replacement) {
  if (replacement.handle >= 0) ::close(replacement.handle);
  if (replacement.folder >= 0) ::close(replacement.folder);
  delete[] replacement.targetName;
  replacement.clear();
}

// Opens the folder of the target and points targetLeaf at its last component.
bool openFolder(Replacement& replacement) {
  char* slash = std::strrchr(replacement.targetName, '/');
  int flags = O_DIRECTORY | O_CLOEXEC;
#ifdef O_PATH
  flags |= O_PATH;  // a folder that may not be listed still takes names
#else
  flags |= O_RDONLY;
#endif
  if (slash == nullptr) {
    replacement.targetLeaf = replacement.targetName;
    replacement.folder = ::open(".", flags);
  } else if (slash == replacement.targetName) {
    replacement.targetLeaf = slash + 1;
    replacement.folder = ::open("/", flags);
  } else {
    replacement.targetLeaf = slash + 1;
    *slash = '\0';
    replacement.folder = ::open(replacement.targetName, flags);
    *slash = '/';
  }
  return replacement.folder >= 0 && *replacement.targetLeaf != '\0';
}

bool sameFile(const struct stat& left, const struct stat& right) {
  return left.st_dev == right.st_dev && left.st_ino == right.st_ino;
}

// True when `entry` may be the file to keep: it is, or its identity is unknown.
bool isKept(const struct stat& entry, const FileIdentity* keep) {
  if (keep == nullptr) return false;
  FileIdentity identity{static_cast<std::uint64_t>(entry.st_dev), static_cast<std::uint64_t>(entry.st_ino), true};
  return !keep->known || sameFileIdentity(identity, *keep);
}

// A new temporary name in `out`; the digits differ from run to run and from
// call to call.
void makeTemporaryName(char* out) {
  static std::uint32_t counter = 0;
  struct timespec now = {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::uint32_t value = static_cast<std::uint32_t>(::getpid()) * 2654435761u ^
                        static_cast<std::uint32_t>(now.tv_nsec) ^ static_cast<std::uint32_t>(now.tv_sec) * 40503u ^
                        ++counter * 2246822519u;
  std::memcpy(out, kTemporaryPrefix, sizeof kTemporaryPrefix - 1);
  char* digits = out + sizeof kTemporaryPrefix - 1;
  for (std::size_t i = kUniqueDigits; i-- > 0; value >>= 4) digits[i] = "0123456789abcdef"[value & 0xF];
  digits[kUniqueDigits] = '\0';
}

// Creates the temporary file beside the target, marked for the signal
// handler; the error of the last attempt in errno when it fails.
bool createTemporary(Replacement& replacement, mode_t mode) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    makeTemporaryName(replacement.temporaryName);
    EndingSignalHold hold;
    replacement.handle = ::openat(replacement.folder, replacement.temporaryName,
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
    if (replacement.handle >= 0) {
      if (!markTemporary(placeOf(replacement))) {
        ::close(replacement.handle);
        ::unlinkat(replacement.folder, replacement.temporaryName, 0);
        replacement.handle = -1;
        errno = EMFILE;
        return false;
      }
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// Opens the target itself for writing, as the last way left: only a regular
// file with no other link, never through a link, never `keep`, and with no
// set-ID or sticky bit left on it.
bool openInPlace(Replacement& replacement, const struct stat& entry, const FileIdentity* keep) {
  if (!S_ISREG(entry.st_mode) || entry.st_nlink != 1) return false;
  replacement.handle = ::openat(replacement.folder, replacement.targetLeaf,
                                O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (replacement.handle < 0) return false;
  struct stat opened;
  if (::fstat(replacement.handle, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_nlink != 1 ||
      !sameFile(opened, entry) || isKept(opened, keep)) {
    return false;
  }
  if ((opened.st_mode & ~kPermissionBits & 07777) != 0 &&
      ::fchmod(replacement.handle, opened.st_mode & kPermissionBits) != 0) {
    return false;
  }
  if (::ftruncate(replacement.handle, 0) != 0) return false;
  replacement.inPlace = true;
  return true;
}

// True when the folder is sticky and what stands in the target's place
// belongs to another user. That user may have put it there for this name:
// written in place it stays theirs, and a new file renamed over it would
// take its permission bits; either way they could read what is written.
bool anotherUsersInStickyFolder(const Replacement& replacement, const struct stat& entry) {
  struct stat folder;
  if (::fstat(replacement.folder, &folder) != 0) return true;
  return (folder.st_mode & S_ISVTX) != 0 && entry.st_uid != ::geteuid();
}

}  // namespace

bool beginReplacement(const char* name, Replacement& replacement, const FileIdentity* keep, InPlace inPlace) {
  // One that is still under way goes first.
  abandonReplacement(replacement);
  std::size_t length = std::strlen(name);
  replacement.targetName = new (std::nothrow) char[length + 1];
  if (replacement.targetName == nullptr) return false;
  resolveDosName(name, replacement.targetName);
  if (!openFolder(replacement)) {
    discard(replacement);
    return false;
  }

  // What stands in the target's place decides, looked at without opening it.
  mode_t mode = kNewFileMode;
  bool keepMode = false;
  struct stat entry;
  bool exists = ::fstatat(replacement.folder, replacement.targetLeaf, &entry, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && errno != ENOENT) {
    discard(replacement);
    return false;
  }
  if (exists) {
    bool refused = isKept(entry, keep) || anotherUsersInStickyFolder(replacement, entry);
    if (S_ISLNK(entry.st_mode)) {
      // A link is replaced whatever it leads to, if anywhere; a regular file
      // it reaches only lends the new file its permission bits.
      struct stat target;
      if (::fstatat(replacement.folder, replacement.targetLeaf, &target, 0) == 0 && S_ISREG(target.st_mode)) {
        mode = target.st_mode & kPermissionBits;
        keepMode = true;
      }
    } else if (!S_ISREG(entry.st_mode) ||
               ::faccessat(replacement.folder, replacement.targetLeaf, W_OK, AT_EACCESS) != 0) {
      refused = true;
    } else {
      mode = entry.st_mode & kPermissionBits;
      keepMode = true;
    }
    if (refused) {
      discard(replacement);
      return false;
    }
  }

  if (!createTemporary(replacement, mode)) {
    bool folderRefuses = errno == EACCES || errno == EPERM || errno == EROFS;
    if (!(inPlace == InPlace::allowed && exists && folderRefuses && openInPlace(replacement, entry, keep))) {
      discard(replacement);
      return false;
    }
    return true;
  }
  // The umask had its say on the creation; an old file's bits stand as they were.
  if (keepMode && ::fchmod(replacement.handle, mode) != 0) replacement.failed = true;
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

bool closeReplacement(Replacement& replacement) {
  if (replacement.handle >= 0 && ::close(replacement.handle) != 0) replacement.failed = true;
  replacement.handle = -1;
  return !replacement.failed;
}

bool commitReplacement(Replacement& replacement) {
  bool ok = closeReplacement(replacement);
  if (!replacement.inPlace) {
    EndingSignalHold hold;
    if (ok && ::renameat(replacement.folder, replacement.temporaryName, replacement.folder,
                         replacement.targetLeaf) != 0) {
      ok = false;
    }
    if (!ok) ::unlinkat(replacement.folder, replacement.temporaryName, 0);
    unmarkTemporary(placeOf(replacement));
  }
  discard(replacement);
  return ok;
}

void abandonReplacement(Replacement& replacement) {
  if (replacement.targetName == nullptr) return;
  if (replacement.handle >= 0) ::close(replacement.handle);
  replacement.handle = -1;
  if (!replacement.inPlace) {
    EndingSignalHold hold;
    ::unlinkat(replacement.folder, replacement.temporaryName, 0);
    unmarkTemporary(placeOf(replacement));
  }
  discard(replacement);
}

Replacement::~Replacement() { abandonReplacement(*this); }
