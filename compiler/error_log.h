// The error log NAME.CER beside the source, and the pairs of messages that
// report each non-fatal error on the console and in the log.
#pragma once

#include <cstdio>

#include "compiler/message.h"

struct ErrorLog {
  std::FILE* file = nullptr;
};

// One non-fatal error: its console form ("\n %s(%d): Error: ...") and its log
// form ("\r\n %s (%d) Error: ..."), which take the same arguments.
struct ErrorMessage {
  const char* consoleForm;
  const char* logForm;
};

// Writes to `out` (room for the length of `sourceName` plus its NUL) the
// source name with its last three characters replaced by CER. A name of
// fewer than three characters is copied unchanged.
void errorLogName(const char* sourceName, char* out);

// Creates the log, or truncates an existing one, and writes the banner.
// False when the file cannot be opened.
bool createErrorLog(ErrorLog& log, const char* logName);

// Appends one entry. Failures to write are not reported.
void writeLogEntry(ErrorLog& log, const char* format, MessageArgs args);

// Writes out what is held back and closes the log.
void closeErrorLog(ErrorLog& log);

// Removes the log file. Failures are not reported.
void removeErrorLog(const char* logName);

// Reports one non-fatal error: console form first, then the log entry.
void reportError(ErrorLog& log, const ErrorMessage& message, MessageArgs args);
