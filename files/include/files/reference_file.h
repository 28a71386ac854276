// NAME.REF read into a reference table, and what the table says at the end
// of a pass, as diagnostics.
#pragma once

#include "core/diagnostic.h"
#include "core/reference_table.h"

// Writes to `out` (room for the length of `sourceName` plus its NUL) the
// source name with its last three characters replaced by REF. A name of
// fewer than three characters is copied unchanged.
void referenceFileName(const char* sourceName, char* out);

// An empty reference table for the run, kept until the program ends; null
// after the FATAL message "not enough memory".
ReferenceTable* allocateReferenceTable();

// Reads the reference file of `sourceName` into `table`, whose records
// must all be zero. False after a fatal diagnostic to `sink`: the file cannot
// be opened or read, or it promises more records than the table holds. On
// success `recordCount`, when given, gets the number of records the file
// held.
bool loadReferenceFile(ReferenceTable& table, const char* sourceName, DiagnosticSink& sink,
                       int* recordCount = nullptr);

// True when every required text of `table` was found; otherwise false after
// the fatal diagnostic for the lowest record that still expects one.
bool checkAllTextsFound(const ReferenceTable& table, DiagnosticSink& sink);
