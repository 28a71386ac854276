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
  std::size_t position = 0;    // next unread byte of `block`
  std::size_t end = 0;         // bytes of `block` that hold file data
  std::size_t lineLength = 0;  // bytes stored by the last readSourceLine
  bool exhausted = false;      // end of the file, or a failed read
  bool blockHoldsNul = false;  // a NUL byte is somewhere in `block`
  bool lineMayHoldNul = false; // the last line came from a block with a NUL
  char block[kReadBlockSize];
};

// Binds `reader` to `file` (open for reading in binary mode); the reader does
// the buffering from here on.
void openSourceReader(SourceReader& reader, std::FILE* file);

// Stores the next line in `line` (room for limit + 1 bytes) with a NUL after
// it and returns 1; a line ends at a LF (a CR just before it is dropped) or
// after `limit` characters, when the next byte is dropped. At the end of the
// file, or when a read fails, stores the unfinished rest, NUL-terminated, and
// returns 0. `reader.lineLength` tells how many bytes were stored (a CR that
// was dropped not counted), so that NUL bytes in the line can be seen; when
// `reader.lineMayHoldNul` is false the line surely holds none.
int readSourceLine(SourceReader& reader, char* line, std::int16_t limit);
