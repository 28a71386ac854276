#include "platform/private_file.h"

#include <cstdlib>
#include <vector>

#include <unistd.h>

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
