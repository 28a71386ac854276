#include "compiler/line_reader.h"

#include <cstring>

namespace {

// Makes sure an unread byte is in the block; false at the end of the file
// and after a failed read.
bool refill(SourceReader& reader) {
  if (reader.position < reader.end) return true;
  if (reader.exhausted) return false;
  reader.position = 0;
  reader.end = std::fread(reader.block, 1, kReadBlockSize, reader.file);
  // A short count means the end of the file or a failed read: the bytes that
  // came are still lines, and no further read is made.
  if (reader.end < kReadBlockSize) {
    reader.exhausted = true;
    reader.readFailed = std::ferror(reader.file) != 0;
  }
  // NUL bytes are rare: one search per block spares a search per line.
  reader.blockHoldsNul = std::memchr(reader.block, '\0', reader.end) != nullptr;
  reader.lineMayHoldNul = reader.lineMayHoldNul || reader.blockHoldsNul;
  return reader.end > 0;
}

int deliver(SourceReader& reader, const char* line, std::size_t count) {
  if (count >= 1 && line[count - 1] == '\r') --count;
  reader.line = line;
  reader.lineLength = count;
  return 1;
}

int deliverRest(SourceReader& reader, std::size_t count) {
  reader.line = reader.straddling;
  reader.lineLength = count;
  return 0;
}

// The general case, for a line that may reach past the bytes in the block:
// it is assembled piece by piece, the block refilled as it runs out.
int readLineAcrossBlocks(SourceReader& reader, std::size_t room) {
  char* line = reader.straddling;
  std::size_t count = 0;
  for (;;) {
    if (!refill(reader)) return deliverRest(reader, count);
    const char* next = reader.block + reader.position;
    std::size_t available = reader.end - reader.position;
    std::size_t span = available < room - count ? available : room - count;
    if (const void* lineFeed = std::memchr(next, '\n', span)) {
      std::size_t taken = static_cast<std::size_t>(static_cast<const char*>(lineFeed) - next);
      reader.position += taken + 1;
      // A line that the block holds whole needs no copy.
      if (count == 0) return deliver(reader, next, taken);
      std::memcpy(line + count, next, taken);
      return deliver(reader, line, count + taken);
    }
    std::memcpy(line + count, next, span);
    count += span;
    reader.position += span;
    if (count == room) {
      // The line is full: the byte after it ends it and is not kept, be it
      // a LF or any other.
      if (!refill(reader)) return deliverRest(reader, count);
      ++reader.position;
      return deliver(reader, line, count);
    }
  }
}

}  // namespace

void openSourceReader(SourceReader& reader, std::FILE* file) {
  reader.file = file;
  reader.line = reader.straddling;
  reader.lineLength = 0;
  reader.position = 0;
  reader.end = 0;
  reader.exhausted = false;
  reader.readFailed = false;
  reader.blockHoldsNul = false;
  reader.lineMayHoldNul = false;
  // The block above is the only buffer a source needs.
  std::setvbuf(file, nullptr, _IONBF, 0);
}

int readSourceLine(SourceReader& reader, std::int16_t limit) {
  std::size_t room = limit <= 0 ? 0 : limit > kMaxSourceLine ? kMaxSourceLine : static_cast<std::size_t>(limit);
  // Every block this line draws on adds to this (see refill).
  reader.lineMayHoldNul = reader.blockHoldsNul;
  if (reader.end - reader.position <= room) return readLineAcrossBlocks(reader, room);
  // The line ends within the block: at a LF among the next room + 1 bytes,
  // or else after room characters, when the byte after them is dropped, be
  // it a LF or any other.
  const char* next = reader.block + reader.position;
  std::size_t taken = room;
  if (const void* lineFeed = std::memchr(next, '\n', room + 1)) {
    taken = static_cast<std::size_t>(static_cast<const char*>(lineFeed) - next);
  }
  reader.position += taken + 1;
  return deliver(reader, next, taken);
}
