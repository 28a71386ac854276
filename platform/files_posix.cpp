#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/resolved_name.h"

std::FILE* openFileForReading(const char* name) {
  ResolvedName resolved(name);
  if (!resolved.valid()) return nullptr;
  std::FILE* file = std::fopen(resolved.get(), "rb");
  if (file == nullptr) return nullptr;
  // A folder opens as a stream here; on DOS it cannot be opened as a file.
  struct stat info;
  if (::fstat(::fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

FileIdentity identifyOpenFile(std::FILE* file) {
  FileIdentity identity;
  struct stat info;
  if (file != nullptr && ::fstat(::fileno(file), &info) == 0) {
    identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), true};
  }
  return identity;
}

bool canOpenForReading(const char* name) {
  ResolvedName resolved(name);
  if (!resolved.valid()) return false;
  int handle = ::open(resolved.get(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (handle < 0) return false;
  struct stat info;
  bool file = ::fstat(handle, &info) == 0 && !S_ISDIR(info.st_mode);
  // Nothing was read, so a failing close loses nothing.
  static_cast<void>(::close(handle));
  return file;
}

bool removeFileNamed(const char* name) {
  ResolvedName resolved(name);
  // unlink, unlike remove, never takes an empty folder of that name with it.
  return resolved.valid() && ::unlink(resolved.get()) == 0;
}

bool sameFile(const char* left, const char* right) {
  ResolvedName leftResolved(left);
  ResolvedName rightResolved(right);
  if (!leftResolved.valid() || !rightResolved.valid()) return false;
  struct stat leftInfo;
  struct stat rightInfo;
  return ::stat(leftResolved.get(), &leftInfo) == 0 && ::stat(rightResolved.get(), &rightInfo) == 0 &&
         leftInfo.st_dev == rightInfo.st_dev && leftInfo.st_ino == rightInfo.st_ino;
}
