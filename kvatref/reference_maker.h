// kvatref: the reference file a source declares, and a reference file shown
// as the skeleton of a source.
#pragma once

#include <cstdint>

#include "cli/message.h"
#include "core/diagnostic.h"
#include "core/line_transcoder.h"
#include "core/reference_table.h"
#include "platform/files.h"

// Compiles `sourceName` into `image` (kTextImageSize bytes) with no
// reference file: every header that passes the numbering rule is recorded in
// `table` (empty before) as the record of its number, text 0's
// record with the number 0. Returns the record count of a reference file
// that requires exactly those texts (the highest header's number + 1; 0
// without a header), or -1 after the source's errors were reported on the
// console (or to `sink`, when given). No error log is written. The identity
// of the source read goes to `source` when it is not nullptr. A `transcoder`
// turns the text lines of a source in another encoding into the code page
// before they are measured (null: none).
int collectReferences(const char* sourceName, ReferenceTable& table, std::uint8_t* image,
                      FileIdentity* source = nullptr, DiagnosticSink* sink = nullptr,
                      LineTranscoder* transcoder = nullptr);

// Writes the first `count` records of `table` as the reference file `name`,
// replacing a file of that name whole, never the file whose identity is
// `source` (nullptr: none). False after a FATAL message; an existing file
// then stands as it was.
bool writeReferenceFile(const char* name, const ReferenceTable& table, int count,
                        const FileIdentity* source = nullptr);

// Writes to `sink` the skeleton of a source for the first `count` records
// of `table`, read from `referenceName`: a comment naming the file and the
// count, then the header line and an "[End]" line of every text that a
// source may hold, in number order; a record no header can show becomes a
// comment line that says what it holds.
void writeSkeleton(const char* referenceName, const ReferenceTable& table, int count, ByteSink& sink);

// What keeps the sources a reference file compiles from being those its
// skeleton's reference file compiles.
enum class ReferenceFault {
  none,
  noSource,         // a record no source can meet: the file compiles no source
  textZeroRefused,  // record 0 refuses every text 0
};

struct ReferenceVerdict {
  ReferenceFault fault = ReferenceFault::none;
  int record = -1;  // the lowest record that makes the fault
};

// Judges the first `count` records of `table`: a record that requires a
// text under another number, or its own text with limits no header can
// declare or that hold no text at all, leaves no source to compile; record
// 0 with such limits refuses text 0.
ReferenceVerdict judgeReference(const ReferenceTable& table, int count);

// The program. `kvatref [--force] NAME.TXT` writes NAME.REF; `kvatref --list
// NAME.REF` prints its skeleton. Returns the exit status.
int runReferenceMaker(int argc, char** argv);
