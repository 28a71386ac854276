#include "compiler/line_reader.h"

#include <bit>
#include <cstring>

#include "platform/line_feed_scan.h"

namespace {

// Marks the line ends of the bytes in the block and tells whether one of
// them is a NUL.
bool markBlock(SourceReader& reader) {
  std::size_t whole = reader.end / 64;
  bool holdsNul = markLineFeeds(reader.block, whole, reader.lineFeeds);
  if (std::size_t rest = reader.end % 64; rest > 0) {
    // Blanks in place of the bytes the file did not fill mark nothing.
    char last[64];
    std::memset(last, ' ', sizeof last);
    std::memcpy(last, reader.block + 64 * whole, rest);
    holdsNul = markLineFeeds(last, 1, reader.lineFeeds + whole) || holdsNul;
  }
  return holdsNul;
}

// Reads the next block of the file or of the bytes in memory; a short count
// is the end (or a failed read of the file).
std::size_t readBlock(SourceReader& reader) {
  if (reader.file != nullptr) return std::fread(reader.block, 1, kReadBlockSize, reader.file);
  std::size_t count = reader.memoryLeft < kReadBlockSize ? reader.memoryLeft : kReadBlockSize;
  if (count > 0) std::memcpy(reader.block, reader.memory, count);
  reader.memory += count;
  reader.memoryLeft -= count;
  return count;
}

// Makes sure an unread byte is in the block; false at the end of the file
// and after a failed read.
bool refill(SourceReader& reader) {
  if (reader.position < reader.end) return true;
  if (reader.exhausted) return false;
  reader.position = 0;
  reader.end = readBlock(reader);
  // A short count means the end of the file or a failed read: the bytes that
  // came are still lines, and no further read is made.
  if (reader.end < kReadBlockSize) {
    reader.exhausted = true;
    reader.readFailed = reader.file != nullptr && std::ferror(reader.file) != 0;
  }
  // One scan of the block finds its line ends and spares a search for NUL
  // bytes in every line.
  reader.blockHoldsNul = markBlock(reader);
  reader.lineMayHoldNul = reader.lineMayHoldNul || reader.blockHoldsNul;
  return reader.end > 0;
}

// Takes the pending marks from lineFeeds after `position` was moved other
// than to the byte after the first pending mark.
void followPosition(SourceReader& reader) {
  if (reader.position >= reader.end) return;  // the next line refills first
  reader.markWord = reader.position / 64;
  reader.pendingMarks = reader.lineFeeds[reader.markWord] & (~std::uint64_t{0} << (reader.position % 64));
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
  openSourceReader(reader, nullptr, 0);
  reader.file = file;
  // The block above is the only buffer a source needs.
  std::setvbuf(file, nullptr, _IONBF, 0);
}

void openSourceReader(SourceReader& reader, const char* bytes, std::size_t size) {
  reader.file = nullptr;
  reader.memory = bytes;
  reader.memoryLeft = size;
  reader.line = reader.straddling;
  reader.lineLength = 0;
  reader.position = 0;
  reader.end = 0;
  reader.markWord = 0;
  reader.pendingMarks = 0;
  reader.exhausted = false;
  reader.readFailed = false;
  reader.blockHoldsNul = false;
  reader.lineMayHoldNul = false;
}

int readSourceLineSlowly(SourceReader& reader, std::size_t room) {
  // Every block this line draws on adds to this (see refill).
  reader.lineMayHoldNul = reader.blockHoldsNul;
  int result = readLineAcrossBlocks(reader, room);
  followPosition(reader);
  return result;
}

int readCutLine(SourceReader& reader, std::size_t room) {
  std::size_t start = reader.position;
  reader.position = start + room + 1;
  followPosition(reader);
  return deliver(reader, reader.block + start, room);
}
