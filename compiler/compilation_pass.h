// The compilation pass: one reading of the source that checks every text and
// lays all texts into the TextImage.
#pragma once

#include <cstdint>

#include "compiler/reference_table.h"
#include "platform/files.h"

constexpr std::uint16_t kTextImageSize = 65000;

// The result of a pass that reported a failure: all bits set.
constexpr std::uint16_t kPassFailed = 0xFFFF;

// Holds one header of the source, which has passed the numbering rule; false
// ends the pass, after the check printed its FATAL message.
using HeaderCheck = bool (*)(const TextHeader& header, const char* sourceName, std::int64_t lineNumber);

// What a pass holds its headers against and which files it keeps besides the
// source. kvat's own pass is the default: NAME.REF loaded, every header held
// against it by matchHeader, NAME.CER written.
struct PassOptions {
  bool loadReference = true;
  HeaderCheck checkHeader = matchHeader;
  bool writeErrorLog = true;
  // Where to note the identity of the source the pass opened (nullptr: not
  // noted), so that a file written after the pass never replaces it and the
  // source is never opened again.
  FileIdentity* sourceIdentity = nullptr;
};

// Compiles the source `sourceName` against its reference file into `image`
// (at least `capacity` bytes, capacity below 65535). Returns the number of
// bytes laid when the whole source was read without an error; then nothing
// was printed and the error log is gone. Otherwise returns kPassFailed after
// every failure was reported (non-fatal errors also in the error log, which
// stays on disk). Without `writeErrorLog` the errors go to the console only
// and no NAME.CER is created, changed or removed.
std::uint16_t compileSource(const char* sourceName, std::uint8_t* image, std::uint16_t capacity,
                            const PassOptions& options = {});
