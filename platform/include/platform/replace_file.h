// Replacing a file whole: written beside its place under a short temporary
// name, renamed over it at the end. The file in that place is never written
// through: a link of that name (symbolic or hard) is replaced and what it
// links to stays as it was. A signal that would end the process removes the
// temporary files first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/files.h"

// Room for the name of the temporary file, which stands in the target's
// folder and is short enough for any folder that takes the target's name.
constexpr std::size_t kTemporaryNameSize = 16;

struct Replacement {
  Replacement() = default;
  // A replacement still under way (neither committed nor abandoned) is
  // abandoned: its temporary file goes.
  ~Replacement();
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  // Forgets the replacement's state, as of a new one; closes and frees nothing.
  void clear() {
    targetName = nullptr;
    targetLeaf = nullptr;
    for (char& c : temporaryName) c = '\0';
    temporaryPath = nullptr;
    folder = -1;
    handle = -1;
    inPlace = false;
    failed = false;
  }

  char* targetName = nullptr;  // the file to replace, as the host knows it
  const char* targetLeaf = nullptr;  // its last component, inside targetName
  char temporaryName[kTemporaryNameSize] = {};  // beside it, in the same folder
  char* temporaryPath = nullptr;  // its full name, where the host needs one
  int folder = -1;  // the host's handle of the target's folder, where it has one
  int handle = -1;
  bool inPlace = false;  // the folder takes no new file: the target is written itself
  bool failed = false;
};

// Whether a file that stands in a folder taking no new file may be written
// in place (where a write that fails leaves it short).
enum class InPlace : std::uint8_t { allowed, refused };

// Prepares to replace `name` (DOS name rule applies). The file in its place
// decides: a regular file the user may write is replaced and keeps its
// permission bits, less the set-user-ID, set-group-ID and sticky bits; a
// symbolic link is replaced whatever it leads to (a file, a FIFO, a device, a
// missing file, a loop), never followed, its new file taking the bits of a
// regular file it leads to; a missing one is created with the mode the umask
// gives. Nothing is opened for writing to find this out. In a folder that
// takes no new file, a writable regular file with no other link is written
// in place when `inPlaceAllowed` (where the host can), and refused otherwise.
// False, with nothing created or changed, when the name cannot be written:
// an existing file the host refuses to write, a folder, device or FIFO of
// that name, a missing folder, the file whose identity is `keep` (nullptr:
// none; an unknown identity could be any file, so it refuses every existing
// one) in that place, in a sticky folder anything of that name that belongs
// to another user (its owner could read what is written), no free handle or
// no memory.
bool beginReplacement(const char* name, Replacement& replacement, const FileIdentity* keep = nullptr,
                      InPlace inPlace = InPlace::allowed);

// Appends bytes; false on a failed or short write (the replacement is then
// doomed and commitReplacement fails).
bool writeReplacement(Replacement& replacement, const void* bytes, std::size_t size);

// Closes the new file, which is then whole or doomed: false when anything
// failed so far (commitReplacement then fails too). Nothing is in place yet.
bool closeReplacement(Replacement& replacement);

// Closes the new file (if still open) and puts it in place of the old one. False when
// anything failed; the old file then stands as it was and the temporary file
// is gone (a file written in place holds what was written).
bool commitReplacement(Replacement& replacement);

// Drops the new file: the temporary file is removed, the old file stands as
// it was (a file written in place holds what was written).
void abandonReplacement(Replacement& replacement);
