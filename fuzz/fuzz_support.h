// Helpers of the fuzz targets: a private scratch folder that a run works in,
// and whole files written and read back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/diagnostic.h"

namespace fuzz_support {

// Takes the findings of a run and keeps none: the harness judges results.
class QuietFindings final : public DiagnosticSink {
 public:
  void report(const Diagnostic&) override {}
};

// A scratch folder made once per process (on a memory file system where the
// host has one) and removed at exit. While a ScratchVisit lives, the
// current folder is the scratch folder; libFuzzer's own file work between
// runs keeps the folder the process was started in.
const std::string& scratchFolder();

class ScratchVisit {
 public:
  ScratchVisit();
  ~ScratchVisit();
  ScratchVisit(const ScratchVisit&) = delete;
  ScratchVisit& operator=(const ScratchVisit&) = delete;

 private:
  int home_;
};

// Writes `size` bytes as the file `name`, replacing it; aborts on failure,
// since a harness that cannot set up its files proves nothing.
void writeWholeFile(const char* name, const std::uint8_t* bytes, std::size_t size);

// The bytes of the file `name`; `exists` tells whether it could be read.
std::string readWholeFile(const char* name, bool& exists);

// How many of the `size` bytes at `bytes` make the reference file of an input
// that holds a reference file and then a source: as many as its record count
// promises, or all of them when they are fewer.
std::size_t referenceFileSize(const std::uint8_t* bytes, std::size_t size);

// Removes the file `name` if it is there.
void removeFile(const char* name);

// Ends the process with a message on standard error; libFuzzer records the
// input as a crash.
[[noreturn]] void fail(const char* what);

}  // namespace fuzz_support
