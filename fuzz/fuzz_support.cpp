/*
 * Gives the fuzz targets their files through plain POSIX calls. The first visit makes the scratch
 * folder, later ones reuse it, and the relative names passed to the file helpers land there as
 * long as the visit lives. Nearly every failed system call ends in fail(), so a target needs no
 * error handling of its own.
 */
#include "fuzz/fuzz_support.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fuzz_support {

namespace {

std::string makeScratchFolder() {
  struct stat info;
  std::string base = ::stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm" : "/tmp";
  std::string pattern = base + "/kvat-fuzz-XXXXXX";
  // mkdtemp replaces the six X's in place, so the pattern becomes the folder's name.
  if (::mkdtemp(pattern.data()) == nullptr) fail("cannot make the scratch folder");
  return pattern;
}

void removeScratchFolder() {
  std::error_code error;
  std::filesystem::remove_all(scratchFolder(), error);
}

}  // namespace

const std::string& scratchFolder() {
  static const std::string folder = makeScratchFolder();
  // Registered after the string is built, so at exit the handler runs before the string is
  // destroyed and can still read the name.
  static const bool cleanup = std::atexit(removeScratchFolder) == 0;
  (void)cleanup;
  return folder;
}

// The old folder is held as an open descriptor, which leads back without its path.
ScratchVisit::ScratchVisit() : home_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (home_ < 0 || ::chdir(scratchFolder().c_str()) != 0) fail("cannot enter the scratch folder");
}

ScratchVisit::~ScratchVisit() {
  if (::fchdir(home_) != 0) fail("cannot leave the scratch folder");
  ::close(home_);
}

void writeWholeFile(const char* name, const std::uint8_t* bytes, std::size_t size) {
  int handle = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (handle < 0) fail("cannot create an input file");
  std::size_t done = 0;
  while (done < size) {
    ssize_t written = ::write(handle, bytes + done, size - done);
    if (written < 0 && errno == EINTR) continue;
    // A write of nothing counts as failure; otherwise the loop might never end.
    if (written <= 0) fail("cannot write an input file");
    done += static_cast<std::size_t>(written);
  }
  if (::close(handle) != 0) fail("cannot close an input file");
}

std::string readWholeFile(const char* name, bool& exists) {
  std::string bytes;
  int handle = ::open(name, O_RDONLY | O_CLOEXEC);
  exists = handle >= 0;
  if (!exists) return bytes;
  char block[4096];
  for (;;) {
    ssize_t got = ::read(handle, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) fail("cannot read an output file");
    if (got == 0) break;
    bytes.append(block, static_cast<std::size_t>(got));
  }
  ::close(handle);
  return bytes;
}

std::size_t referenceFileSize(const std::uint8_t* bytes, std::size_t size) {
  if (size < 2) return size;
  // A count of 2 promises 18 bytes, two for the count and eight for each record.
  std::size_t promised = 2 + 8 * static_cast<std::size_t>(bytes[0] | (bytes[1] << 8));
  return promised < size ? promised : size;
}

void removeFile(const char* name) {
  if (::unlink(name) != 0 && errno != ENOENT) fail("cannot remove a file");
}

void fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  // Aborting skips the exit handlers, so the scratch folder stays behind.
  std::abort();
}

}  // namespace fuzz_support
