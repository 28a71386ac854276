// The reference table: for every text number 0..1999, whether the text is
// required and the limits its header must declare. Loaded from NAME.REF.
#pragma once

#include <cstdint>

constexpr int kReferenceCapacity = 2000;

// The layout of a record in NAME.REF and in memory: four 16-bit integers,
// little-endian in the file.
struct ReferenceRecord {
  std::int16_t textNumber;  // nonzero: required and not found yet
  std::int16_t maxChars;
  std::int16_t maxLineLength;
  std::int16_t maxLines;
};
static_assert(sizeof(ReferenceRecord) == 8);

// The four values of a header line [NNNN:AAA:BBB:CCC].
struct TextHeader {
  std::int16_t textNumber;
  std::int16_t maxChars;
  std::int16_t maxLineLength;
  std::int16_t maxLines;
};

// The run's table of kReferenceCapacity records, set by the driver.
extern ReferenceRecord* referenceTable;

// Writes to `out` (room for the length of `sourceName` plus its NUL) the
// source name with its last three characters replaced by REF. A name of
// fewer than three characters is copied unchanged.
void referenceFileName(const char* sourceName, char* out);

// Reads the reference file of `sourceName` into the table. False after a
// FATAL message: the file cannot be opened or read, or it promises more
// records than the table holds. On success `recordCount`, when given, gets
// the number of records the file held.
bool loadReferenceTable(const char* sourceName, int* recordCount = nullptr);

// The same into `table` (kReferenceCapacity records, zero-filled before).
bool loadReferenceTable(ReferenceRecord* table, const char* sourceName, int* recordCount);

// True when the table has a record for the header's number; otherwise false
// after the FATAL message naming the source line.
bool headerNumberInTable(const TextHeader& header, const char* sourceName, std::int64_t lineNumber);

// Holds `header` against the record of its number and marks the record found
// on a match. False after a FATAL message naming the source line.
bool matchHeader(const TextHeader& header, const char* sourceName, std::int64_t lineNumber);

// The same against `table`.
bool matchHeader(ReferenceRecord* table, const TextHeader& header, const char* sourceName, std::int64_t lineNumber);

// True, and the record marked found, when `table` has a record for the
// header's number that it matches; prints nothing.
bool headerMatches(ReferenceRecord* table, const TextHeader& header);

// True when every required text was found; otherwise false after a FATAL
// message for the lowest record that still expects one.
bool checkAllTextsFound();

// The same for `table`.
bool checkAllTextsFound(const ReferenceRecord* table);

// The lowest record of `table` that still expects a text, or -1.
int firstMissingText(const ReferenceRecord* table);
