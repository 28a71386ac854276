// The text source cut into lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr std::int16_t kMaxSourceLine = 200;
constexpr std::size_t kReadBlockSize = 64 * 1024;

// A source file and the block of it read ahead; lines are cut from the block.
struct SourceReader {
  std::FILE* file = nullptr;
  const char* line = nullptr;  // the last line readSourceLine delivered
  std::size_t lineLength = 0;  // its bytes (a CR that was dropped not counted)
  std::size_t position = 0;    // next unread byte of `block`
  std::size_t end = 0;         // bytes of `block` that hold file data
  bool exhausted = false;      // no further read: end of the file, or a failed read
  bool readFailed = false;     // a read of the file failed (not its end)
  bool blockHoldsNul = false;  // a NUL byte is somewhere in `block`
  bool lineMayHoldNul = false; // the last line came from a block with a NUL
  alignas(64) char block[kReadBlockSize];
  // Bit i of word w marks a LF at byte 64 w + i of `block`; none at or
  // beyond `end`.
  std::uint64_t lineFeeds[kReadBlockSize / 64];
  std::size_t markWord = 0;         // the word of lineFeeds that holds `position`
  std::uint64_t pendingMarks = 0;   // its marks at or after `position`
  char straddling[kMaxSourceLine + 1];  // a line that began in the block before
};

// Binds `reader` to `file` (open for reading in binary mode); the reader does
// the buffering from here on.
void openSourceReader(SourceReader& reader, std::FILE* file);

// Delivers the next line in `reader.line` and `reader.lineLength` and returns
// 1; a line ends at a LF (a CR just before it is dropped) or after `limit`
// characters (at most kMaxSourceLine), when the next byte is dropped. At the
// end of the file, or when a read fails, delivers the unfinished rest the
// same way and returns 0; then `reader.readFailed` tells the two apart. The
// line lies in the reader and stays valid until the next call; it is not
// NUL-terminated. When `reader.lineMayHoldNul` is false it surely holds no
// NUL byte.
int readSourceLine(SourceReader& reader, std::int16_t limit);
