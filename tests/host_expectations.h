// What the end-to-end tests expect of the host they
// run on: one entry per way in which hosts differ. Each host defines them in
// its own host_expectations_<host>.cpp, which CMake chooses.
#pragma once

#include <string>

namespace host_expectations {

// A folder without write permission keeps its files from being removed by
// anyone without all rights (see hasAllRights).
extern const bool kFolderPermissionsGuardRemoval;

// A COMSPEC name without extension is tried as it stands after ".com" and
// ".exe" (hosts whose programs carry no extension).
extern const bool kBareComspecTried;

// A "#!/bin/sh" script can end itself with a signal, and scrclear then gives
// 128 plus the signal's number.
extern const bool kSignalsEndInterpreters;

// After COMSPEC, the current folder and PATH, scrclear tries the stand-in
// interpreter in the programs' private folder, found from its own folder
// (hosts without an interpreter of their own).
extern const bool kStandInBesideProgramTried;

// Between the folders that PATH lists.
extern const char kPathListSeparator;

// parclear's exit status for a par.xxx whose write permission has been taken
// away (std::filesystem::permissions): 0 where the folder alone decides about
// removals, so the file goes; 255 where that makes the file read-only and the
// removal is refused.
extern const int kReadOnlyParameterFileStatus;

// Names that differ in letter case only name different files (false where
// the file system ignores case, so such names cannot stand side by side).
extern const bool kLetterCaseTellsFilesApart;

// A backslash separates folders in a path, and a colon ends a drive's name
// (false where only '/' separates folders and both are characters of names).
extern const bool kBackslashAndColonSeparateFolders;

// Makes a FIFO named `name`; false where the host has none.
bool makeFifo(const std::string& name);

// The program that runs a command with a time limit ("timeout SECONDS
// PROGRAM ARGUMENTS...", status 124 when the limit was reached), or empty
// where the host has none.
extern const char* const kTimeLimitProgram;

// Makes the file `name` (folders above it are made) a program that, started,
// appends `label`, each of its arguments and the value of KVAT_MARK, each
// followed by '|', to the file `record`, and ends with `code`.
void makeFakeInterpreter(const std::string& name, const std::string& label, const std::string& record, int code);

// The program that sets (+i) and clears (-i) a file's immutable flag, or
// empty where the host has no such flag. Wine starts Linux programs too, so
// the Windows side must not name chattr.
extern const char* const kImmutableFlagProgram;

// True when a file whose write permission has been taken away cannot be
// opened for writing by this process (everywhere but for root on POSIX).
bool readOnlyFilesRefuseWriting();

// Gives the file or link `name` to a user other than this process's and the
// superuser, where the host has owners of files and this process may give
// them away (root on POSIX); false otherwise.
bool giveToAnotherUser(const std::string& name);

// True when this process may remove files whatever the folder's permissions
// say (root on POSIX).
bool hasAllRights();

}  // namespace host_expectations
