#include "platform/replace_file.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_name.h"

namespace {

constexpr char kTemporaryPrefix[] = ".kvat";
constexpr std::size_t kUniqueDigits = 8;
constexpr int kNameAttempts = 100;
constexpr mode_t kPermissionBits = 0777;
constexpr mode_t kNewFileMode = 0666;  // the umask takes its share
static_assert(sizeof kTemporaryPrefix - 1 + kUniqueDigits < kTemporaryNameSize);

// The signals that end a run from outside; a temporary file must not
// outlive them.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The temporary files that exist now, for the signal handler. Slots change
// only while the ending signals are blocked.
struct LiveTemporary {
  volatile std::sig_atomic_t live = 0;
  int folder = -1;
  char name[kTemporaryNameSize] = {};
};
LiveTemporary liveTemporaries[4];
bool handlersInstalled = false;

void removeTemporariesAndEnd(int signalNumber) {
  for (LiveTemporary& temporary : liveTemporaries) {
    if (temporary.live) ::unlinkat(temporary.folder, temporary.name, 0);
  }
  // End by the same signal, so that the caller learns what ended the run.
  struct sigaction standard = {};
  standard.sa_handler = SIG_DFL;
  ::sigaction(signalNumber, &standard, nullptr);
  ::raise(signalNumber);
}

// Installs the handler for each ending signal that is not ignored (a run
// started to ignore hang-ups keeps ignoring them).
void installHandlers() {
  if (handlersInstalled) return;
  handlersInstalled = true;
  for (int signalNumber : kEndingSignals) {
    struct sigaction old = {};
    if (::sigaction(signalNumber, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction handler = {};
    handler.sa_handler = removeTemporariesAndEnd;
    sigemptyset(&handler.sa_mask);
    for (int other : kEndingSignals) sigaddset(&handler.sa_mask, other);
    ::sigaction(signalNumber, &handler, nullptr);
  }
}

// Holds the ending signals back for a step that must not be cut in two.
class SignalBlock {
 public:
  SignalBlock() {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int signalNumber : kEndingSignals) sigaddset(&blocked, signalNumber);
    ::sigprocmask(SIG_BLOCK, &blocked, &previous_);
  }
  ~SignalBlock() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

 private:
  sigset_t previous_;
};

// Called with the ending signals blocked.
bool markLive(const Replacement& replacement) {
  for (LiveTemporary& temporary : liveTemporaries) {
    if (temporary.live) continue;
    temporary.folder = replacement.folder;
    std::memcpy(temporary.name, replacement.temporaryName, kTemporaryNameSize);
    temporary.live = 1;
    return true;
  }
  return false;
}

// Called with the ending signals blocked.
void markGone(const Replacement& replacement) {
  for (LiveTemporary& temporary : liveTemporaries) {
    if (temporary.live && temporary.folder == replacement.folder &&
        std::strcmp(temporary.name, replacement.temporaryName) == 0) {
      temporary.live = 0;
    }
  }
}

// Releases names and handles; the temporary file is closed and gone by now.
void discard(Replacement& replacement) {
  if (replacement.handle >= 0) ::close(replacement.handle);
  if (replacement.folder >= 0) ::close(replacement.folder);
  delete[] replacement.targetName;
  replacement = Replacement{};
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

// Creates the temporary file beside the target, registered for the signal
// handler; the error of the last attempt in errno when it fails.
bool createTemporary(Replacement& replacement, mode_t mode) {
  installHandlers();
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    makeTemporaryName(replacement.temporaryName);
    SignalBlock block;
    replacement.handle = ::openat(replacement.folder, replacement.temporaryName,
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
    if (replacement.handle >= 0) {
      if (!markLive(replacement)) {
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
bool openInPlace(Replacement& replacement, const struct stat& entry, const struct stat* keep) {
  if (!S_ISREG(entry.st_mode) || entry.st_nlink != 1) return false;
  replacement.handle = ::openat(replacement.folder, replacement.targetLeaf,
                                O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (replacement.handle < 0) return false;
  struct stat opened;
  if (::fstat(replacement.handle, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_nlink != 1 ||
      !sameFile(opened, entry) || (keep != nullptr && sameFile(opened, *keep))) {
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

// True when the folder is sticky and the file in the target's place belongs
// to another user (of a folder that is not ours either): such a folder lets
// no one else rename over that file, and the superuser is not bound by it.
bool stickyFolderKeepsTheName(const Replacement& replacement, const struct stat& entry) {
  struct stat folder;
  if (::fstat(replacement.folder, &folder) != 0 || (folder.st_mode & S_ISVTX) == 0) return false;
  uid_t user = ::geteuid();
  return user != 0 && entry.st_uid != user && folder.st_uid != user;
}

}  // namespace

bool beginReplacement(const char* name, Replacement& replacement, std::FILE* keep) {
  replacement = Replacement{};
  std::size_t length = std::strlen(name);
  replacement.targetName = new (std::nothrow) char[length + 1];
  if (replacement.targetName == nullptr) return false;
  resolveDosName(name, replacement.targetName);
  if (!openFolder(replacement)) {
    discard(replacement);
    return false;
  }
  struct stat kept;
  const struct stat* keptFile = nullptr;
  if (keep != nullptr && ::fstat(::fileno(keep), &kept) == 0) keptFile = &kept;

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
    if (keptFile != nullptr && sameFile(entry, *keptFile)) {
      discard(replacement);
      return false;
    }
    // A link is replaced; what it leads to only tells whether the name may
    // be written and with which permissions.
    struct stat target = entry;
    bool reached = !S_ISLNK(entry.st_mode) || ::fstatat(replacement.folder, replacement.targetLeaf, &target, 0) == 0;
    if (reached) {
      if (!S_ISREG(target.st_mode) ||
          ::faccessat(replacement.folder, replacement.targetLeaf, W_OK, AT_EACCESS) != 0) {
        discard(replacement);
        return false;
      }
      mode = target.st_mode & kPermissionBits;
      keepMode = true;
    } else if (errno != ENOENT) {
      discard(replacement);
      return false;
    }
  }

  if (exists && stickyFolderKeepsTheName(replacement, entry)) {
    if (!openInPlace(replacement, entry, keptFile)) {
      discard(replacement);
      return false;
    }
    return true;
  }
  if (!createTemporary(replacement, mode)) {
    bool folderRefuses = errno == EACCES || errno == EPERM || errno == EROFS;
    if (!(exists && folderRefuses && openInPlace(replacement, entry, keptFile))) {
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

bool commitReplacement(Replacement& replacement) {
  bool ok = !replacement.failed;
  int handle = replacement.handle;
  replacement.handle = -1;
  if (::close(handle) != 0) ok = false;
  if (!replacement.inPlace) {
    SignalBlock block;
    if (ok && ::renameat(replacement.folder, replacement.temporaryName, replacement.folder,
                         replacement.targetLeaf) != 0) {
      ok = false;
    }
    if (!ok) ::unlinkat(replacement.folder, replacement.temporaryName, 0);
    markGone(replacement);
  }
  discard(replacement);
  return ok;
}

void abandonReplacement(Replacement& replacement) {
  if (replacement.targetName == nullptr) return;
  ::close(replacement.handle);
  replacement.handle = -1;
  if (!replacement.inPlace) {
    SignalBlock block;
    ::unlinkat(replacement.folder, replacement.temporaryName, 0);
    markGone(replacement);
  }
  discard(replacement);
}
