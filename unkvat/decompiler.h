// unkvat: a compiled text file turned back into a source that kvat compiles
// into the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "charset/source_charset.h"
#include "cli/message.h"
#include "core/compilation_pass.h"
#include "core/reference_table.h"
#include "report/diagnostic_format.h"
#include "report/run_diagnostics.h"

// Where the texts of a compiled file take their numbers and header limits.
struct Numbering {
  // The reference table the source must meet, or nullptr: then the texts
  // are numbered from `first` and each header declares the tightest limits
  // that hold its text.
  const ReferenceTable* table = nullptr;
  const char* referenceName = "";  // named in messages and in the source
  int first = 0;
};

// The room decompileFile works in, allocated once by its caller: the source
// it prints, the lines of one text, the image that source compiles into, a
// copy of the reference table, and where each text begins.
struct DecompilerSpace {
  // A comment line, and per text a blank line, its header and its lines: at
  // most the image's bytes, a CR for each LF and seven bytes for its end.
  // In UTF-8 a byte of the image takes up to three.
  char source[4 * kTextImageSize + 32 * (kReferenceCapacity + 1) + 256];
  char textLines[2 * kTextImageSize + 16];
  std::uint8_t image[kTextImageSize];
  ReferenceTable table;
  std::uint16_t textBegins[kReferenceCapacity + 1];
};

// The largest compiled file: the length word and the largest image.
constexpr std::size_t kLargestCompiledFile = 2 + kTextImageSize;

// True when a compiled file of `size` bytes may be; false after telling
// (in `findings`' style, console without them) that `fileName` is longer.
bool compiledFileFits(const char* fileName, std::size_t size, StyledDiagnostics* findings);

// Checks the compiled file `fileName` (its `bytes`) and writes to `out`
// a source that kvat compiles, against the records of `numbering` (or
// against what kvatref makes of the source itself), into the same bytes:
// the printed source is compiled by the pass and held against the file
// before any of it is written. Every line ends in CR LF. False after a FATAL
// message naming the text and byte offset of what no source can give;
// nothing is written then. With `findings` in the gnu or json style the
// findings are told there, each at its byte. With `inUtf8`, the texts (the
// code page's bytes) are printed in UTF-8 and compiled back through it.
bool decompileFile(const char* fileName, std::span<const std::uint8_t> bytes, const Numbering& numbering,
                   DecompilerSpace& space, ByteSink& out, StyledDiagnostics* findings = nullptr,
                   SourceCharset* inUtf8 = nullptr);
