// The reference-file loader, the header match and the completeness check
// against a model of their contracts, on reference files written to a
// scratch folder.
//
// Input: one text header (four 16-bit little-endian values), then the bytes
// of FUZZ.REF.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/reference_file.h"
#include "fuzz/fuzz_support.h"

namespace {

// The low byte comes first, and the sixteen bits are read as signed: E7 03 gives 999, FF FF gives
// -1.
std::int16_t wordAt(const std::uint8_t* bytes) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)));
}

bool sameRecord(const ReferenceRecord& left, const ReferenceRecord& right) {
  return left.textNumber == right.textNumber && left.maxChars == right.maxChars &&
         left.maxLineLength == right.maxLineLength && left.maxLines == right.maxLines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  // Made once and kept between runs, so it is emptied below: a text taken in one run must not
  // count as taken in the next.
  static auto* table = new ReferenceTable;
  *table = ReferenceTable{};
  TextHeader header{wordAt(data), wordAt(data + 2), wordAt(data + 4), wordAt(data + 6)};
  const std::uint8_t* file = data + 8;
  std::size_t fileSize = size - 8;

  fuzz_support::ScratchVisit visit;
  fuzz_support::writeWholeFile("FUZZ.REF", file, fileSize);
  fuzz_support::QuietFindings findings;
  // The loader is given the source's name, though only FUZZ.REF is written here.
  bool loaded = loadReferenceFile(*table, "FUZZ.TXT", findings);

  // What the file promises, and the table it should give.
  std::size_t count = fileSize >= 2 ? static_cast<std::size_t>(file[0] | (file[1] << 8)) : 0;
  // Bytes after the last promised record are allowed, missing ones are not: a count of 2 needs at
  // least 18 bytes.
  bool loadable = fileSize >= 2 && count <= static_cast<std::size_t>(kReferenceCapacity) &&
                  fileSize >= 2 + 8 * count;
  if (loaded != loadable) fuzz_support::fail("load result differs from the model");
  if (!loaded) return 0;
  // Records past the file's count must be all zero in the loaded table too.
  std::vector<ReferenceRecord> expected(kReferenceCapacity, ReferenceRecord{0, 0, 0, 0});
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* record = file + 2 + 8 * i;
    expected[i] = {wordAt(record), wordAt(record + 2), wordAt(record + 4), wordAt(record + 6)};
  }
  for (int i = 0; i < kReferenceCapacity; ++i) {
    if (!sameRecord(table->record(i), expected[static_cast<std::size_t>(i)])) {
      fuzz_support::fail("table differs from the file");
    }
  }

  // The number is signed and comes straight from the input, so both ends are checked before it
  // serves as an index.
  bool inRange = header.textNumber >= 0 && header.textNumber < kReferenceCapacity;
  bool matches = false;
  if (inRange) {
    ReferenceRecord& record = expected[static_cast<std::size_t>(header.textNumber)];
    matches = record.textNumber == header.textNumber && record.maxChars == header.maxChars &&
              record.maxLineLength == header.maxLineLength && record.maxLines == header.maxLines;
    // A matched record gives up its number, so the same header would not match twice. Text 0 is
    // the exception: its number is zero already, and its record stays as it was.
    if (matches) record.textNumber = 0;
  }
  if ((table->take(header) == HeaderVerdict::matches) != matches) fuzz_support::fail("match differs from the model");
  bool allFound = true;
  // The whole table is compared, so a change to a record other than the header's is found as well.
  for (int i = 0; i < kReferenceCapacity; ++i) {
    if (!sameRecord(table->expected(i), expected[static_cast<std::size_t>(i)])) {
      fuzz_support::fail("match changed the table wrongly");
    }
    // A number still standing is a text not yet seen. A record whose number differs from its
    // index, such as 5 at index 3, can never be matched and keeps the table incomplete.
    if (expected[static_cast<std::size_t>(i)].textNumber != 0) allFound = false;
  }
  if (checkAllTextsFound(*table, findings) != allFound) fuzz_support::fail("completeness differs from the model");
  return 0;
}
