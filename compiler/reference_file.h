// NAME.REF read into a reference table, and the messages kvat gives of what
// the table says.
#pragma once

#include <cstdint>

#include "compiler/reference_table.h"

// Writes to `out` (room for the length of `sourceName` plus its NUL) the
// source name with its last three characters replaced by REF. A name of
// fewer than three characters is copied unchanged.
void referenceFileName(const char* sourceName, char* out);

// Reads the reference file of `sourceName` into `table`, whose records
// must all be zero. False after a FATAL message: the file cannot be opened
// or read, or it promises more records than the table holds. On success
// `recordCount`, when given, gets the number of records the file held.
bool loadReferenceFile(ReferenceTable& table, const char* sourceName, int* recordCount = nullptr);

// True when the table has a record for the header's number; otherwise false
// after the FATAL message naming the source line.
bool headerNumberInTable(const TextHeader& header, const char* sourceName, std::int64_t lineNumber);

// Takes `header` from `table` (ReferenceTable::take). False after the FATAL
// message naming the source line when it does not match.
bool matchHeader(ReferenceTable& table, const TextHeader& header, const char* sourceName, std::int64_t lineNumber);

// True when every required text of `table` was found; otherwise false after
// a FATAL message for the lowest record that still expects one.
bool checkAllTextsFound(const ReferenceTable& table);
