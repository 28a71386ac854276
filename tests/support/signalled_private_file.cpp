// Stands in for platform/private_file_common.cpp in the build of kvat2po
// that a signal interrupts while its PO file stands written in the private
// folder: the signal numbered KVAT_SIGNAL_WHILE_WRITTEN in the environment
// comes before the file would be read back. A run it does not end fails.
#include <csignal>
#include <cstdlib>

#include "platform/private_file.h"

bool takePrivateFile(PrivateFile& file, std::string& bytes) {
  if (const char* number = std::getenv("KVAT_SIGNAL_WHILE_WRITTEN")) std::raise(std::atoi(number));
  bytes.clear();
  removePrivateFile(file);
  return false;
}
