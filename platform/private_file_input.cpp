/*
 * Copies a stream into the private file up to a byte limit, and closes the target on every path
 * once it is given.
 */
#include "platform/private_file.h"

#include <cstdio>

InputCopy copyIntoPrivateFile(std::FILE* from, std::FILE* to, std::uint64_t limit) {
  if (to == nullptr) return InputCopy::notWritten;
  InputCopy outcome = InputCopy::copied;
  std::uint64_t taken = 0;
  char block[64 * 1024];
  std::size_t got;
  while (outcome == InputCopy::copied && (got = std::fread(block, 1, sizeof block, from)) > 0) {
    taken += got;
    if (taken > limit) {
      outcome = InputCopy::tooLarge;
    } else if (std::fwrite(block, 1, got, to) != got) {
      outcome = InputCopy::notWritten;
    }
  }
  if (outcome == InputCopy::copied && std::ferror(from) != 0) outcome = InputCopy::notRead;
  // Closing flushes buffered bytes, so a full disk may show only here; an earlier failure keeps
  // its own outcome.
  if (std::fclose(to) != 0 && outcome == InputCopy::copied) outcome = InputCopy::notWritten;
  return outcome;
}
