/*
 * Offers, one after another, the names under which a command interpreter may be found, and starts
 * the first that exists and passes the placement check. beginInterpreterSearch reads COMSPEC and
 * PATH once and sets the first step; nextName then advances search.step from call to call, and
 * nextInterpreterName adds whether the name is relative. findInterpreter filters these names for
 * runCommand. All state lives in InterpreterSearch, so a search must be begun before a name is
 * asked for, and each name offered overwrites the one before it in search.name.
 */
#include <cstring>

#include "platform/command.h"
#include "platform/dos_name.h"

const CommandSearchRules kPosixSearchRules = {':', '/', "/", false, true};
const CommandSearchRules kDosSearchRules = {';', '\\', "\\/:", true, false};

namespace {

constexpr char kDefaultInterpreter[] = "command.com";

enum Step {
  kComspecWithCom,
  kComspecWithExe,
  kComspecAsItStands,
  kCurrentFolder,
  kPathFolders,
  kStandIn,
  kDone,
};

bool sameLetter(char left, char right, bool ignoreCase) {
  if (!ignoreCase) return left == right;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return lower(left) == lower(right);
}

// The value of the first entry `name`=..., or nullptr.
const char* environmentValue(const char* const* environment, const char* name, bool ignoreCase) {
  if (environment == nullptr) return nullptr;
  std::size_t length = std::strlen(name);
  for (; *environment != nullptr; ++environment) {
    const char* entry = *environment;
    std::size_t i = 0;
    while (i < length && entry[i] != '\0' && sameLetter(entry[i], name[i], ignoreCase)) ++i;
    // The '=' right after the name is required: PATH matches the first four letters of PATHS=/bin,
    // but the 'S' that follows rejects the entry.
    if (i == length && entry[i] == '=') return entry + length + 1;
  }
  return nullptr;
}

bool hasExtension(const char* name, const CommandSearchRules& rules) {
  const char* lastPart = name;
  for (const char* c = name; *c != '\0'; ++c) {
    // Only the part after the last folder end counts: in /my.dir/shell the dot belongs to the
    // folder, so the name has no extension.
    if (std::strchr(rules.folderEnds, *c) != nullptr) lastPart = c + 1;
  }
  return std::strchr(lastPart, '.') != nullptr;
}

// Writes `head` (its first `headLength` bytes), then `separator` unless it is
// NUL, then `tail` into the search's name; false when that does not fit.
bool compose(InterpreterSearch& search, const char* head, std::size_t headLength, char separator, const char* tail) {
  std::size_t tailLength = std::strlen(tail);
  std::size_t total = headLength + (separator != '\0' ? 1 : 0) + tailLength;
  // Equality fails too, because the NUL needs the last byte.
  if (total >= kMaxInterpreterName) return false;
  char* out = search.name;
  std::memcpy(out, head, headLength);
  out += headLength;
  if (separator != '\0') *out++ = separator;
  std::memcpy(out, tail, tailLength + 1);
  return true;
}

// False for a name that begins at a root: a folder end first, or a drive and
// a folder end after it (a drive alone leads to that drive's current folder).
bool isRelativeName(const char* name, const CommandSearchRules& rules) {
  auto isFolderSeparator = [&rules](char c) {
    // strchr also finds the terminating NUL, so NUL is ruled out first; otherwise an empty name
    // would pass for a root.
    return c != '\0' && c != ':' && std::strchr(rules.folderEnds, c) != nullptr;
  };
  if (isFolderSeparator(name[0])) return false;
  bool drives = std::strchr(rules.folderEnds, ':') != nullptr;
  // C:command.com is relative because 'c' follows the colon, while D:\bin\command.com has a folder
  // end there. The tests run left to right, so no byte past the NUL is read.
  return !(drives && name[0] != '\0' && name[1] == ':' && isFolderSeparator(name[2]));
}

// The next folder of PATH joined with "command.com", or nullptr at its end.
const char* nextPathCandidate(InterpreterSearch& search) {
  const CommandSearchRules& rules = *search.rules;
  while (search.pathRest != nullptr) {
    const char* folder = search.pathRest;
    const char* end = std::strchr(folder, rules.listSeparator);
    std::size_t length = end != nullptr ? static_cast<std::size_t>(end - folder) : std::strlen(folder);
    // Moved on before the folder is tried, so an empty or overlong entry is skipped and not met
    // again.
    search.pathRest = end != nullptr ? end + 1 : nullptr;
    // An empty entry means the current folder, which has had its turn.
    if (length == 0) continue;
    bool endsInFolder = std::strchr(rules.folderEnds, folder[length - 1]) != nullptr;
    if (compose(search, folder, length, endsInFolder ? '\0' : rules.folderSeparator, kDefaultInterpreter)) {
      return search.name;
    }
  }
  return nullptr;
}

}  // namespace

void beginInterpreterSearch(InterpreterSearch& search, const CommandSearchRules& rules,
                            const char* const* environment, const char* standIn) {
  search.rules = &rules;
  search.standIn = standIn;
  search.comspec = environmentValue(environment, "COMSPEC", rules.namesIgnoreCase);
  if (search.comspec != nullptr && search.comspec[0] == '\0') search.comspec = nullptr;
  search.pathRest = environmentValue(environment, "PATH", rules.namesIgnoreCase);
  if (search.comspec == nullptr) {
    search.step = kCurrentFolder;
  } else {
    search.step = hasExtension(search.comspec, rules) ? kComspecAsItStands : kComspecWithCom;
  }
}

namespace {

const char* nextName(InterpreterSearch& search) {
  const char* comspec = search.comspec;
  for (;;) {
    switch (search.step) {
      case kComspecWithCom:
        // The next step is set before the name is composed, so a name that does not fit leads on
        // to the next candidate.
        search.step = kComspecWithExe;
        if (compose(search, comspec, std::strlen(comspec), '\0', ".com")) return search.name;
        break;
      case kComspecWithExe:
        search.step = search.rules->tryNameAsItStands ? kComspecAsItStands : kCurrentFolder;
        if (compose(search, comspec, std::strlen(comspec), '\0', ".exe")) return search.name;
        break;
      case kComspecAsItStands:
        search.step = kCurrentFolder;
        if (compose(search, comspec, std::strlen(comspec), '\0', "")) return search.name;
        break;
      case kCurrentFolder:
        search.step = kPathFolders;
        std::memcpy(search.name, kDefaultInterpreter, sizeof kDefaultInterpreter);
        return search.name;
      case kPathFolders:
        if (const char* name = nextPathCandidate(search)) return name;
        search.step = kStandIn;
        break;
      case kStandIn:
        search.step = kDone;
        if (search.standIn != nullptr && compose(search, search.standIn, std::strlen(search.standIn), '\0', "")) {
          return search.name;
        }
        break;
      default:
        return nullptr;
    }
  }
}

}  // namespace

const char* nextInterpreterName(InterpreterSearch& search) {
  const char* name = nextName(search);
  search.relativeName = name != nullptr && isRelativeName(name, *search.rules);
  return name;
}

bool trustedPlacement(const PlacementFacts& facts) {
  if (!facts.known) return true;
  auto trustedUser = [&facts](unsigned long user) { return user == facts.caller || user == 0; };
  if (!trustedUser(facts.entryOwner) || !trustedUser(facts.fileOwner) || facts.fileWritableByOthers) return false;
  if (!trustedUser(facts.folderOwner)) return false;
  // A hard link shows the owner of the file and not of whoever made it, so in a sticky folder that
  // others may write, a second link leaves the placement in doubt.
  return !facts.folderWritableByOthers || (facts.folderSticky && facts.fileLinks == 1);
}

bool interpreterMayRun(bool relativeName, const PlacementFacts& facts) {
  return (!relativeName && !facts.folderIsCurrent) || trustedPlacement(facts);
}

bool findInterpreter(InterpreterSearch& search, char* found) {
  while (const char* name = nextInterpreterName(search)) {
    // The resolved name is as long as the offered one, which compose keeps below
    // kMaxInterpreterName; found needs that much room.
    resolveDosName(name, found);
    if (!isExistingFile(found)) continue;
    // Anyone who may write the folder that a relative name leads to, or the
    // current folder however it is named, could have planted it there.
    PlacementFacts facts;
    if (!placementFacts(found, facts) || !interpreterMayRun(search.relativeName, facts)) continue;
    return true;
  }
  return false;
}

int runCommand(const char* command) {
  InterpreterSearch search;
  beginInterpreterSearch(search, kHostSearchRules, processEnvironment(), standInInterpreter());
  char interpreter[kMaxInterpreterName];
  // The result is also -1 when no candidate is accepted.
  if (!findInterpreter(search, interpreter)) return -1;
  return startInterpreter(interpreter, command);
}
