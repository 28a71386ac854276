#include "platform/dos_name.h"

#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace {

bool exists(const char* path) {
  struct stat info;
  return ::lstat(path, &info) == 0;
}

// Replaces the component at out[start, end) by the matching entry of its
// folder (the smallest such name, so that the choice does not depend on the
// order of the folder). The folder is the part of `out` before `start`.
void matchComponent(char* out, std::size_t start, std::size_t end) {
  char saved = out[end];
  out[end] = '\0';
  const char* component = out + start;
  DIR* folder = nullptr;
  if (start == 0) {
    folder = ::opendir(".");
  } else {
    char separator = out[start - 1];
    out[start - 1] = '\0';
    folder = ::opendir(start == 1 ? "/" : out);
    out[start - 1] = separator;
  }
  if (folder != nullptr) {
    char best[256] = {};
    bool found = false;
    std::size_t length = end - start;
    while (struct dirent* entry = ::readdir(folder)) {
      if (std::strlen(entry->d_name) != length || !equalIgnoringAsciiCase(entry->d_name, component)) continue;
      if (!found || std::strcmp(entry->d_name, best) < 0) {
        std::memcpy(best, entry->d_name, length + 1);
        found = true;
      }
    }
    ::closedir(folder);
    if (found) std::memcpy(out + start, best, length);
  }
  out[end] = saved;
}

}  // namespace

void resolveDosName(const char* name, char* out) {
  std::size_t length = std::strlen(name);
  std::memcpy(out, name, length + 1);
  if (length == 0 || exists(out)) return;
  std::size_t start = 0;
  while (start < length) {
    std::size_t end = start;
    while (end < length && out[end] != '/') ++end;
    // Entries longer than a folder can list never match; skip the search.
    if (end > start && end - start < 256) {
      char saved = out[end];
      out[end] = '\0';
      bool present = exists(out);
      out[end] = saved;
      if (!present) matchComponent(out, start, end);
    }
    start = end + 1;
  }
}
