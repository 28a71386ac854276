// unkvat: a compiled text file turned back into a source that kvat compiles
// into the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "compiler/message.h"
#include "compiler/reference_table.h"

// Where the texts of a compiled file take their numbers and header limits.
struct Numbering {
  // The reference records (kReferenceCapacity of them) the source must meet,
  // or nullptr: then the texts are numbered from `first` and each header
  // declares the tightest limits that hold its text.
  const ReferenceRecord* table = nullptr;
  const char* referenceName = "";  // named in messages and in the source
  int first = 0;
};

// Checks the compiled file `fileName` (its `size` bytes) and writes to `sink`
// a source that kvat compiles, against the records of `numbering` (or
// against what kvatref makes of the source itself), into the same bytes.
// Every line ends in CR LF. False after a FATAL message naming the text and
// byte offset of what no source can give; nothing is written then.
bool decompileFile(const char* fileName, const std::uint8_t* bytes, std::size_t size, const Numbering& numbering,
                   ByteSink sink, void* context);

// The program: unkvat [--no-ref] [--first N] NAME.CXT. Returns the exit
// status.
int runDecompiler(int argc, char** argv);
