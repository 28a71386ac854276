#include "core/line_reader.h"

#include <bit>
#include <cstring>

#include "platform/line_feed_scan.h"

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr std::size_t kByteOrderMarkLength = sizeof kByteOrderMark - 1;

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
  if (reader.atStart) {
    reader.atStart = false;
    if (reader.end >= kByteOrderMarkLength && std::memcmp(reader.block, kByteOrderMark, kByteOrderMarkLength) == 0) {
      reader.position = kByteOrderMarkLength;
    }
  }
  // One scan of the block finds its line ends and spares a search for NUL
  // bytes in every line.
  reader.blockHoldsNul = markBlock(reader);
  reader.lineMayHoldNul = reader.lineMayHoldNul || reader.blockHoldsNul;
  return reader.position < reader.end;
}

// Takes the pending marks from lineFeeds after `position` was moved other
// than to the byte after the first pending mark.
void followPosition(SourceReader& reader) {
  if (reader.position >= reader.end) return;  // the next line refills first
  reader.markWord = reader.position / 64;
  reader.pendingMarks = reader.lineFeeds[reader.markWord] & (~std::uint64_t{0} << (reader.position % 64));
}

// A line gathered piece by piece into `reader.assembled`: its first
// kKeptLineLength bytes, and of the rest only what stands for it.
struct LineAssembly {
  std::size_t kept = 0;        // bytes in `assembled`
  bool restHoldsNul = false;   // a NUL beyond the kept bytes
  std::size_t restLength = 0;  // bytes beyond them
  std::size_t restToLast = 0;  // of those, up to and with the last that is no blank
  // The last bytes of the rest up to that one, and the last bytes of the
  // rest so far.
  char tail[kCondensedTailLength];
  std::size_t tailLength = 0;
  char recent[kCondensedTailLength];
  std::size_t recentLength = 0;
  char heldBack = 0;           // a CR or 0x1A that ended a block: what it is depends
  bool holding = false;        // on what follows it
};

// Puts into `to` the last kCondensedTailLength bytes of `before` (its
// `beforeLength` bytes) followed by `size` bytes at `bytes`; gives their count.
std::size_t lastBytes(char* to, const char* before, std::size_t beforeLength, const char* bytes, std::size_t size) {
  if (size >= kCondensedTailLength) {
    std::memcpy(to, bytes + size - kCondensedTailLength, kCondensedTailLength);
    return kCondensedTailLength;
  }
  std::size_t fromBefore = kCondensedTailLength - size < beforeLength ? kCondensedTailLength - size : beforeLength;
  std::memmove(to, before + beforeLength - fromBefore, fromBefore);
  std::memcpy(to + fromBefore, bytes, size);
  return fromBefore + size;
}

void append(SourceReader& reader, LineAssembly& line, const char* bytes, std::size_t size) {
  std::size_t room = kKeptLineLength - line.kept;
  std::size_t taken = size < room ? size : room;
  std::memcpy(reader.assembled + line.kept, bytes, taken);
  line.kept += taken;
  if (taken == size) return;
  bytes += taken;
  size -= taken;
  if (reader.blockHoldsNul && std::memchr(bytes, '\0', size) != nullptr) line.restHoldsNul = true;
  // Only the blanks at the end of the piece are looked at one by one: a
  // piece that holds more than blanks ends the search at its last such byte.
  std::size_t last = size;
  while (last > 0 && bytes[last - 1] == ' ') --last;
  if (last > 0) {
    line.tailLength = lastBytes(line.tail, line.recent, line.recentLength, bytes, last);
    line.restToLast = line.restLength + last;
  }
  line.recentLength = lastBytes(line.recent, line.recent, line.recentLength, bytes, size);
  line.restLength += size;
}

// Puts a byte held back at the end of a block into the line.
void releaseHeldBack(SourceReader& reader, LineAssembly& line) {
  if (!line.holding) return;
  line.holding = false;
  append(reader, line, &line.heldBack, 1);
}

bool deliverAssembled(SourceReader& reader, LineAssembly& line) {
  std::size_t length = line.kept;
  if (line.restHoldsNul) {
    reader.assembled[length++] = '\0';
  } else {
    std::memcpy(reader.assembled + length, line.tail, line.tailLength);
    length += line.tailLength;
  }
  reader.condensedLength = line.kept + line.restToLast;
  reader.line = reader.assembled;
  reader.lineLength = length;
  return true;
}

bool deliverNothing(SourceReader& reader) {
  reader.line = reader.assembled;
  reader.lineLength = 0;
  return false;
}

// The bytes of the block from `position` on, up to the end of the line;
// refills the block as it runs out.
bool assembleLine(SourceReader& reader) {
  LineAssembly line;
  for (;;) {
    if (!refill(reader)) {
      if (reader.readFailed) return deliverNothing(reader);
      // The end of the file: a 0x1A held back is its very last byte.
      if (line.holding && line.heldBack != kEndOfFileMark) releaseHeldBack(reader, line);
      if (line.kept == 0) return deliverNothing(reader);
      return deliverAssembled(reader, line);
    }
    const char* next = reader.block + reader.position;
    std::size_t available = reader.end - reader.position;
    if (const void* lineFeed = std::memchr(next, '\n', available)) {
      std::size_t taken = static_cast<std::size_t>(static_cast<const char*>(lineFeed) - next);
      reader.position += taken + 1;
      if (line.kept == 0 && !line.holding && taken <= kKeptLineLength) {
        // A line that the block holds whole needs no copy.
        if (taken >= 1 && next[taken - 1] == '\r') --taken;
        reader.line = next;
        reader.lineLength = taken;
        return true;
      }
      if (taken == 0 && line.holding && line.heldBack == '\r') {
        line.holding = false;  // the CR before the LF, across the block's end
      }
      releaseHeldBack(reader, line);
      if (taken >= 1 && next[taken - 1] == '\r') --taken;
      append(reader, line, next, taken);
      return deliverAssembled(reader, line);
    }
    // No LF in the rest of the block: the line goes on in the next one, or
    // ends with the file. Its last byte here waits when the next decides
    // what it is.
    releaseHeldBack(reader, line);
    char last = next[available - 1];
    if (last == '\r' || last == kEndOfFileMark) {
      line.heldBack = last;
      line.holding = true;
      --available;
    }
    append(reader, line, next, available);
    reader.position = reader.end;
  }
}

}  // namespace

void openSourceReader(SourceReader& reader, std::FILE* file) {
  openSourceReader(reader, std::string_view());
  reader.file = file;
  // The block above is the only buffer a source needs.
  std::setvbuf(file, nullptr, _IONBF, 0);
}

void openSourceReader(SourceReader& reader, std::string_view bytes) {
  reader.file = nullptr;
  reader.memory = bytes.data();
  reader.memoryLeft = bytes.size();
  reader.line = reader.assembled;
  reader.lineLength = 0;
  reader.position = 0;
  reader.end = 0;
  reader.markWord = 0;
  reader.pendingMarks = 0;
  reader.atStart = true;
  reader.exhausted = false;
  reader.readFailed = false;
  reader.blockHoldsNul = false;
  reader.lineMayHoldNul = false;
}

bool readSourceLineSlowly(SourceReader& reader) {
  // Every block this line draws on adds to this (see refill).
  reader.lineMayHoldNul = reader.blockHoldsNul;
  bool result = assembleLine(reader);
  followPosition(reader);
  return result;
}
