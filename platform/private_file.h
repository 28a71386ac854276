// A file of the program's own, for a library that writes only to a file it
// opens by name: it stands in a new folder that only this user can enter,
// so nothing else can take its place or read it.
#pragma once

#include <string>

struct PrivateFile {
  std::string folder;  // the new folder
  std::string path;    // the file's name in it (the file itself not made yet)
};

// Makes the folder under the host's temporary folder. False when it cannot
// be made.
bool createPrivateFile(PrivateFile& file);

// Reads the file the library wrote into `bytes`, then removes the file and
// the folder. False when the file cannot be read (it and the folder are
// removed all the same).
bool takePrivateFile(PrivateFile& file, std::string& bytes);
