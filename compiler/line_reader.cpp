#include "compiler/line_reader.h"

#include <cstring>

namespace {

// Makes sure an unread byte is in the block; false at the end of the file.
bool refill(SourceReader& reader) {
  if (reader.position < reader.end) return true;
  if (reader.exhausted) return false;
  reader.position = 0;
  reader.end = std::fread(reader.block, 1, kReadBlockSize, reader.file);
  // A failed read ends the source just as the end of the file does.
  if (reader.end == 0) reader.exhausted = true;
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

}  // namespace

void openSourceReader(SourceReader& reader, std::FILE* file) {
  reader.file = file;
  reader.position = 0;
  reader.end = 0;
  reader.lineLength = 0;
  reader.exhausted = false;
  // The block above is the only buffer a source needs.
  std::setvbuf(file, nullptr, _IONBF, 0);
}

int readSourceLine(SourceReader& reader, char* line, std::int16_t limit) {
  std::size_t room = limit > 0 ? static_cast<std::size_t>(limit) : 0;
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
