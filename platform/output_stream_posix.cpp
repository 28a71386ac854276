#include "platform/output_stream.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/console_host.h"

namespace {

// Links followed at most, as the system's own limit for a path.
constexpr int kMaxLinks = 40;

// The number of the open stream that `name` names, or -1.
int streamNumberOf(const std::string& name) {
  if (name == "/dev/stdin") return 0;
  if (name == "/dev/stdout") return 1;
  if (name == "/dev/stderr") return 2;
  std::string digits;
  for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    if (name.rfind(prefix, 0) == 0) digits = name.substr(std::strlen(prefix));
  }
  if (digits.empty() || digits.size() > 9) return -1;
  int number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    number = number * 10 + (c - '0');
  }
  return number;
}

std::string folderOf(const std::string& name) {
  std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

// True when `name` is a link that another user owns in a sticky folder: its
// owner chose where it leads, which is not to be followed.
bool anotherUsersLinkInStickyFolder(const std::string& name) {
  struct stat entry;
  struct stat folder;
  if (::lstat(name.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) return false;
  if (::stat(folderOf(name).c_str(), &folder) != 0) return true;
  return (folder.st_mode & S_ISVTX) != 0 && entry.st_uid != ::geteuid();
}

// The stream number `name` leads to through the links it is made of at its
// end, or -1.
int streamNumberReached(const char* name) {
  std::string current = name;
  for (int links = 0; links <= kMaxLinks; ++links) {
    int number = streamNumberOf(current);
    if (number >= 0) return number;
    char target[PATH_MAX];
    ssize_t length = ::readlink(current.c_str(), target, sizeof target - 1);
    if (length <= 0) return -1;
    target[length] = '\0';
    current = target[0] == '/' ? std::string(target) : folderOf(current) + "/" + target;
  }
  return -1;
}

}  // namespace

OutputStream::~OutputStream() { close(); }

OutputLead OutputStream::open(const char* name) {
  close();
  if (anotherUsersLinkInStickyFolder(name)) return OutputLead::file;
  int number = streamNumberReached(name);
  if (number >= 0) {
    int flags = ::fcntl(number, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) return OutputLead::unopenable;
    handle_ = number;
    own_ = false;
    return OutputLead::stream;
  }
  struct stat target;
  if (::stat(name, &target) != 0 || !(S_ISCHR(target.st_mode) || S_ISFIFO(target.st_mode))) return OutputLead::file;
  // Never waits: a FIFO that no one reads refuses at once.
  int handle = ::open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (handle < 0) return errno == ENXIO && S_ISFIFO(target.st_mode) ? OutputLead::noReader : OutputLead::unopenable;
  struct stat opened;
  // What stands there now decides: a file put in its place meanwhile is
  // replaced whole like any other.
  if (::fstat(handle, &opened) != 0 || !(S_ISCHR(opened.st_mode) || S_ISFIFO(opened.st_mode))) {
    ::close(handle);
    return OutputLead::file;
  }
  int flags = ::fcntl(handle, F_GETFL);
  if (flags < 0 || ::fcntl(handle, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(handle);
    return OutputLead::unopenable;
  }
  handle_ = handle;
  own_ = true;
  return OutputLead::stream;
}

bool OutputStream::write(const char* bytes, std::size_t size) {
  if (handle_ == STDOUT_FILENO) return writeStandardStream(ConsoleStream::standardOutput, bytes, size);
  if (handle_ == STDERR_FILENO) return writeStandardStream(ConsoleStream::standardError, bytes, size);
  while (size > 0) {
    ssize_t written = ::write(handle_, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool OutputStream::close() {
  bool closed = true;
  if (own_ && handle_ >= 0) closed = ::close(handle_) == 0;
  handle_ = -1;
  own_ = false;
  return closed;
}
