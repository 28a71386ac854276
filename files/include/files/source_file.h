// The pass over a source file: the file opened, noted and closed around the
// one pass.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/compilation_pass.h"
#include "platform/files.h"

// Whether a pass over a file reads its reference file first.
enum class ReferenceFile : std::uint8_t {
  ignored,  // the table stands as the caller set it up (or there is none)
  loaded,   // NAME.REF is read into `setup.table` (empty before)
};

// Opens the file `setup.sourceName`, notes its identity in `identity` (when
// given: a file written after the pass must never replace it, and it is
// never opened again), loads its reference file when asked to, and compiles
// it (see compileLines). A file that cannot be opened or read is a fatal
// diagnostic to the sink.
std::optional<std::uint16_t> compileSourceFile(std::span<std::uint8_t> image, const PassSetup& setup,
                                               ReferenceFile reference, FileIdentity* identity = nullptr);
