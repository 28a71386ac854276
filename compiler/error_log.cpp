/*
 * Gathers formatted log text in a fixed buffer and passes it on to a replacement file, which is
 * begun on creation and then either committed or discarded. The open flag keeps that order: while
 * it is clear, entries are dropped and neither ending touches the file.
 */
#include "compiler/error_log.h"

#include <cstring>

#include "compiler/banner.h"
#include "platform/files.h"

namespace {

// Holds bytes back for the log, writing the buffer out when it is full.
void logSink(void* context, const char* bytes, std::size_t size) {
  auto& log = *static_cast<ErrorLog*>(context);
  while (size > 0) {
    // A buffer filled exactly stays held until another byte arrives, so the last part always waits
    // for the commit.
    if (log.held == kLogBufferSize) {
      writeReplacement(log.file, log.buffer, log.held);
      log.held = 0;
    }
    std::size_t part = kLogBufferSize - log.held;
    if (part > size) part = size;
    std::memcpy(log.buffer + log.held, bytes, part);
    log.held += part;
    bytes += part;
    size -= part;
  }
}

}  // namespace

void errorLogName(const char* sourceName, char* out) {
  std::size_t length = std::strlen(sourceName);
  std::memcpy(out, sourceName, length + 1);
  if (length >= 3) std::memcpy(out + length - 3, "CER", 3);
}

bool createErrorLog(ErrorLog& log, const char* logName, std::FILE* source) {
  log.held = 0;
  FileIdentity sourceIdentity = identifyOpenFile(source);
  log.open = beginReplacement(logName, log.file, source != nullptr ? &sourceIdentity : nullptr);
  if (log.open) formatMessage(logSink, &log, "\r\n%s\r\n", {kBanner});
  return log.open;
}

void writeLogEntry(ErrorLog& log, const char* format, MessageArgs args) {
  if (log.open) formatMessage(logSink, &log, format, args);
}

bool commitErrorLog(ErrorLog& log) {
  if (!log.open) return false;
  // Cleared before the outcome is known, so a discard after a failed commit does not abandon the
  // same replacement again.
  log.open = false;
  writeReplacement(log.file, log.buffer, log.held);
  log.held = 0;
  return commitReplacement(log.file);
}

void discardErrorLog(ErrorLog& log) {
  if (log.open) abandonReplacement(log.file);
  log.open = false;
  log.held = 0;
}

void removeErrorLog(const char* logName) { removeFileNamed(logName); }
