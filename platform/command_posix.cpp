/*
 * Runs an interpreter as a child process and waits for its end, and answers questions about files
 * through stat and the program's own path. The interpreter is started by the path given, without a
 * search of PATH, and gets this process's environment.
 */
#include <cerrno>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/command.h"

extern char** environ;

int startInterpreter(const char* interpreter, const char* command) {
  char slashC[] = "/c";
  char* arguments[] = {const_cast<char*>(interpreter), slashC, const_cast<char*>(command), nullptr};

  // As with system(): a keyboard interrupt or quit is the interpreter's to
  // handle, while this process goes on waiting to learn how it ended.
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction savedInterrupt = {};
  struct sigaction savedQuit = {};
  ::sigaction(SIGINT, &ignore, &savedInterrupt);
  ::sigaction(SIGQUIT, &ignore, &savedQuit);

  // Stays -1 when the child could not be started or waited for.
  int result = -1;
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) == 0) {
    // Ignored signals stay ignored across an exec, so the child is given the default actions back;
    // otherwise Ctrl+C would not stop it.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    if (posix_spawn(&child, interpreter, nullptr, &attributes, arguments, environ) == 0) {
      int status = 0;
      pid_t waited = 0;
      // A signal handled here can break off the wait while the child still runs, so it is taken up
      // again.
      while ((waited = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) {
      }
      if (waited == child) {
        if (WIFEXITED(status)) result = WEXITSTATUS(status);
        // The shells' convention: a child ended by SIGKILL, signal 9, gives 137.
        if (WIFSIGNALED(status)) result = 128 + WTERMSIG(status);
      }
    }
    posix_spawnattr_destroy(&attributes);
  }

  ::sigaction(SIGINT, &savedInterrupt, nullptr);
  ::sigaction(SIGQUIT, &savedQuit, nullptr);
  return result;
}

const CommandSearchRules& kHostSearchRules = kPosixSearchRules;

// Follows symbolic links, so a dangling link does not count, while a device or FIFO does.
bool isExistingFile(const char* name) {
  struct stat info;
  return ::stat(name, &info) == 0 && !S_ISDIR(info.st_mode);
}

bool placementFacts(const char* name, PlacementFacts& facts) {
  struct stat entry;
  struct stat file;
  struct stat folder;
  struct stat current;
  const char* lastSlash = std::strrchr(name, '/');
  // "x" gives ".", "/x" gives "/" and "a/x" gives "a"; without the middle case "/x" would give an
  // empty name.
  std::string folderName = lastSlash == nullptr ? "." : lastSlash == name ? "/" : std::string(name, lastSlash);
  // lstat describes the entry itself and stat what it leads to, so a link and its target can show
  // different owners. On failure `facts` is left untouched.
  if (::lstat(name, &entry) != 0 || ::stat(name, &file) != 0 || ::stat(folderName.c_str(), &folder) != 0 ||
      ::stat(".", &current) != 0) {
    return false;
  }
  constexpr mode_t kOthersWrite = S_IWGRP | S_IWOTH;
  facts.known = true;
  facts.caller = ::geteuid();
  facts.entryOwner = entry.st_uid;
  facts.fileOwner = file.st_uid;
  facts.fileWritableByOthers = (file.st_mode & kOthersWrite) != 0;
  facts.fileLinks = static_cast<unsigned long>(file.st_nlink);
  facts.folderOwner = folder.st_uid;
  facts.folderWritableByOthers = (folder.st_mode & kOthersWrite) != 0;
  facts.folderSticky = (folder.st_mode & S_ISVTX) != 0;
  // Device and inode together identify a folder, however its path is spelled.
  facts.folderIsCurrent = folder.st_dev == current.st_dev && folder.st_ino == current.st_ino;
  return true;
}

// The stand-in is installed with the programs' private files; CMake gives
// its place relative to the program's folder, the same in the build tree.
const char* standInInterpreter() {
  // Static because the result points into it; each call writes it anew.
  static char name[kMaxInterpreterName];
  ssize_t length = ::readlink("/proc/self/exe", name, sizeof name);
  // readlink adds no terminator and cuts silently, so a full buffer may hold a shortened path and
  // is refused.
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof name) return nullptr;
  name[length] = '\0';
  char* lastSlash = std::strrchr(name, '/');
  if (lastSlash == nullptr) return nullptr;
  std::size_t folderLength = static_cast<std::size_t>(lastSlash + 1 - name);
  constexpr char kFromProgram[] = KVAT_STAND_IN_FROM_PROGRAM;
  // sizeof counts the terminator, so the copy below ends the name as well.
  if (folderLength + sizeof kFromProgram > sizeof name) return nullptr;
  std::memcpy(lastSlash + 1, kFromProgram, sizeof kFromProgram);
  return name;
}

const char* const* processEnvironment() { return environ; }
