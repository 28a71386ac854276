// A file of the program's own, for a library that writes only to a file it
// opens by name: it stands in a new folder that only this user can enter,
// so nothing else can take its place or read it. The folder and the file
// are marked while they exist (see temporary_marks.h): a signal that ends
// the process removes them.
#pragma once

#include <string>

// Stays where it is while it exists: the marks hold its names (Windows).
struct PrivateFile {
  std::string folder;  // the new folder
  std::string path;    // the file's name in it (the file itself not made yet)
  int parentHandle = -1;  // the host's handles of the folder above and of
  int folderHandle = -1;  // the new folder, where it has them
};

// Makes the folder under the host's temporary folder. False when it cannot
// be made.
bool createPrivateFile(PrivateFile& file);

// Reads the file the library wrote into `bytes`, then removes the file and
// the folder. False when the file cannot be read (it and the folder are
// removed all the same). Alone in its source, so that a test build can link
// one that a signal interrupts.
bool takePrivateFile(PrivateFile& file, std::string& bytes);

// Removes the file, when the library made it, and the folder, and clears
// their marks.
void removePrivateFile(PrivateFile& file);
