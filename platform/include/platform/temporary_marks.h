// The temporary files and folders of the process, marked while they exist,
// so that a signal that ends the process (on Windows a console control
// event) removes them first: replace_file's files beside their targets and
// private_file's folder and file.
#pragma once

#include <cstddef>

// Room for a marked name with its NUL.
constexpr std::size_t kMarkedNameSize = 16;

// A temporary as the host removes it: on POSIX by the handle of its folder
// and its name there (copied into the mark), on Windows by its full name
// (not copied: the caller keeps it while it is marked).
struct TemporaryPlace {
  int folder = -1;
  const char* name = nullptr;
  const char* path = nullptr;
  bool isFolder = false;  // removed after every marked file, and only when empty
};

// Holds back the signals that end the process while it lives, so that
// making or removing a temporary and setting or clearing its mark are one
// step for the handler. Holds nest. Nothing on Windows, whose handler runs
// on a thread of its own.
class EndingSignalHold {
 public:
  EndingSignalHold();
  ~EndingSignalHold();
  EndingSignalHold(const EndingSignalHold&) = delete;
  EndingSignalHold& operator=(const EndingSignalHold&) = delete;
};

// Marks `place`; the first mark installs the handler (POSIX: for every
// signal whose default action ends the process, but those the run was
// started to ignore or that another part of the process handles; it removes
// the marked temporaries and ends the process by the same signal). Called
// under a hold. False when no mark is free.
bool markTemporary(const TemporaryPlace& place);

// Clears the mark of `place` (the same folder and name, or full name).
// Called under a hold.
void unmarkTemporary(const TemporaryPlace& place);

// Removes every marked temporary now (the files first, then the folders)
// and clears their marks: for a run that ends early in an orderly way, such
// as one that ran out of memory.
void removeMarkedTemporaries();
