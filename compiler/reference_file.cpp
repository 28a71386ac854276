/*
 * Turns a source name into the name of its reference file, loads that file's records into a table,
 * and then holds the headers of the source against them. Loading comes first: matchHeader takes
 * each matching header from the table, and checkAllTextsFound afterwards reports a text that is
 * still expected. Failures are printed here and passed on as false, so callers need no message of
 * their own.
 */
#include "compiler/reference_file.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "compiler/message.h"
#include "compiler/name_buffer.h"
#include "platform/files.h"

namespace {

std::int16_t fromLittleEndian(std::int16_t value) {
  if constexpr (std::endian::native == std::endian::little) {
    return value;
  } else {
    auto bits = static_cast<std::uint16_t>(value);
    // The swap works on unsigned bits, so that the right shift brings in no copies of the sign:
    // 0x5000 becomes 0x0050, which is 80.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((bits >> 8) | (bits << 8)));
  }
}

// Records go straight into the table's own storage, so a file that ends early can leave some of
// them filled although the result is false.
bool readTable(ReferenceTable& table, std::FILE* file, const char* referenceName, int* recordCountOut) {
  unsigned char countBytes[2] = {};
  if (std::fread(countBytes, 1, 2, file) != 2) {
    printMessage("\n FATAL Error: can't read file %s", {referenceName});
    return false;
  }
  // Built from single bytes, the count is the same on every host and never negative: 02 00 gives
  // 2, FF FF gives 65535. The limit must be checked before first() below, which requires a count
  // within the span.
  std::size_t recordCount = static_cast<std::size_t>(countBytes[0] | (countBytes[1] << 8));
  if (recordCount > static_cast<std::size_t>(kReferenceCapacity)) {
    printMessage("\n FATAL Error: too many records in %s (%d, at most 2000)", {referenceName, recordCount});
    return false;
  }
  std::span<ReferenceRecord> records = table.records().first(recordCount);
  if (std::fread(records.data(), sizeof(ReferenceRecord), recordCount, file) != recordCount) {
    printMessage("\n FATAL Error: can't read file %s", {referenceName});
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
  std::size_t length = std::strlen(sourceName);
  std::memcpy(out, sourceName, length + 1);
  // The NUL is already copied and stays in place: for DEMO.TXT, length 8, REF lands at offset 5.
  if (length >= 3) std::memcpy(out + length - 3, "REF", 3);
}

bool loadReferenceFile(ReferenceTable& table, const char* sourceName, int* recordCount) {
  NameBuffer name;
  if (!name.reserve(std::strlen(sourceName))) {
    printMessage(kNotEnoughMemory, {});
    return false;
  }
  // Only after reserve may data() be asked for, since a long name moves the buffer to the heap.
  referenceFileName(sourceName, name.data());
  std::FILE* file = openFileForReading(name.data());
  if (file == nullptr) {
    printMessage("\n FATAL Error: unable to open %s", {name.data()});
    return false;
  }
  bool loaded = readTable(table, file, name.data(), recordCount);
  std::fclose(file);
  return loaded;
}

bool headerNumberInTable(const TextHeader& header, const char* sourceName, std::int64_t lineNumber) {
  if (ReferenceTable::holds(header.textNumber)) return true;
  printMessage("\n %s(%d): FATAL Error: text number %d out of range (0 to 1999)",
               {sourceName, lineNumber, header.textNumber});
  return false;
}

bool matchHeader(ReferenceTable& table, const TextHeader& header, const char* sourceName, std::int64_t lineNumber) {
  // The range check comes first, so that take and expected are never called with a number outside
  // the table.
  if (!headerNumberInTable(header, sourceName, lineNumber)) return false;
  if (table.take(header) == HeaderVerdict::matches) return true;
  ReferenceRecord record = table.expected(header.textNumber);
  printMessage("\n %s(%d): FATAL Error: wrong text-header (should be: [%04d:%03d:%03d:%03d])",
               {sourceName, lineNumber, record.textNumber, record.maxChars, record.maxLineLength, record.maxLines});
  return false;
}

bool checkAllTextsFound(const ReferenceTable& table) {
  std::optional<int> missing = table.firstMissing();
  if (!missing) return true;
  const ReferenceRecord& record = table.record(*missing);
  printMessage("\n FATAL Error: missing text %d  ([%04d:%03d:%03d:%03d])",
               {record.textNumber, record.textNumber, record.maxChars, record.maxLineLength, record.maxLines});
  return false;
}
