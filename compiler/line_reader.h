// The text source cut into lines.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr std::int16_t kMaxSourceLine = 200;
constexpr std::size_t kReadBlockSize = 64 * 1024;

// A source file and the block of it read ahead; lines are cut from the block.
struct SourceReader {
  std::FILE* file = nullptr;
  const char* memory = nullptr;  // without a file: the bytes not read yet
  std::size_t memoryLeft = 0;
  const char* line = nullptr;  // the last line readSourceLine delivered
  std::size_t lineLength = 0;  // its bytes (a CR that was dropped not counted)
  std::size_t position = 0;    // next unread byte of `block`
  std::size_t end = 0;         // bytes of `block` that hold file data
  bool exhausted = false;      // no further read: end of the file, or a failed read
  bool readFailed = false;     // a read of the file failed (not its end)
  bool blockHoldsNul = false;  // a NUL byte is somewhere in `block`
  bool lineMayHoldNul = false; // the last line may hold a NUL (see readSourceLine)
  alignas(64) char block[kReadBlockSize];
  // Bit i of word w marks a LF at byte 64 w + i of `block`; none from
  // `end` to the end of its word. The words after that hold what an earlier
  // block left, and the one after the block is always 0.
  std::uint64_t lineFeeds[kReadBlockSize / 64 + 1] = {};
  std::size_t markWord = 0;         // the word of lineFeeds that holds `position`
  std::uint64_t pendingMarks = 0;   // its marks at or after `position`
  char straddling[kMaxSourceLine + 1];  // a line that began in the block before
};

// Binds `reader` to `file` (open for reading in binary mode); the reader does
// the buffering from here on.
void openSourceReader(SourceReader& reader, std::FILE* file);

// Binds `reader` to the `size` bytes at `bytes`, read as a file holding them
// would be; they must stay until the last line is read.
void openSourceReader(SourceReader& reader, const char* bytes, std::size_t size);

// Delivers the next line in `reader.line` and `reader.lineLength` and returns
// 1; a line ends at a LF (a CR just before it is dropped) or after `limit`
// characters (at most kMaxSourceLine), when the next byte is dropped. At the
// end of the file, or when a read fails, delivers the unfinished rest the
// same way and returns 0; then `reader.readFailed` tells the two apart. The
// line lies in the reader and stays valid until the next call; it is not
// NUL-terminated. When `reader.lineMayHoldNul` is false it surely holds no
// NUL byte (after a block with a NUL it may stay true for the rest of the
// next block, which spares the common line a store).
inline int readSourceLine(SourceReader& reader, std::int16_t limit);

// The parts of readSourceLine that are not done inline: a line that reaches
// past the bytes in the block, and a line cut after `room` characters.
int readSourceLineSlowly(SourceReader& reader, std::size_t room);
int readCutLine(SourceReader& reader, std::size_t room);

inline int readSourceLine(SourceReader& reader, std::int16_t limit) {
  std::size_t room = limit <= 0 ? 0 : limit > kMaxSourceLine ? kMaxSourceLine : static_cast<std::size_t>(limit);
  if (reader.end - reader.position <= room) return readSourceLineSlowly(reader, room);
  // The line ends within the block: at a LF among the next room + 1 bytes,
  // or else after room characters, when the byte after them is dropped, be
  // it a LF or any other. The marks still pending in the current word carry
  // over from line to line.
  std::size_t start = reader.position;
  std::size_t last = start + room;
  std::size_t word = reader.markWord;
  std::uint64_t marks = reader.pendingMarks;
  // Most lines end in this word or the next: the choice between the two
  // is made without a branch, which would be mispredicted half the time.
  std::uint64_t inNext = marks == 0;
  std::uint64_t takeNext = 0 - inNext;
  marks = (reader.lineFeeds[word + 1] & takeNext) | (marks & ~takeNext);
  word += inNext;
  while (marks == 0) [[unlikely]] {
    if (64 * ++word > last) return readCutLine(reader, room);
    marks = reader.lineFeeds[word];
  }
  std::size_t lineFeed = 64 * word + static_cast<std::size_t>(std::countr_zero(marks));
  if (lineFeed > last) [[unlikely]] return readCutLine(reader, room);
  reader.position = lineFeed + 1;
  reader.markWord = word;
  reader.pendingMarks = marks & (marks - 1);
  std::size_t count = lineFeed - start;
  if (count >= 1 && reader.block[lineFeed - 1] == '\r') --count;
  reader.line = reader.block + start;
  reader.lineLength = count;
  return 1;
}
