#include "platform/dos_name.h"

#include <cstring>

// The Windows file systems ignore letter case themselves.
void resolveDosName(const char* name, char* out) {
  std::memcpy(out, name, std::strlen(name) + 1);
}
