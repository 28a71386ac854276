// The error log NAME.CER beside the source.
#pragma once

#include <cstddef>
#include <cstdio>

#include "cli/message.h"
#include "platform/replace_file.h"

// Entries go out to the file this many bytes at a time: a long list of
// errors costs few writes.
constexpr std::size_t kLogBufferSize = 64 * 1024;

// The log being written: a new file beside NAME.CER that takes its place
// when it is committed, and the entries held back for it.
struct ErrorLog {
  ErrorLog() : pending(buffer, kLogBufferSize, writeOut, this) {}

  Replacement file;
  bool open = false;
  char buffer[kLogBufferSize];
  BufferedSink pending;

 private:
  static void writeOut(void* context, const char* bytes, std::size_t size) {
    writeReplacement(static_cast<ErrorLog*>(context)->file, bytes, size);
  }
};

// Writes to `out` (room for the length of `sourceName` plus its NUL) the
// source name with its last three characters replaced by CER. A name of
// fewer than three characters is copied unchanged.
void errorLogName(const char* sourceName, char* out);

// Starts a new log with its banner; an old log stands until the new one is
// committed. False when the name cannot be written (see beginReplacement):
// among others when the file open as `source` stands in its place.
bool createErrorLog(ErrorLog& log, const char* logName, std::FILE* source);

// Appends one entry. A failure to write shows when the log is committed.
void writeLogEntry(ErrorLog& log, const char* format, MessageArgs args);

// Writes out what is held back and puts the new log in place of the old one.
// False when the log could not be written whole; the old log then stays.
bool commitErrorLog(ErrorLog& log);

// Drops the new log; an old one stands as it was.
void discardErrorLog(ErrorLog& log);

// Removes the log file. Failures are not reported.
void removeErrorLog(const char* logName);
