#include "platform/console.h"

#include <cstring>

#include "platform/console_host.h"

namespace {

constexpr std::size_t kConsoleBufferSize = 64 * 1024;

char consoleBuffer[kConsoleBufferSize];
std::size_t consoleFill = 0;
bool consoleFailed = false;
bool plainLineFeeds = false;
ConsoleStream consoleStream = ConsoleStream::standardOutput;
int terminalState = -1;  // -1: not asked yet

void drain() {
  // After a failure the rest is dropped: there is nowhere left to show it.
  if (consoleFill > 0 && !consoleFailed && !writeStandardStream(consoleStream, consoleBuffer, consoleFill)) {
    consoleFailed = true;
  }
  consoleFill = 0;
}

}  // namespace

void consoleClaimStandardStreams() { claimStandardStreams(); }

void consoleUseStream(ConsoleStream stream) {
  drain();
  consoleStream = stream;
  terminalState = -1;
}

void consoleUsePlainLineFeeds() {
  drain();
  plainLineFeeds = true;
  writeStreamUntranslated(consoleStream);
}

void consoleWrite(const char* bytes, std::size_t size) {
  const char* end = bytes + size;
  if (plainLineFeeds || !kConsoleAddsCarriageReturn) {
    // Nothing to add: the bytes go in as they are.
    while (bytes < end) {
      if (consoleFill == kConsoleBufferSize) drain();
      std::size_t span = static_cast<std::size_t>(end - bytes);
      if (span > kConsoleBufferSize - consoleFill) span = kConsoleBufferSize - consoleFill;
      std::memcpy(consoleBuffer + consoleFill, bytes, span);
      consoleFill += span;
      bytes += span;
    }
    return;
  }
  while (bytes < end) {
    // The bytes up to the next LF go in one copy, as many as there is room for.
    const void* lineFeed = std::memchr(bytes, '\n', static_cast<std::size_t>(end - bytes));
    std::size_t span = lineFeed != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lineFeed) - bytes)
                                           : static_cast<std::size_t>(end - bytes);
    if (consoleFill == kConsoleBufferSize) drain();
    if (span > kConsoleBufferSize - consoleFill) span = kConsoleBufferSize - consoleFill;
    std::memcpy(consoleBuffer + consoleFill, bytes, span);
    consoleFill += span;
    bytes += span;
    if (bytes == lineFeed) {
      // Room for a CR LF pair keeps the translation in one piece.
      if (consoleFill + 2 > kConsoleBufferSize) drain();
      if (kConsoleAddsCarriageReturn && !plainLineFeeds) consoleBuffer[consoleFill++] = '\r';
      consoleBuffer[consoleFill++] = '\n';
      ++bytes;
    }
  }
}

bool consoleStreamIsTerminal(ConsoleStream stream) { return standardStreamIsTerminal(stream); }

void consoleEndMessage() {
  if (terminalState < 0) terminalState = standardStreamIsTerminal(consoleStream) ? 1 : 0;
  if (terminalState == 1) drain();
}

bool consoleFlush() {
  drain();
  return !consoleFailed;
}
