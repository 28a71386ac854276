// The command line of kvat: one run from the banner to the exit status.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "compiler/diagnostic_format.h"
#include "compiler/reference_table.h"
#include "platform/files.h"

// Compiles the source `sourceName` against its reference file into `image`
// (an empty `table` takes the file's records), as kvat does, keeping
// NAME.CER: a new log is begun beside it, put in its place after an error,
// and dropped (the old one removed) after a clean pass. Every finding is
// told to `findings` (null: in kvat's console words); the identity of the
// source goes to `identity`. Returns the bytes laid; nothing after a finding.
std::optional<std::uint16_t> compileWithErrorLog(const char* sourceName, std::span<std::uint8_t> image,
                                                 ReferenceTable& table, FileIdentity& identity,
                                                 StyledDiagnostics* findings = nullptr);

// Runs the compiler on its command line and returns the exit status: 0 after
// the compiled text file was written, 1 after every failure. Options stand
// before the source name (--diagnostics=console|gnu|json,
// --display-name=PATH; "--" ends them); the source name is upper-cased in
// place. The single arguments "--help" (banner and usage) and
// "--version" (banner and this build's version) end with status 0 before
// any file is touched. All console output has been written out on return.
int runCompiler(int argc, char** argv);
