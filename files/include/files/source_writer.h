// Lines of a text source written so that the line reader gives them back
// unchanged: the printing side of kvatref's skeletons and unkvat's sources.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cli/message.h"
#include "core/reference_table.h"
#include "core/source_format.h"

// Writes `size` bytes (no LF among them) as one line, ended by CR LF: the
// reader drops the CR, so a line that ends in a CR of its own comes back
// whole.
void writeSourceLine(ByteSink sink, void* context, const char* bytes, std::size_t size);

// Writes the `size` bytes of one text as the body lines that lay them: a
// line for each LF, then the rest with the end mark.
void writeTextLines(ByteSink sink, void* context, const char* text, std::size_t size);

// Writes the header line [NNNN:AAA:BBB:CCC] of `header` (values that fit
// their fields: see limitsFitHeader).
void writeHeaderLine(ByteSink sink, void* context, const TextHeader& header);

// Writes `format` with `args` as a comment line: a control character becomes
// '?', a "[" at its start is led by a blank, and the line is cut to fit one
// source line.
void writeCommentLine(ByteSink sink, void* context, const char* format, MessageArgs args);

// Bytes gathered for the standard output and written out untranslated in
// blocks; the sink for a source printed by a program.
struct PrintedOutput {
  PrintedOutput() : pending(bytes, kBlockSize, writeOut, this) {}

  static constexpr std::size_t kBlockSize = 64 * 1024;
  char bytes[kBlockSize];
  BufferedSink pending;
  bool failed = false;

 private:
  static void writeOut(void* context, const char* bytes, std::size_t size);
};

// A ByteSink whose context is a PrintedOutput.
void printedOutputSink(void* context, const char* bytes, std::size_t size);

// Writes out what is held back; false when any of it could not be written.
bool finishPrintedOutput(PrintedOutput& output);
