/*
 * Finds where a path's last part begins; "a/b" gives 2.
 */
#include "platform/path_name.h"

#include <cstring>

std::size_t fileNameStart(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash == nullptr ? 0 : static_cast<std::size_t>(slash + 1 - path);
}
