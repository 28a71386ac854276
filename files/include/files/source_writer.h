// Lines of a text source written so that the line reader gives them back
// unchanged: the printing side of kvatref's skeletons and unkvat's sources.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cli/message.h"
#include "core/reference_table.h"
#include "core/source_format.h"

// Writes `line` (no LF in it) as one line, ended by CR LF: the
// reader drops the CR, so a line that ends in a CR of its own comes back
// whole.
void writeSourceLine(ByteSink& sink, std::string_view line);

// Writes the bytes of one text as the body lines that lay them: a line for
// each LF, then the rest with the end mark.
void writeTextLines(ByteSink& sink, std::string_view text);

// Writes the header line [NNNN:AAA:BBB:CCC] of `header` (values that fit
// their fields: see limitsFitHeader).
void writeHeaderLine(ByteSink& sink, const TextHeader& header);

// Writes `format` with `args` as a comment line: a control character becomes
// '?', a "[" at its start is led by a blank, and the line is cut to fit one
// source line.
void writeCommentLine(ByteSink& sink, const char* format, MessageArgs args);

// Bytes gathered for the standard output and written out untranslated in
// blocks; the sink for a source printed by a program.
class PrintedOutput final : public ByteSink {
 public:
  PrintedOutput() = default;
  PrintedOutput(const PrintedOutput&) = delete;
  PrintedOutput& operator=(const PrintedOutput&) = delete;

  void write(std::string_view bytes) override { pending_.write(bytes); }

 private:
  // The standard output as a sink that remembers a failed write.
  class StandardOutput final : public ByteSink {
   public:
    void write(std::string_view bytes) override;
    bool failed = false;
  };

  friend bool finishPrintedOutput(PrintedOutput& output);

  static constexpr std::size_t kBlockSize = 64 * 1024;
  char bytes_[kBlockSize];
  StandardOutput out_;
  BufferedSink pending_{bytes_, out_};
};

// Writes out what is held back; false when any of it could not be written.
bool finishPrintedOutput(PrintedOutput& output);
