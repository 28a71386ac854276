/*
 * Compiles one source file into the image: opens it, loads its reference table if asked to, then
 * runs compileLines over its lines. With both files missing, the source alone is reported, as it
 * is opened first.
 */
#include "files/source_file.h"

#include <cerrno>

#include "core/line_reader.h"
#include "files/reference_file.h"

std::optional<std::uint16_t> compileSourceFile(std::span<std::uint8_t> image, const PassSetup& setup,
                                               ReferenceFile reference, FileIdentity* identity) {
  OpenStream source(openFileForReading(setup.sourceName));
  if (source == nullptr) {
    reportFileFault(*setup.sink, DiagnosticCode::fileUnopenable, setup.sourceName, 0, errno);
    return std::nullopt;
  }
  // Set before the reference file is loaded, so the caller has it even when that load fails.
  if (identity != nullptr) *identity = identifyOpenFile(source.get());
  if (reference == ReferenceFile::loaded && !loadReferenceFile(*setup.table, setup.sourceName, *setup.sink)) {
    return std::nullopt;
  }
  SourceReader reader;
  openSourceReader(reader, source.get());
  return compileLines(reader, image, setup);
}
