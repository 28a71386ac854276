// Runs a program under an injected fault of the machine, for the fault
// injection tests (POSIX hosts):
//
//   fault_runner [options] -- PROGRAM [ARGUMENTS...]
//
//   --fsize N         files may grow to N bytes; a write beyond fails (EFBIG)
//   --fsize-kills N   files may grow to N bytes; a write beyond kills the
//                     program (SIGXFSZ)
//                     (with either, the standard output and error pass through
//                     pipes, to which the limit does not apply)
//   --nofile N        at most N file handles, the three standard ones included
//   --close-stdout    the program starts without a standard output
//   --close-stdin     the program starts without a standard input
//   --stdout PATH     the program's standard output is PATH (e.g. /dev/full)
//   --stderr PATH     the program's standard error is PATH
//   --stdin PATH      the program's standard input is PATH
//   --broken-pipe     the program's standard output is a pipe that no one
//                     reads any more
//   --unprivileged    the program runs as the user and group nobody when this
//                     runs as the superuser (so that permissions bind it);
//                     PROGRAM must then lie where nobody may reach it, which
//                     a build in a private folder does not (the tests start
//                     a copy, test_support::SharedProgram)
//   --umask MASK      the program starts with the octal file mode mask MASK
//   --terminal NAME FILE
//                     NAME (in the current folder) becomes a link to a
//                     pseudo-terminal that delivers the bytes of FILE (at most
//                     4000) and then hangs up once the program has read them,
//                     so that its next read fails
//
// The program inherits no handle but the three standard ones. The exit
// status is the program's, 128 + the signal when a signal ended it, and 125
// when the fault could not be set up.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kSetupFailed = 125;
constexpr std::size_t kTerminalCapacity = 4000;  // below the terminal's input queue

struct Options {
  long fileSize = -1;
  bool fileSizeKills = false;
  long handles = -1;
  bool closeStdout = false;
  bool closeStdin = false;
  const char* stdoutPath = nullptr;
  const char* stdinPath = nullptr;
  const char* stderrPath = nullptr;
  bool brokenPipe = false;
  bool unprivileged = false;
  long umask = -1;
  const char* terminalName = nullptr;
  const char* terminalFile = nullptr;
  char** program = nullptr;
  int relay[2] = {-1, -1};       // the pipe of the standard output under a size limit
  int errorRelay[2] = {-1, -1};  // and that of the standard error
};

[[noreturn]] void setupFailed(const char* what) {
  std::fprintf(stderr, "fault_runner: %s: %s\n", what, std::strerror(errno));
  std::exit(kSetupFailed);
}

bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (option == "--") {
      options.program = argv + i + 1;
      return i + 1 < argc;
    }
    if (option == "--close-stdout" || option == "--close-stdin") {
      (option == "--close-stdout" ? options.closeStdout : options.closeStdin) = true;
      continue;
    }
    if (option == "--broken-pipe" || option == "--unprivileged") {
      (option == "--broken-pipe" ? options.brokenPipe : options.unprivileged) = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    if (option == "--fsize" || option == "--fsize-kills") {
      options.fileSize = std::atol(value);
      options.fileSizeKills = option == "--fsize-kills";
    } else if (option == "--nofile") {
      options.handles = std::atol(value);
    } else if (option == "--stdout") {
      options.stdoutPath = value;
    } else if (option == "--stdin") {
      options.stdinPath = value;
    } else if (option == "--stderr") {
      options.stderrPath = value;
    } else if (option == "--umask") {
      options.umask = std::strtol(value, nullptr, 8);
    } else if (option == "--terminal" && i + 1 < argc) {
      options.terminalName = value;
      options.terminalFile = argv[++i];
    } else {
      return false;
    }
  }
  return false;
}

std::string readFile(const char* name) {
  std::FILE* file = std::fopen(name, "rb");
  if (file == nullptr) setupFailed(name);
  std::string bytes;
  char block[4096];
  std::size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, got);
  std::fclose(file);
  return bytes;
}

// True when the process `pid` sleeps (state S in /proc/PID/stat), or when
// the host does not tell.
bool sleeping(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%ld/stat", static_cast<long>(pid));
  std::FILE* stat = std::fopen(path, "r");
  if (stat == nullptr) return true;
  char line[512];
  std::size_t got = std::fread(line, 1, sizeof line - 1, stat);
  std::fclose(stat);
  line[got] = '\0';
  // The state follows the command name in parentheses, which may hold any byte.
  const char* close = std::strrchr(line, ')');
  return close == nullptr || close[1] != ' ' || close[2] == 'S';
}

// A raw pseudo-terminal that holds `bytes` for its reader; returns the
// master, and the slave held open by this process in `slave`.
int feedTerminal(const char* linkName, const std::string& bytes, int& slave) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) setupFailed("posix_openpt");
  const char* slaveName = ::ptsname(master);
  if (slaveName == nullptr) setupFailed("ptsname");
  slave = ::open(slaveName, O_RDWR | O_NOCTTY);
  if (slave < 0) setupFailed(slaveName);
  termios mode{};
  if (::tcgetattr(slave, &mode) != 0) setupFailed("tcgetattr");
  ::cfmakeraw(&mode);
  if (::tcsetattr(slave, TCSANOW, &mode) != 0) setupFailed("tcsetattr");
  ::unlink(linkName);
  if (::symlink(slaveName, linkName) != 0) setupFailed(linkName);
  if (bytes.size() > kTerminalCapacity) {
    errno = EFBIG;
    setupFailed("terminal input");
  }
  if (::write(master, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) setupFailed("terminal write");
  // The terminal passes the bytes on to its reader's side a moment later;
  // the count of unread bytes tells the program's reads apart only from then.
  int queued = 0;
  while (::ioctl(slave, FIONREAD, &queued) == 0 && static_cast<std::size_t>(queued) < bytes.size()) ::usleep(100);
  return master;
}

// Copies everything from `output` to the standard output and from `errors`
// to the standard error, up to the end of both.
void relayOutput(int output, int errors) {
  pollfd ends[2] = {{output, POLLIN, 0}, {errors, POLLIN, 0}};
  const int targets[2] = {STDOUT_FILENO, STDERR_FILENO};
  char block[4096];
  while (ends[0].fd >= 0 || ends[1].fd >= 0) {
    if (::poll(ends, 2, -1) < 0) {
      if (errno == EINTR) continue;
      setupFailed("poll");
    }
    for (int i = 0; i < 2; ++i) {
      if (ends[i].fd < 0 || ends[i].revents == 0) continue;
      ssize_t got = ::read(ends[i].fd, block, sizeof block);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        ::close(ends[i].fd);
        ends[i].fd = -1;  // poll passes over it from now on
        continue;
      }
      for (ssize_t done = 0; done < got;) {
        ssize_t written = ::write(targets[i], block + done, static_cast<std::size_t>(got - done));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) setupFailed("relay");
        done += written;
      }
    }
  }
}

// In the child: the fault that lives in the program's own process.
void injectFaults(const Options& options) {
  if (options.relay[1] >= 0) {
    if (::dup2(options.relay[1], STDOUT_FILENO) < 0 || ::dup2(options.errorRelay[1], STDERR_FILENO) < 0) {
      setupFailed("dup2");
    }
    for (int end : {options.relay[0], options.relay[1], options.errorRelay[0], options.errorRelay[1]}) ::close(end);
  }
  if (options.stderrPath != nullptr) {
    int errors = ::open(options.stderrPath, O_WRONLY);
    if (errors < 0 || ::dup2(errors, STDERR_FILENO) < 0) setupFailed(options.stderrPath);
    ::close(errors);
  }
  if (options.stdoutPath != nullptr) {
    int output = ::open(options.stdoutPath, O_WRONLY);
    if (output < 0 || ::dup2(output, STDOUT_FILENO) < 0) setupFailed(options.stdoutPath);
    ::close(output);
  }
  if (options.stdinPath != nullptr) {
    int input = ::open(options.stdinPath, O_RDONLY);
    if (input < 0 || ::dup2(input, STDIN_FILENO) < 0) setupFailed(options.stdinPath);
    ::close(input);
  }
  if (options.brokenPipe) {
    int ends[2];
    if (::pipe(ends) != 0 || ::dup2(ends[1], STDOUT_FILENO) < 0) setupFailed("pipe");
    ::close(ends[0]);
    ::close(ends[1]);
    std::signal(SIGPIPE, SIG_DFL);  // as a shell leaves it
  }
  if (options.closeStdout) ::close(STDOUT_FILENO);
  if (options.closeStdin) ::close(STDIN_FILENO);
  if (options.umask >= 0) ::umask(static_cast<mode_t>(options.umask));
  if (options.unprivileged && ::geteuid() == 0) {
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) setupFailed("nobody");
    if (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) {
      setupFailed("setuid");
    }
  }
  for (int handle = 3; handle < 1024; ++handle) ::close(handle);
  if (options.fileSize >= 0) {
    std::signal(SIGXFSZ, options.fileSizeKills ? SIG_DFL : SIG_IGN);
    rlimit limit{static_cast<rlim_t>(options.fileSize), static_cast<rlim_t>(options.fileSize)};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) setupFailed("RLIMIT_FSIZE");
  }
  if (options.handles >= 0) {
    rlimit limit{static_cast<rlim_t>(options.handles), static_cast<rlim_t>(options.handles)};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) setupFailed("RLIMIT_NOFILE");
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::fprintf(stderr, "usage: fault_runner [options] -- PROGRAM [ARGUMENTS...]\n");
    return kSetupFailed;
  }
  int master = -1;
  int slave = -1;
  bool relayed = options.fileSize >= 0 && options.stdoutPath == nullptr && !options.closeStdout;
  if (relayed && options.terminalName != nullptr) {
    std::fprintf(stderr, "fault_runner: --terminal goes with no file size limit\n");
    return kSetupFailed;
  }
  if (relayed && (::pipe(options.relay) != 0 || ::pipe(options.errorRelay) != 0)) setupFailed("pipe");
  if (options.terminalName != nullptr) {
    master = feedTerminal(options.terminalName, readFile(options.terminalFile), slave);
  }
  pid_t child = ::fork();
  if (child < 0) setupFailed("fork");
  if (child == 0) {
    bool asNobody = options.unprivileged && ::geteuid() == 0;
    injectFaults(options);
    ::execv(options.program[0], options.program);
    std::fprintf(stderr, "fault_runner: cannot start %s%s: %s\n", options.program[0], asNobody ? " as nobody" : "",
                 std::strerror(errno));
    ::_exit(kSetupFailed);
  }
  int status = 0;
  pid_t ended = 0;
  if (relayed) {
    ::close(options.relay[1]);
    ::close(options.errorRelay[1]);
    relayOutput(options.relay[0], options.errorRelay[0]);
  }
  if (master >= 0) {
    // Once the program has taken every byte, the hang-up makes its next
    // read fail; until then it may still be starting, or it may end without
    // reading at all.
    // The hang-up fails a read that waits for more (EIO); a read begun only
    // after it sees the end of the file instead. So the master closes once
    // the program sleeps, which after taking every byte it does in its next
    // read only.
    int unread = 1;
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 &&
           ((::ioctl(slave, FIONREAD, &unread) == 0 && unread > 0) || !sleeping(child))) {
      ::usleep(1000);
    }
    ::close(master);
    ::close(slave);
  }
  while (ended != child) {
    ended = ::waitpid(child, &status, 0);
    if (ended < 0 && errno != EINTR) setupFailed("waitpid");
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}
