// Files named the DOS way: every name goes through resolveDosName first.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

// Opens an existing file for reading in binary mode; nullptr when it cannot
// be opened.
std::FILE* openFileForReading(const char* name);

// Closes the stream it is given.
struct StreamCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// A stream closed when it goes out of scope.
using OpenStream = std::unique_ptr<std::FILE, StreamCloser>;

// Which file a stream reads, as the host tells files apart (device and
// inode, or volume and file index): two names of one file have one identity.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  bool known = false;  // false: the host could not tell
};

// The identity of the file open as `file`; `known` stays false when the host
// cannot tell it.
FileIdentity identifyOpenFile(std::FILE* file);

// True when both identities are known and name one file.
inline bool sameFileIdentity(const FileIdentity& left, const FileIdentity& right) {
  return left.known && right.known && left.device == right.device && left.file == right.file;
}

// True when `name` opens for reading as a file (a folder does not); it is
// closed again at once. The open never waits: a FIFO without a writer opens.
bool canOpenForReading(const char* name);

// Removes a file (never a folder); false when the host refuses.
bool removeFileNamed(const char* name);

// True when both names lead to one existing file (through links too).
bool sameFile(const char* left, const char* right);
