#include "compiler/line_reader.h"

#include <bit>
#include <cstring>

namespace {

constexpr std::uint64_t kEveryByte = 0x0101010101010101;
constexpr std::uint64_t kLowSevenBits = kEveryByte * 0x7F;

// The high bit of each byte of `word` that is a LF, and no other bit.
std::uint64_t lineFeedMarks(std::uint64_t word) {
  std::uint64_t x = word ^ (kEveryByte * '\n');
  return ~(((x & kLowSevenBits) + kLowSevenBits) | x | kLowSevenBits);
}

// The place in memory, within its word, of the first byte marked in `marks`
// (not 0).
std::size_t firstMarked(std::uint64_t marks) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<std::size_t>(std::countr_zero(marks) >> 3);
  } else {
    return static_cast<std::size_t>(std::countl_zero(marks) >> 3);
  }
}

// Makes sure an unread byte is in the block; false at the end of the file.
bool refill(SourceReader& reader) {
  if (reader.position < reader.end) return true;
  if (reader.exhausted) return false;
  reader.position = 0;
  reader.end = std::fread(reader.block, 1, kReadBlockSize, reader.file);
  // A failed read ends the source just as the end of the file does.
  if (reader.end == 0) reader.exhausted = true;
  // NUL bytes are rare: one search per block spares a search per line.
  reader.blockHoldsNul = std::memchr(reader.block, '\0', reader.end) != nullptr;
  reader.lineMayHoldNul = reader.lineMayHoldNul || reader.blockHoldsNul;
  return reader.end > 0;
}

int finishLine(SourceReader& reader, char* line, std::size_t count) {
  line[count] = '\0';
  if (count >= 1 && line[count - 1] == '\r') {
    line[--count] = '\0';
  }
  reader.lineLength = count;
  return 1;
}

// The general case, for a line that may reach past the bytes in the block:
// it is copied piece by piece, the block refilled as it runs out.
int readLineAcrossBlocks(SourceReader& reader, char* line, std::size_t room) {
  std::size_t count = 0;
  for (;;) {
    if (!refill(reader)) {
      line[count] = '\0';
      reader.lineLength = count;
      return 0;
    }
    const char* next = reader.block + reader.position;
    std::size_t available = reader.end - reader.position;
    std::size_t span = available < room - count ? available : room - count;
    if (const void* lineFeed = std::memchr(next, '\n', span)) {
      std::size_t taken = static_cast<std::size_t>(static_cast<const char*>(lineFeed) - next);
      std::memcpy(line + count, next, taken);
      reader.position += taken + 1;
      return finishLine(reader, line, count + taken);
    }
    std::memcpy(line + count, next, span);
    count += span;
    reader.position += span;
    if (count == room) {
      // The line is full: the byte after it ends it and is not kept, be it
      // a LF or any other.
      if (!refill(reader)) {
        line[count] = '\0';
        reader.lineLength = count;
        return 0;
      }
      ++reader.position;
      return finishLine(reader, line, count);
    }
  }
}

}  // namespace

void openSourceReader(SourceReader& reader, std::FILE* file) {
  reader.file = file;
  reader.position = 0;
  reader.end = 0;
  reader.lineLength = 0;
  reader.exhausted = false;
  reader.blockHoldsNul = false;
  reader.lineMayHoldNul = false;
  // The block above is the only buffer a source needs.
  std::setvbuf(file, nullptr, _IONBF, 0);
}

int readSourceLine(SourceReader& reader, char* line, std::int16_t limit) {
  std::size_t room = limit > 0 ? static_cast<std::size_t>(limit) : 0;
  // Every block this line draws on adds to this (see refill).
  reader.lineMayHoldNul = reader.blockHoldsNul;
  if (reader.end - reader.position <= room) return readLineAcrossBlocks(reader, line, room);
  // The line ends within the block: at a LF among the next room + 1 bytes,
  // or else after room characters, when the byte after them is dropped, be
  // it a LF or any other. Sixteen bytes are copied and searched at a time
  // while they fit the line; a library search does the rest.
  const char* next = reader.block + reader.position;
  std::size_t taken = 0;
  for (;;) {
    if (taken + 16 > room + 1) {
      std::size_t end = room;
      if (const void* lineFeed = std::memchr(next + taken, '\n', room + 1 - taken)) {
        end = static_cast<std::size_t>(static_cast<const char*>(lineFeed) - next);
      }
      // After room + 1 bytes without a LF the copy has gone one byte past
      // the line already.
      if (end > taken) std::memcpy(line + taken, next + taken, end - taken);
      taken = end;
      break;
    }
    std::uint64_t low, high;
    std::memcpy(&low, next + taken, 8);
    std::memcpy(&high, next + taken + 8, 8);
    std::memcpy(line + taken, &low, 8);
    std::memcpy(line + taken + 8, &high, 8);
    std::uint64_t lowMarks = lineFeedMarks(low);
    std::uint64_t highMarks = lineFeedMarks(high);
    if ((lowMarks | highMarks) != 0) {
      taken += lowMarks != 0 ? firstMarked(lowMarks) : 8 + firstMarked(highMarks);
      break;
    }
    taken += 16;
  }
  reader.position += taken + 1;
  return finishLine(reader, line, taken);
}
