// Lines of a text source written so that the line reader gives them back
// unchanged: the printing side of kvatref's skeletons and unkvat's sources.
#pragma once

#include <cstddef>
#include <cstdint>

#include "compiler/message.h"
#include "compiler/reference_table.h"

// The widest values the three-character limit fields of a header line can
// declare.
constexpr int kHeaderLimitMin = -99;
constexpr int kHeaderLimitMax = 999;

// True when every limit fits the three characters of its header field.
bool limitsFitHeader(std::int16_t maxChars, std::int16_t maxLineLength, std::int16_t maxLines);

// Writes `size` bytes (no LF among them) as one line, ended by CR LF: the
// reader drops the CR, so a line that ends in a CR of its own comes back
// whole.
void writeSourceLine(ByteSink sink, void* context, const char* bytes, std::size_t size);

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
  static constexpr std::size_t kBlockSize = 64 * 1024;
  char bytes[kBlockSize];
  std::size_t fill = 0;
  bool failed = false;
};

// A ByteSink whose context is a PrintedOutput.
void printedOutputSink(void* context, const char* bytes, std::size_t size);

// Writes out what is held back; false when any of it could not be written.
bool finishPrintedOutput(PrintedOutput& output);
