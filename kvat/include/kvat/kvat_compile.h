// kvat's compile step: the source, its reference file and NAME.CER around
// the one pass. Apart from the driver, so that its buffers take stack only
// while it runs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/line_transcoder.h"
#include "core/reference_table.h"
#include "platform/files.h"
#include "report/diagnostic_format.h"
#include "report/run_diagnostics.h"

// Compiles the source `sourceName` against its reference file into `image`
// (an empty `table` takes the file's records), as kvat does, keeping
// NAME.CER: a new log is begun beside it, put in its place after an error,
// and dropped (the old one removed) after a clean pass. Every finding is
// told to `findings` (null: in kvat's console words); the identity of the
// source goes to `identity`. A `transcoder` turns the text lines of a source
// in another encoding into the code page (null: none). Returns the bytes
// laid; nothing after a finding.
std::optional<std::uint16_t> compileWithErrorLog(const char* sourceName, std::span<std::uint8_t> image,
                                                 ReferenceTable& table, FileIdentity& identity,
                                                 StyledDiagnostics* findings = nullptr,
                                                 LineTranscoder* transcoder = nullptr);
