#include "platform/temporary_marks.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The signals that end a process unless it handles them, but SIGKILL and
// SIGSTOP, which no process can, and SIGPIPE and SIGXFSZ, which the programs
// ignore so that a write fails instead; beside them the real-time signals.
// A temporary file must not outlive any of them.
constexpr int kEndingSignals[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE,  SIGUSR1,
    SIGSEGV, SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef __linux__
    SIGSTKFLT, SIGIO, SIGPWR,  // elsewhere absent, or ignored unless handled
#endif
};

// The marks, for the signal handler. They change only under a hold.
struct Mark {
  volatile std::sig_atomic_t live = 0;
  int folder = -1;
  bool isFolder = false;
  char name[kMarkedNameSize] = {};
};
Mark marks[8];
bool handlersInstalled = false;
int holdDepth = 0;
sigset_t maskBeforeHold;

// Calls `use` with every ending signal of this host.
template <typename Use>
void forEachEndingSignal(Use use) {
  for (int signalNumber : kEndingSignals) use(signalNumber);
#ifdef SIGRTMIN
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) use(signalNumber);
#endif
}

sigset_t endingSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  forEachEndingSignal([&set](int signalNumber) { sigaddset(&set, signalNumber); });
  return set;
}

// Only async-signal-safe calls here. The files first, so that their folders
// are empty when their turn comes.
void removeTemporaries() {
  for (int round = 0; round < 2; ++round) {
    bool folders = round == 1;
    for (Mark& mark : marks) {
      if (mark.live && mark.isFolder == folders) ::unlinkat(mark.folder, mark.name, folders ? AT_REMOVEDIR : 0);
    }
  }
}

void removeTemporariesAndEnd(int signalNumber) {
  removeTemporaries();
  // End by the same signal, so that the caller learns what ended the run:
  // it is blocked until the handler returns, then its default action ends
  // the process (a fault of the program itself too).
  struct sigaction standard = {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  ::sigaction(signalNumber, &standard, nullptr);
  ::raise(signalNumber);
}

// Installs the handler for each ending signal whose action is still the
// default: a signal the run was started to ignore stays ignored (nohup), and
// one that another part of the process handles (a sanitizer's report of a
// fault, a fuzzer's timer) stays that part's.
void installHandlers() {
  if (handlersInstalled) return;
  handlersInstalled = true;
  struct sigaction handler = {};
  handler.sa_handler = removeTemporariesAndEnd;
  handler.sa_mask = endingSignalSet();
  forEachEndingSignal([&handler](int signalNumber) {
    struct sigaction old = {};
    if (::sigaction(signalNumber, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) != 0 ||
        old.sa_handler != SIG_DFL) {
      return;
    }
    ::sigaction(signalNumber, &handler, nullptr);
  });
}

bool samePlace(const Mark& mark, const TemporaryPlace& place) {
  return mark.live && mark.folder == place.folder && mark.isFolder == place.isFolder &&
         std::strcmp(mark.name, place.name) == 0;
}

}  // namespace

EndingSignalHold::EndingSignalHold() {
  if (holdDepth++ > 0) return;
  sigset_t blocked = endingSignalSet();
  ::sigprocmask(SIG_BLOCK, &blocked, &maskBeforeHold);
}

EndingSignalHold::~EndingSignalHold() {
  if (--holdDepth > 0) return;
  ::sigprocmask(SIG_SETMASK, &maskBeforeHold, nullptr);
}

bool markTemporary(const TemporaryPlace& place) {
  installHandlers();
  if (std::strlen(place.name) >= kMarkedNameSize) return false;
  for (Mark& mark : marks) {
    if (mark.live) continue;
    mark.folder = place.folder;
    mark.isFolder = place.isFolder;
    std::memcpy(mark.name, place.name, std::strlen(place.name) + 1);
    mark.live = 1;
    return true;
  }
  return false;
}

void unmarkTemporary(const TemporaryPlace& place) {
  for (Mark& mark : marks) {
    if (samePlace(mark, place)) mark.live = 0;
  }
}

void removeMarkedTemporaries() {
  EndingSignalHold hold;
  removeTemporaries();
  for (Mark& mark : marks) mark.live = 0;
}
