// The whole compilation of a source against a reference file, the
// completeness check and the writer of the compiled file, in a scratch
// folder.
//
// Input: [capacity][FUZZ.REF][FUZZ.TXT]. The capacity byte c gives an image
// of c bytes when c < 128 (so that small inputs fill it), else of
// kTextImageSize. The reference file is as long as its record count says
// (2 + 8 * count bytes, or what there is); the rest is the source.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/compilation_pass.h"
#include "files/compiled_file.h"
#include "files/reference_file.h"
#include "fuzz/fuzz_support.h"
#include "kvat/kvat_compile.h"

namespace {

constexpr std::uint8_t kCanary = 0xA5;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  std::uint16_t capacity = data[0] < 128 ? data[0] : kTextImageSize;
  const std::uint8_t* reference = data + 1;
  std::size_t rest = size - 1;
  std::size_t referenceSize = fuzz_support::referenceFileSize(reference, rest);
  const std::uint8_t* source = reference + referenceSize;
  std::size_t sourceSize = rest - referenceSize;

  static auto* table = new ReferenceTable;
  *table = ReferenceTable{};
  // Exactly `capacity` bytes, so that a byte laid beyond it is caught.
  std::unique_ptr<std::uint8_t[]> image(new std::uint8_t[capacity == 0 ? 1 : capacity]);
  std::memset(image.get(), kCanary, capacity);

  fuzz_support::ScratchVisit visit;
  fuzz_support::removeFile("FUZZ.CER");
  fuzz_support::removeFile("FUZZ.CXT");
  fuzz_support::writeWholeFile("FUZZ.REF", reference, referenceSize);
  fuzz_support::writeWholeFile("FUZZ.TXT", source, sourceSize);

  FileIdentity identity;
  std::optional<std::uint16_t> laid =
      compileWithErrorLog("FUZZ.TXT", {image.get(), static_cast<std::size_t>(capacity)}, *table, identity);
  bool logExists = false;
  fuzz_support::readWholeFile("FUZZ.CER", logExists);
  if (!laid) return 0;
  std::uint16_t count = *laid;
  if (count > capacity) fuzz_support::fail("more bytes laid than the image holds");
  if (logExists) fuzz_support::fail("a clean pass left its error log");
  for (std::size_t i = count; i < capacity; ++i) {
    if (image[i] != kCanary) fuzz_support::fail("a byte stored beyond the count");
  }
  if (table->firstMissing()) return 0;

  if (!writeCompiledFile("FUZZ.CXT", image.get(), count)) fuzz_support::fail("the compiled file was not written");
  bool written = false;
  std::string compiled = fuzz_support::readWholeFile("FUZZ.CXT", written);
  if (!written || compiled.size() != count + 2u) fuzz_support::fail("compiled file of the wrong size");
  if (static_cast<std::uint8_t>(compiled[0]) != (count & 0xFF) || static_cast<std::uint8_t>(compiled[1]) != (count >> 8) ||
      std::memcmp(compiled.data() + 2, image.get(), count) != 0) {
    fuzz_support::fail("compiled file differs from the image");
  }
  return 0;
}
