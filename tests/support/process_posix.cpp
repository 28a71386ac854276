/*
 * Starts a program with posix_spawn and blocks until it ends. A list of file actions redirects the
 * child's streams and changes its folder, so nothing of this process changes. A failed start, a
 * failed wait and an end by a signal all give -1.
 */
#include "tests/support/process.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

int runProgram(const char* const* arguments, const char* const* environment, const char* workingFolder,
               const char* outputFile, const char* errorFile) {
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return -1;
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile != nullptr ? outputFile : "/dev/null",
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (errorFile != nullptr) {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  // The actions run in the order added, so relative stream file names are resolved before the
  // folder changes.
  if (workingFolder != nullptr) posix_spawn_file_actions_addchdir_np(&actions, workingFolder);
  pid_t child = 0;
  int started = posix_spawn(&child, arguments[0], &actions, nullptr, const_cast<char* const*>(arguments),
                            environment != nullptr ? const_cast<char* const*>(environment) : environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return -1;
  int status = 0;
  // A signal handled here can interrupt the wait; giving up then would leave the child unreaped.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
