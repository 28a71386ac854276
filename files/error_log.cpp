/*
 * Builds the log in a replacement file, with entries buffered until a commit puts it in place or a
 * discard drops it. The open flag guards both and every entry.
 */
#include "files/error_log.h"

#include <cstring>

#include "cli/banner.h"
#include "platform/files.h"

void errorLogName(const char* sourceName, char* out) {
  std::size_t length = std::strlen(sourceName);
  std::memcpy(out, sourceName, length + 1);
  if (length >= 3) std::memcpy(out + length - 3, "CER", 3);
}

bool createErrorLog(ErrorLog& log, const char* logName, std::FILE* source) {
  // Entries left from an earlier log must not precede the new banner.
  log.pending.drop();
  FileIdentity sourceIdentity = identifyOpenFile(source);
  log.open = beginReplacement(logName, log.file, source != nullptr ? &sourceIdentity : nullptr);
  if (log.open) formatMessage(log.pending, "\r\n%s\r\n", {kBanner});
  return log.open;
}

void writeLogEntry(ErrorLog& log, const char* format, MessageArgs args) {
  if (log.open) formatMessage(log.pending, format, args);
}

bool commitErrorLog(ErrorLog& log) {
  if (!log.open) return false;
  // Cleared first, so that a second commit fails and a later discard leaves the replacement alone.
  log.open = false;
  // Held entries must reach the new file before it takes the old one's place.
  log.pending.flush();
  return commitReplacement(log.file);
}

void discardErrorLog(ErrorLog& log) {
  if (log.open) abandonReplacement(log.file);
  log.open = false;
  log.pending.drop();
}

void removeErrorLog(const char* logName) { removeFileNamed(logName); }
