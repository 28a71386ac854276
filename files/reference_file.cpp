/*
 * Loads the limits of a source's texts from a binary file named after the source, and tells after
 * a run whether a listed text never turned up. loadReferenceFile derives the name, opens the file
 * and leaves the decoding to readTable, which fills the front of the caller's table.
 * checkAllTextsFound asks that same table, so it belongs after the source's headers have been
 * taken from it. File faults go to the DiagnosticSink; a lack of memory for the name is printed
 * directly.
 */
#include "files/reference_file.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "cli/message.h"
#include "cli/tool_support.h"
#include "platform/files.h"
#include "platform/name_buffer.h"

namespace {

std::int16_t fromLittleEndian(std::int16_t value) {
  if constexpr (std::endian::native == std::endian::little) {
    return value;
  } else {
    // Shifted as unsigned, so that no sign bits come in from the left: 0x5000 becomes 0x0050,
    // which is 80.
    auto bits = static_cast<std::uint16_t>(value);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((bits >> 8) | (bits << 8)));
  }
}

bool readTable(ReferenceTable& table, std::FILE* file, const char* referenceName, DiagnosticSink& sink,
               int* recordCountOut) {
  unsigned char countBytes[2] = {};
  if (std::fread(countBytes, 1, 2, file) != 2) {
    reportFileFault(sink, DiagnosticCode::fileUnreadable, referenceName);
    return false;
  }
  // Put together from single bytes, so the host's byte order does not matter: 02 00 gives 2.
  std::size_t recordCount = static_cast<std::size_t>(countBytes[0] | (countBytes[1] << 8));
  // Checked before first(), which must not be asked for more records than the span holds.
  if (recordCount > static_cast<std::size_t>(kReferenceCapacity)) {
    reportFileFault(sink, DiagnosticCode::tooManyRecords, referenceName, static_cast<long>(recordCount));
    return false;
  }
  // The bytes land directly in the records, so ReferenceRecord must keep the file's layout. A
  // short read returns false with the table possibly half filled, and records past the count keep
  // their old values.
  std::span<ReferenceRecord> records = table.records().first(recordCount);
  if (std::fread(records.data(), sizeof(ReferenceRecord), recordCount, file) != recordCount) {
    reportFileFault(sink, DiagnosticCode::fileUnreadable, referenceName);
    return false;
  }
  for (ReferenceRecord& record : records) {
    record.textNumber = fromLittleEndian(record.textNumber);
    record.maxChars = fromLittleEndian(record.maxChars);
    record.maxLineLength = fromLittleEndian(record.maxLineLength);
    record.maxLines = fromLittleEndian(record.maxLines);
  }
  if (recordCountOut != nullptr) *recordCountOut = static_cast<int>(recordCount);
  return true;
}

}  // namespace

void referenceFileName(const char* sourceName, char* out) {
  // `out` needs room for the whole source name and its NUL. The last three characters are replaced
  // whether or not a dot precedes them (DEMOTXT gives DEMOREF); a shorter name stays as it is.
  std::size_t length = std::strlen(sourceName);
  std::memcpy(out, sourceName, length + 1);
  if (length >= 3) std::memcpy(out + length - 3, "REF", 3);
}

bool loadReferenceFile(ReferenceTable& table, const char* sourceName, DiagnosticSink& sink, int* recordCount) {
  NameBuffer name;
  if (!name.reserve(std::strlen(sourceName))) {
    printMessage(kNotEnoughMemory, {});
    return false;
  }
  referenceFileName(sourceName, name.data());
  OpenStream file(openFileForReading(name.data()));
  if (file == nullptr) {
    reportFileFault(sink, DiagnosticCode::fileUnopenable, name.data(), 0, errno);
    return false;
  }
  return readTable(table, file.get(), name.data(), sink, recordCount);
}

// Reports the first missing text alone, with its limits, however many are missing.
bool checkAllTextsFound(const ReferenceTable& table, DiagnosticSink& sink) {
  std::optional<int> missing = table.firstMissing();
  if (!missing) return true;
  const ReferenceRecord& record = table.record(*missing);
  Diagnostic diagnostic{DiagnosticCode::missingText, Severity::fatal};
  diagnostic.textNumber = record.textNumber;
  diagnostic.expected = {record.textNumber, record.maxChars, record.maxLineLength, record.maxLines};
  sink.report(diagnostic);
  return false;
}

ReferenceTable* allocateReferenceTable() {
  void* block = allocateForRun(1, sizeof(ReferenceTable));
  // Constructed in place in memory that did not come from new, so it must not be deleted; the null
  // test keeps the constructor off a failed allocation.
  return block != nullptr ? new (block) ReferenceTable : nullptr;
}
