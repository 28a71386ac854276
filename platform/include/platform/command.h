// The command service: has the system's command interpreter run one command.
#pragma once

#include <cstddef>

// Has the command interpreter run `command`: the first interpreter that
// findInterpreter finds in this process's environment, with the host's
// stand-in as the last resort, is started with the two
// arguments "/c" and `command` and this process's environment, and waited
// for. Returns its return code (0 to 255; 128 plus the signal number when a
// signal ended it), or -1 when no interpreter was found or the one found
// could not be started.
int runCommand(const char* command);

// How a host writes the names that the search for the interpreter deals in.
struct CommandSearchRules {
  char listSeparator;            // between the folders listed in PATH
  char folderSeparator;          // put between a PATH folder and "command.com"
  const char* folderEnds;        // the characters after which a name's last part begins
  bool namesIgnoreCase;          // environment variable names ignore ASCII letter case
  bool tryNameAsItStands;        // a COMSPEC name without extension is also tried bare
};

// POSIX hosts: programs carry no extension, so a bare COMSPEC name is tried too.
extern const CommandSearchRules kPosixSearchRules;
// DOS and Windows: ';' lists, '\' folders, drive letters, any case of names.
extern const CommandSearchRules kDosSearchRules;
// The rules of this host, one of the two above.
extern const CommandSearchRules& kHostSearchRules;

// Room for one interpreter name with its NUL; longer names are never tried.
inline constexpr std::size_t kMaxInterpreterName = 4096;

// One search for the interpreter, from beginInterpreterSearch on.
struct InterpreterSearch {
  const CommandSearchRules* rules = nullptr;
  const char* comspec = nullptr;   // the value of COMSPEC; nullptr when unset or empty
  const char* pathRest = nullptr;  // what PATH still lists; nullptr when unset
  const char* standIn = nullptr;   // offered after PATH; nullptr when there is none
  int step = 0;
  bool relativeName = false;  // the last name offered is reached from the current folder
  char name[kMaxInterpreterName] = {};
};

// What the host tells of an interpreter found and of the folder that holds
// it, as far as it has owners and permissions of files.
struct PlacementFacts {
  bool known = false;                 // false: the host has no such facts (nothing to hold against it)
  unsigned long caller = 0;           // the user this process runs as
  unsigned long entryOwner = 0;       // the owner of the name itself (of a link, the link's)
  unsigned long fileOwner = 0;        // the owner of the file it names
  bool fileWritableByOthers = false;  // its group or everyone may write it
  unsigned long fileLinks = 1;        // the names the file has
  unsigned long folderOwner = 0;
  bool folderWritableByOthers = false;  // its group or everyone may make and remove names in it
  bool folderSticky = false;            // a name in it is removed or renamed only by its owner (or the folder's)
  bool folderIsCurrent = false;         // the folder is the current folder (the same device and inode)
};

// True when no one but the caller and the superuser (user 0) may have put
// the interpreter where it is or changed it: the name and the file belong to
// one of them, no one else may write the file, and the folder belongs to one
// of them and either no one else may write it, or it is sticky and the file
// has no other name (which another user could have made). Unknown facts hold
// nothing against it.
bool trustedPlacement(const PlacementFacts& facts);

// True when an interpreter found may run: one reached by a name that is not
// relative (`relativeName` false) in a folder other than the current one
// always, any other (reached from the current folder, or in it by any name)
// only when trustedPlacement holds.
bool interpreterMayRun(bool relativeName, const PlacementFacts& facts);

// Starts a search under `rules` in `environment` ("NAME=value" entries,
// nullptr-terminated; nullptr stands for an empty one). Only COMSPEC and PATH
// are looked at, each in its first entry. `standIn`, when not nullptr, is
// the name offered last; it must stay valid for the whole search.
void beginInterpreterSearch(InterpreterSearch& search, const CommandSearchRules& rules,
                            const char* const* environment, const char* standIn = nullptr);

// The next name under which an interpreter may be found, or nullptr after the
// last. The order: COMSPEC, where its last part has no extension with ".com",
// then with ".exe", then as it stands where the rules say so; then
// "command.com" in the current folder; then "command.com" in each folder that
// PATH lists, in order, empty entries passed over; then the stand-in. A name
// that does not fit into kMaxInterpreterName is passed over. The name stays
// valid until the next call; `relativeName` tells whether it is relative
// (under the rules: no folder end first, and no drive with one after it).
const char* nextInterpreterName(InterpreterSearch& search);

// Goes on with the search to the first name under which the host has a file
// (not a folder), the DOS name rule applied, and writes that name as the host
// knows it to `found` (room for kMaxInterpreterName), when interpreterMayRun
// holds for its facts (else it is passed over as if absent). False when the
// search ends without one.
bool findInterpreter(InterpreterSearch& search, char* found);

// Host part: true when `name` is a file of the host, not a folder.
bool isExistingFile(const char* name);

// Host part: the facts of the file `name` and of the folder its name leads
// to (the current folder for a name without folders); false when they cannot
// be had.
bool placementFacts(const char* name, PlacementFacts& facts);

// Host part: the stand-in interpreter that belongs with this program, found
// from the program's own location, or nullptr where the host has an
// interpreter of its own or the location is unknown.
const char* standInInterpreter();

// Host part: this process's environment, as "NAME=value" entries.
const char* const* processEnvironment();

// Host part: starts `interpreter` with the arguments "/c" and `command` and
// this process's environment, and waits for it; returns as runCommand does.
int startInterpreter(const char* interpreter, const char* command);
