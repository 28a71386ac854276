#include "platform/private_file.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <unistd.h>

namespace {

bool readWhole(const char* name, std::string& bytes) {
  std::FILE* file = std::fopen(name, "rb");
  if (file == nullptr) return false;
  char block[16 * 1024];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, got);
  bool read = std::ferror(file) == 0;
  std::fclose(file);
  return read;
}

}  // namespace

bool createPrivateFile(PrivateFile& file) {
  const char* temporary = std::getenv("TMPDIR");
  std::string pattern = temporary != nullptr && *temporary == '/' ? temporary : "/tmp";
  pattern += "/kvat-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkdtemp makes the folder with mode 0700, under a name no one had.
  if (::mkdtemp(name.data()) == nullptr) return false;
  file.folder = name.data();
  file.path = file.folder + "/catalog";
  return true;
}

bool takePrivateFile(PrivateFile& file, std::string& bytes) {
  bytes.clear();
  bool read = readWhole(file.path.c_str(), bytes);
  ::unlink(file.path.c_str());
  ::rmdir(file.folder.c_str());
  return read;
}
