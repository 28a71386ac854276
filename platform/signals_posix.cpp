/*
 * Ignores two signals, so that the writes behind them fail with an error.
 */
#include "platform/signals.h"

#include <csignal>

void ignoreWriteSignals() {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
  ::sigaction(SIGPIPE, &ignore, nullptr);
}
