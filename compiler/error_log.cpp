#include "compiler/error_log.h"

#include <cstring>

#include "platform/files.h"

namespace {

// Entries are written out a block at a time; a program has one log open at
// most.
constexpr std::size_t kLogBufferSize = 64 * 1024;
char logBuffer[kLogBufferSize];

constexpr char kLogBanner[] = "\r\nbrenk - Quastell Tarnwolde    Vellicor Compiler   Version 1.03\r\n";

void fileSink(void* context, const char* bytes, std::size_t size) {
  std::fwrite(bytes, 1, size, static_cast<std::FILE*>(context));
}

}  // namespace

void errorLogName(const char* sourceName, char* out) {
  std::size_t length = std::strlen(sourceName);
  std::memcpy(out, sourceName, length + 1);
  if (length >= 3) std::memcpy(out + length - 3, "CER", 3);
}

bool createErrorLog(ErrorLog& log, const char* logName) {
  log.file = openFileForWriting(logName);
  if (log.file == nullptr) return false;
  std::setvbuf(log.file, logBuffer, _IOFBF, kLogBufferSize);
  std::fwrite(kLogBanner, 1, sizeof kLogBanner - 1, log.file);
  return true;
}

void writeLogEntry(ErrorLog& log, const char* format, MessageArgs args) {
  if (log.file != nullptr) formatMessage(fileSink, log.file, format, args);
}

void closeErrorLog(ErrorLog& log) {
  if (log.file != nullptr) std::fclose(log.file);
  log.file = nullptr;
}

void removeErrorLog(const char* logName) { removeFileNamed(logName); }

void reportError(ErrorLog& log, const ErrorMessage& message, MessageArgs args) {
  printMessage(message.consoleForm, args);
  writeLogEntry(log, message.logForm, args);
}
