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

// Writes the component name[start, end) upper-cased into out[start, end);
// false when that is the spelling out holds there already.
bool putUpperCase(const char* name, char* out, std::size_t start, std::size_t end) {
  bool changed = false;
  for (std::size_t i = start; i < end; ++i) {
    char c = name[i] >= 'a' && name[i] <= 'z' ? static_cast<char>(name[i] - 'a' + 'A') : name[i];
    changed = changed || c != out[i];
    out[i] = c;
  }
  return changed;
}

// True when out[0, end) names an existing entry.
bool prefixExists(char* out, std::size_t end) {
  char saved = out[end];
  out[end] = '\0';
  bool present = exists(out);
  out[end] = saved;
  return present;
}

}  // namespace

void resolveDosName(const char* name, char* out) {
  std::size_t length = std::strlen(name);
  typedSpelling(name, out);
  // When the whole typed spelling exists, so does each of its components.
  if (length == 0 || exists(out)) return;
  std::size_t start = 0;
  while (start < length) {
    std::size_t end = start;
    while (end < length && name[end] != '/') ++end;
    // Entries longer than a folder can list never exist; skip the search.
    bool present = false;
    if (end > start && end - start < 256) {
      present = prefixExists(out, end);
      if (!present && putUpperCase(name, out, start, end)) present = prefixExists(out, end);
      if (!present) {
        std::memcpy(out + start, name + start, end - start);
        matchComponent(out, start, end);
      }
    } else {
      std::memcpy(out + start, name + start, end - start);
    }
    start = end + 1;
  }
}
