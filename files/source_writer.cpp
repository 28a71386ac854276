/*
 * Turns texts, headers and comments into CR LF lines on a ByteSink. Headers and comments are first
 * formatted into a LineText of fixed size, where LineSink drops what does not fit; text bodies go
 * to the sink uncut.
 */
#include "files/source_writer.h"

#include <cstring>

#include "platform/binary_output.h"

namespace {

constexpr std::size_t kCommentRoom = 160;

struct LineText {
  char bytes[kCommentRoom + 1];
  std::size_t size = 0;
};

// A line's room as a sink: what does not fit is cut off.
class LineSink final : public ByteSink {
 public:
  explicit LineSink(LineText& line) : line_(line) {}
  void write(std::string_view bytes) override {
    for (std::size_t i = 0; i < bytes.size() && line_.size < kCommentRoom; ++i) line_.bytes[line_.size++] = bytes[i];
  }

 private:
  LineText& line_;
};

}  // namespace

void writeSourceLine(ByteSink& sink, std::string_view line) {
  sink.write(line);
  sink.write("\r\n");
}

// "A\nB" gives the line A, then B with the end mark; an empty text gives the end mark alone.
void writeTextLines(ByteSink& sink, std::string_view text) {
  for (std::size_t lineFeed = text.find('\n'); lineFeed != std::string_view::npos; lineFeed = text.find('\n')) {
    writeSourceLine(sink, text.substr(0, lineFeed));
    text.remove_prefix(lineFeed + 1);
  }
  sink.write(text);
  writeSourceLine(sink, {kEndMark, kEndMarkLength});
}

void writeHeaderLine(ByteSink& sink, const TextHeader& header) {
  LineText line;
  LineSink room(line);
  formatMessage(room, "[%04d:%03d:%03d:%03d]",
                {header.textNumber, header.maxChars, header.maxLineLength, header.maxLines});
  writeSourceLine(sink, {line.bytes, line.size});
}

void writeCommentLine(ByteSink& sink, const char* format, MessageArgs args) {
  LineText line;
  LineSink room(line);
  formatMessage(room, format, args);
  for (std::size_t i = 0; i < line.size; ++i) {
    // Compared as unsigned, since bytes above 127 may be negative as char and would be replaced
    // too.
    if (static_cast<unsigned char>(line.bytes[i]) < 0x20 || line.bytes[i] == 0x7F) line.bytes[i] = '?';
  }
  // Written past the line's room, so the blank costs no character of a full line.
  if (line.size > 0 && line.bytes[0] == '[') sink.write(" ");
  writeSourceLine(sink, {line.bytes, line.size});
}

void PrintedOutput::StandardOutput::write(std::string_view bytes) {
  // After one failure nothing more is written, so no later block can follow a gap.
  if (!failed && !writeBinaryOutput(bytes.data(), bytes.size())) failed = true;
}

bool finishPrintedOutput(PrintedOutput& output) {
  // Flushed before the flag is read, as the last block may be the one that fails.
  output.pending_.flush();
  return !output.out_.failed;
}
