/*
 * Writes the pieces into a replacement that takes the file's name on commit, and prints which of
 * the two steps failed, the opening or the writing.
 */
#include "files/whole_file.h"

#include "cli/message.h"
#include "platform/replace_file.h"

bool writeWholeFile(const char* name, std::initializer_list<std::span<const std::uint8_t>> pieces,
                    const FileIdentity* keep, InPlace inPlace) {
  Replacement replacement;
  if (!beginReplacement(name, replacement, keep, inPlace)) {
    printMessage("\n FATAL Error: unable to open file %s", {name});
    return false;
  }
  // No result is looked at here; commitReplacement gives the verdict for all pieces.
  for (std::span<const std::uint8_t> piece : pieces) writeReplacement(replacement, piece.data(), piece.size());
  if (!commitReplacement(replacement)) {
    printMessage("\n FATAL Error: can't write file %s", {name});
    return false;
  }
  return true;
}
