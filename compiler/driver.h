// The command line of kvat: one run from the banner to the exit status.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "compiler/reference_table.h"
#include "platform/files.h"

// Compiles the source `sourceName` against its reference file into `image`
// (an empty `table` takes the file's records), as kvat does, keeping
// NAME.CER: a new log is begun beside it, put in its place after an error,
// and dropped (the old one removed) after a clean pass. Every finding is
// told in kvat's words; the identity of the source goes to `identity`.
// Returns the bytes laid; nothing after a finding.
std::optional<std::uint16_t> compileWithErrorLog(const char* sourceName, std::span<std::uint8_t> image,
                                                 ReferenceTable& table, FileIdentity& identity);

// Runs the compiler on its command line and returns the exit status: 0 after
// the compiled text file was written, 1 after every failure. `argv[1]` is
// upper-cased in place. The single arguments "--help" (banner and usage) and
// "--version" (banner and this build's version) end with status 0 before
// any file is touched. All console output has been written out on return.
int runCompiler(int argc, char** argv);
