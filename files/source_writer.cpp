#include "files/source_writer.h"

#include <cstring>

#include "platform/binary_output.h"

namespace {

constexpr std::size_t kCommentRoom = 160;

struct LineText {
  char bytes[kCommentRoom + 1];
  std::size_t size = 0;
};

void lineSink(void* context, const char* bytes, std::size_t size) {
  auto* line = static_cast<LineText*>(context);
  for (std::size_t i = 0; i < size && line->size < kCommentRoom; ++i) line->bytes[line->size++] = bytes[i];
}

}  // namespace

void writeSourceLine(ByteSink sink, void* context, const char* bytes, std::size_t size) {
  sink(context, bytes, size);
  sink(context, "\r\n", 2);
}

void writeTextLines(ByteSink sink, void* context, const char* text, std::size_t size) {
  const char* end = text + size;
  while (const void* lineFeed = std::memchr(text, '\n', static_cast<std::size_t>(end - text))) {
    const char* lineEnd = static_cast<const char*>(lineFeed);
    writeSourceLine(sink, context, text, static_cast<std::size_t>(lineEnd - text));
    text = lineEnd + 1;
  }
  sink(context, text, static_cast<std::size_t>(end - text));
  writeSourceLine(sink, context, kEndMark, kEndMarkLength);
}

void writeHeaderLine(ByteSink sink, void* context, const TextHeader& header) {
  LineText line;
  formatMessage(lineSink, &line, "[%04d:%03d:%03d:%03d]",
                {header.textNumber, header.maxChars, header.maxLineLength, header.maxLines});
  writeSourceLine(sink, context, line.bytes, line.size);
}

void writeCommentLine(ByteSink sink, void* context, const char* format, MessageArgs args) {
  LineText line;
  formatMessage(lineSink, &line, format, args);
  for (std::size_t i = 0; i < line.size; ++i) {
    if (static_cast<unsigned char>(line.bytes[i]) < 0x20 || line.bytes[i] == 0x7F) line.bytes[i] = '?';
  }
  if (line.size > 0 && line.bytes[0] == '[') sink(context, " ", 1);
  writeSourceLine(sink, context, line.bytes, line.size);
}

void PrintedOutput::writeOut(void* context, const char* bytes, std::size_t size) {
  auto* output = static_cast<PrintedOutput*>(context);
  if (!output->failed && !writeBinaryOutput(bytes, size)) output->failed = true;
}

void printedOutputSink(void* context, const char* bytes, std::size_t size) {
  static_cast<PrintedOutput*>(context)->pending.write(bytes, size);
}

bool finishPrintedOutput(PrintedOutput& output) {
  output.pending.flush();
  return !output.failed;
}
