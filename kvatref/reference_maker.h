// kvatref: the reference file a source declares, and a reference file shown
// as the skeleton of a source.
#pragma once

#include <cstdint>

#include "compiler/message.h"
#include "platform/files.h"

// Compiles `sourceName` into `image` (kTextImageSize bytes) with no
// reference file: every header that passes the numbering rule is recorded in
// referenceTable (zero-filled before) as the record of its number, text 0's
// record with the number 0. Returns the record count of a reference file
// that requires exactly those texts (the highest header's number + 1; 0
// without a header), or -1 after the source's errors were reported on the
// console. No error log is written. The identity of the source read goes to
// `source` when it is not nullptr.
int collectReferences(const char* sourceName, std::uint8_t* image, FileIdentity* source = nullptr);

// Writes the first `count` records of referenceTable as the reference file
// `name`, replacing a file of that name whole, never the file whose identity
// is `source` (nullptr: none). False after a FATAL message; an existing file
// then stands as it was.
bool writeReferenceFile(const char* name, int count, const FileIdentity* source = nullptr);

// Writes to `sink` the skeleton of a source for the first `count` records
// of referenceTable, read from `referenceName`: a comment naming the file and
// the count, then the header line and an "[End]" line of every text that a
// source may hold, in number order; a record no header can show becomes a
// comment line that says what it holds.
void writeSkeleton(const char* referenceName, int count, ByteSink sink, void* context);

// The program. `kvatref [--force] NAME.TXT` writes NAME.REF; `kvatref --list
// NAME.REF` prints its skeleton. Returns the exit status.
int runReferenceMaker(int argc, char** argv);
