// A file of the program's own, for a library that writes only to a file it
// opens by name: it stands in a new folder that only this user can enter,
// so nothing else can take its place or read it. The folder and the file
// are marked while they exist (see temporary_marks.h): a signal that ends
// the process removes them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/files.h"

// Stays where it is while it exists: the marks hold its names (Windows).
struct PrivateFile {
  std::string parent;  // the temporary folder it is made under, as messages name it
  std::string folder;  // the new folder
  std::string path;    // the file's name in it
  FileIdentity identity;  // of the file made, where the host tells
  int parentHandle = -1;  // the host's handles of the folder above and of
  int folderHandle = -1;  // the new folder, where it has them
};

// How createPrivateFile went.
enum class PrivateFileOutcome {
  made,
  othersMayChange,  // the temporary folder, or one above it, could be changed by another user: not used
  notMade,          // the folder or the file could not be made
};

// Makes the folder under the host's temporary folder (POSIX: TMPDIR when
// it is an absolute name, else /tmp), and in it the file, empty, with
// O_EXCL. As ssh holds its files, the temporary folder is used only when
// it and every folder above it belong to this user or the superuser and no
// one else may write them, unless they are sticky (as /tmp): anyone else
// could rename the new folder away and put another in its place.
PrivateFileOutcome createPrivateFile(PrivateFile& file);

// Opens the file for reading: the one createPrivateFile made, never another
// put in its place. nullptr when it cannot be opened or is not that file.
std::FILE* openPrivateFile(const PrivateFile& file);

// How copyStandardInput went.
enum class InputCopy : std::uint8_t {
  copied,
  tooLarge,    // the standard input holds more than the limit: the copy stops there
  notRead,     // the standard input could not be read
  notWritten,  // the file could not be opened or written
};

// Copies the standard input, as bytes (no line-end translation on any
// host), into the file, for a library that reads only a file it opens by
// name; at most `limit` bytes are taken.
InputCopy copyStandardInput(const PrivateFile& file, std::uint64_t limit);

// The copy itself: `from` into `to`, which is closed; as copyStandardInput.
InputCopy copyIntoPrivateFile(std::FILE* from, std::FILE* to, std::uint64_t limit);

// Reads the file the library wrote into `bytes`, then removes the file and
// the folder. False when the file cannot be read (it and the folder are
// removed all the same). Alone in its source, so that a test build can link
// one that a signal interrupts.
bool takePrivateFile(PrivateFile& file, std::string& bytes);

// Removes the file, when the library made it, and the folder, and clears
// their marks.
void removePrivateFile(PrivateFile& file);
