// The text source cut into lines.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

constexpr std::size_t kReadBlockSize = 64 * 1024;
// The most bytes of one line the reader hands out as they stand; a longer
// line is handed out condensed (see readSourceLine). Room for the longest
// text line in UTF-8 (200 characters of up to four bytes each, and an end
// mark).
constexpr std::size_t kKeptLineLength = 1024;
// The most bytes of a condensed line's rest it keeps: those before the
// rest's trailing blanks, so that a line's end reads as it stands.
constexpr std::size_t kCondensedTailLength = 5;
// The DOS end-of-file mark, dropped as the very last byte of a source.
constexpr char kEndOfFileMark = '\x1a';

// A source file and the block of it read ahead; lines are cut from the block.
struct SourceReader {
  std::FILE* file = nullptr;
  const char* memory = nullptr;  // without a file: the bytes not read yet
  std::size_t memoryLeft = 0;
  const char* line = nullptr;  // the last line readSourceLine delivered
  std::size_t lineLength = 0;  // its bytes (a CR that was dropped not counted)
  std::size_t position = 0;    // next unread byte of `block`
  std::size_t end = 0;         // bytes of `block` that hold file data
  bool atStart = true;         // no block read yet: a byte-order mark may lead
  bool exhausted = false;      // no further read: end of the file, or a failed read
  bool readFailed = false;     // a read of the file failed (not its end)
  bool blockHoldsNul = false;  // a NUL byte is somewhere in `block`
  bool lineMayHoldNul = false; // the last line may hold a NUL (see readSourceLine)
  // The length of the last line delivered condensed, its trailing blanks
  // not counted; set for such lines only.
  std::size_t condensedLength = 0;
  alignas(64) char block[kReadBlockSize];
  // Bit i of word w marks a LF at byte 64 w + i of `block`; none from
  // `end` to the end of its word. The words after that hold what an earlier
  // block left, and the one after the block is always 0.
  std::uint64_t lineFeeds[kReadBlockSize / 64 + 1] = {};
  std::size_t markWord = 0;         // the word of lineFeeds that holds `position`
  std::uint64_t pendingMarks = 0;   // its marks at or after `position`
  // A line that began in the block before, or a condensed one.
  char assembled[kKeptLineLength + kCondensedTailLength];
};

// Binds `reader` to `file` (open for reading in binary mode); the reader does
// the buffering from here on.
void openSourceReader(SourceReader& reader, std::FILE* file);

// Binds `reader` to `bytes`, read as a file holding them would be; they must
// stay until the last line is read.
void openSourceReader(SourceReader& reader, std::string_view bytes);

// Delivers the next line in `reader.line` and `reader.lineLength` and returns
// true; returns false at the end of the file, and when a read fails, which
// `reader.readFailed` tells apart (the unfinished line before a failure is
// not delivered). A line is never cut: it runs to its LF, whatever its
// length, and a CR just before the LF is dropped. The bytes after the last
// LF are the last line, less one 0x1A as the very last byte of the file;
// three bytes EF BB BF (a UTF-8 byte-order mark) at the very start of the
// file are skipped.
//
// A line of more than kKeptLineLength bytes is delivered condensed: its first
// kKeptLineLength bytes, then what stands for the rest unless the rest is all
// blanks: a NUL when the rest holds one, else its last kCondensedTailLength
// bytes (fewer when it has fewer) before its trailing blanks. So the
// condensed line holds a NUL exactly when the line does; with its trailing
// blanks dropped it is the line with its trailing blanks dropped wherever
// that is at most kKeptLineLength bytes long, and longer than that
// otherwise, ending in the same kCondensedTailLength bytes; what a line needs
// of memory does not grow with it.
//
// The line lies in the reader and stays valid until the next call; it is not
// NUL-terminated. When `reader.lineMayHoldNul` is false it surely holds no
// NUL byte (after a block with a NUL it may stay true for the rest of the
// next block, which spares the common line a store).
inline bool readSourceLine(SourceReader& reader);

// The part of readSourceLine that is not done inline: a line that reaches
// past the bytes in the block or is longer than kKeptLineLength, and the end
// of the file.
bool readSourceLineSlowly(SourceReader& reader);

inline bool readSourceLine(SourceReader& reader) {
  constexpr std::size_t room = kKeptLineLength;
  if (reader.end - reader.position <= room) return readSourceLineSlowly(reader);
  // The line is handed out in place when it ends within the block at a LF
  // among the next room + 1 bytes. The marks still pending in the current
  // word carry over from line to line.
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
    if (64 * ++word > last) return readSourceLineSlowly(reader);
    marks = reader.lineFeeds[word];
  }
  std::size_t lineFeed = 64 * word + static_cast<std::size_t>(std::countr_zero(marks));
  if (lineFeed > last) [[unlikely]] return readSourceLineSlowly(reader);
  reader.position = lineFeed + 1;
  reader.markWord = word;
  reader.pendingMarks = marks & (marks - 1);
  std::size_t count = lineFeed - start;
  if (count >= 1 && reader.block[lineFeed - 1] == '\r') --count;
  reader.line = reader.block + start;
  reader.lineLength = count;
  return true;
}
