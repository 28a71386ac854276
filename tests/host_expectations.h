// What the end-to-end tests of parclear and scrclear expect of the host they
// run on: one entry per way in which hosts differ. Each host defines them in
// its own host_expectations_<host>.cpp, which CMake chooses.
#pragma once

namespace host_expectations {

// A folder without write permission keeps its files from being removed by
// anyone without all rights (see hasAllRights).
extern const bool kFolderPermissionsGuardRemoval;

// A COMSPEC name without extension is tried as it stands after ".com" and
// ".exe" (hosts whose programs carry no extension).
extern const bool kBareComspecTried;

// An executable "#!/bin/sh" script is a program that can stand in for an
// interpreter.
extern const bool kScriptsArePrograms;

// True when this process may remove files whatever the folder's permissions
// say (root on POSIX).
bool hasAllRights();

}  // namespace host_expectations
