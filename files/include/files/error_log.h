// The error log NAME.CER beside the source.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

#include "cli/message.h"
#include "platform/replace_file.h"

// Entries go out to the file this many bytes at a time: a long list of
// errors costs few writes.
constexpr std::size_t kLogBufferSize = 64 * 1024;

// The log being written: a new file beside NAME.CER that takes its place
// when it is committed, and the entries held back for it.
struct ErrorLog {
  // The new file as a sink.
  class FileSink final : public ByteSink {
   public:
    explicit FileSink(Replacement& file) : file_(file) {}
    void write(std::string_view bytes) override { writeReplacement(file_, bytes.data(), bytes.size()); }

   private:
    Replacement& file_;
  };

  ErrorLog() = default;
  ErrorLog(const ErrorLog&) = delete;
  ErrorLog& operator=(const ErrorLog&) = delete;

  Replacement file;
  bool open = false;
  char buffer[kLogBufferSize];
  FileSink fileSink{file};
  BufferedSink pending{buffer, fileSink};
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
