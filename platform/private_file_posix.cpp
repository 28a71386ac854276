/*
 * Makes a folder and an empty file in it, and reaches both through folder handles kept in
 * PrivateFile, so that later steps do not depend on the path leading to the same place.
 * createPrivateFile comes first and records the file's device and inode; openPrivateFile and
 * copyStandardInput compare what they open with that record. removePrivateFile ends the sequence
 * by deleting both, clearing their marks and closing the handles.
 */
#include "platform/private_file.h"

#include <cstdlib>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/temporary_marks.h"

namespace {

constexpr char kFileName[] = "catalog";

int openFolder(const char* name) {
  int flags = O_DIRECTORY | O_CLOEXEC;
#ifdef O_PATH
  // Such a handle only names the folder for the calls that take one, and needs no read permission
  // on it.
  flags |= O_PATH;
#else
  flags |= O_RDONLY;
#endif
  return ::open(name, flags);
}

TemporaryPlace filePlace(const PrivateFile& file) {
  TemporaryPlace place;
  place.folder = file.folderHandle;
  place.name = kFileName;
  return place;
}

TemporaryPlace folderPlace(const PrivateFile& file) {
  TemporaryPlace place;
  place.folder = file.parentHandle;
  // The mark takes the name within the parent: "/tmp/kvat-ab12cd" gives "kvat-ab12cd", whose 11
  // characters and NUL fit kMarkedNameSize.
  place.name = file.folder.c_str() + file.folder.rfind('/') + 1;
  place.isFolder = true;
  return place;
}

void closeHandles(PrivateFile& file) {
  if (file.folderHandle >= 0) ::close(file.folderHandle);
  if (file.parentHandle >= 0) ::close(file.parentHandle);
  file.folderHandle = -1;
  file.parentHandle = -1;
}

// True when no one but this user and the superuser can change what
// `folder` (by its real name) and each folder above it hold.
bool othersCannotChange(const std::string& folder) {
  char* real = ::realpath(folder.c_str(), nullptr);
  if (real == nullptr) return true;  // not there: the run fails when the folder is made
  std::string name = real;
  std::free(real);
  uid_t user = ::geteuid();
  for (;;) {
    struct stat info;
    if (::stat(name.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    if (info.st_uid != user && info.st_uid != 0) return false;
    // The sticky bit keeps others from renaming or removing entries they do not own, so /tmp with
    // mode 1777 passes while a folder with mode 0777 fails.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0) return false;
    if (name == "/") return true;
    std::size_t slash = name.rfind('/');
    // "/var/tmp" is followed by "/var", then by "/", where the walk ends.
    name = slash == 0 ? "/" : name.substr(0, slash);
  }
}

}  // namespace

PrivateFileOutcome createPrivateFile(PrivateFile& file) {
  const char* temporary = std::getenv("TMPDIR");
  // An unset, empty or relative TMPDIR falls back to /tmp.
  file.parent = temporary != nullptr && *temporary == '/' ? temporary : "/tmp";
  if (!othersCannotChange(file.parent)) return PrivateFileOutcome::othersMayChange;
  file.parentHandle = openFolder(file.parent.c_str());
  if (file.parentHandle < 0) return PrivateFileOutcome::notMade;
  std::string pattern = file.parent + "/kvat-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // Held until the function returns, so that no ending signal comes between making the folder or
  // file and marking it.
  EndingSignalHold hold;
  // mkdtemp makes the folder with mode 0700, under a name no one had.
  if (::mkdtemp(name.data()) == nullptr) {
    closeHandles(file);
    return PrivateFileOutcome::notMade;
  }
  file.folder = name.data();
  file.path = file.folder + "/" + kFileName;
  file.folderHandle = openFolder(file.folder.c_str());
  if (file.folderHandle < 0 || !markTemporary(folderPlace(file))) {
    ::rmdir(file.folder.c_str());
    closeHandles(file);
    return PrivateFileOutcome::notMade;
  }
  if (!markTemporary(filePlace(file))) {
    // The folder is already marked here, so undoing goes through removePrivateFile, which clears
    // that mark too; its own hold nests in this one.
    removePrivateFile(file);
    return PrivateFileOutcome::notMade;
  }
  int handle = ::openat(file.folderHandle, kFileName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  struct stat made;
  bool identified = handle >= 0 && ::fstat(handle, &made) == 0;
  if (handle >= 0) ::close(handle);
  if (!identified) {
    removePrivateFile(file);
    return PrivateFileOutcome::notMade;
  }
  // Device and inode together tell this file from another put under the same name later.
  file.identity = {static_cast<std::uint64_t>(made.st_dev), static_cast<std::uint64_t>(made.st_ino), true};
  return PrivateFileOutcome::made;
}

std::FILE* openPrivateFile(const PrivateFile& file) {
  int handle = ::openat(file.folderHandle, kFileName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (handle < 0) return nullptr;
  struct stat opened;
  FileIdentity identity;
  if (::fstat(handle, &opened) == 0) {
    identity = {static_cast<std::uint64_t>(opened.st_dev), static_cast<std::uint64_t>(opened.st_ino), true};
  }
  std::FILE* stream = sameFileIdentity(identity, file.identity) ? ::fdopen(handle, "rb") : nullptr;
  // fdopen takes the handle over only when it succeeds; otherwise it is still to be closed here.
  if (stream == nullptr) ::close(handle);
  return stream;
}

InputCopy copyStandardInput(const PrivateFile& file, std::uint64_t limit) {
  int handle = ::openat(file.folderHandle, kFileName, O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  std::FILE* stream = nullptr;
  if (handle >= 0) {
    struct stat opened;
    FileIdentity identity;
    if (::fstat(handle, &opened) == 0) {
      identity = {static_cast<std::uint64_t>(opened.st_dev), static_cast<std::uint64_t>(opened.st_ino), true};
    }
    stream = sameFileIdentity(identity, file.identity) ? ::fdopen(handle, "wb") : nullptr;
    if (stream == nullptr) ::close(handle);
  }
  return copyIntoPrivateFile(stdin, stream, limit);
}

void removePrivateFile(PrivateFile& file) {
  EndingSignalHold hold;
  ::unlinkat(file.folderHandle, kFileName, 0);
  ::unlinkat(file.parentHandle, folderPlace(file).name, AT_REMOVEDIR);
  // The marks are found by folder handle and name, so they are cleared before closeHandles sets
  // the handles to -1.
  unmarkTemporary(filePlace(file));
  unmarkTemporary(folderPlace(file));
  closeHandles(file);
}
