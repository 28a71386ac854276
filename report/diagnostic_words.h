// The words and notes the gnu and json forms share (diagnostic_format.cpp),
// for the modules of each form (diagnostic_gnu.cpp, diagnostic_json.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/diagnostic.h"
#include "report/diagnostic_format.h"

// A note that belongs to a diagnostic: at a line of a file, or about a
// file as a whole (a record of the reference file, or none).
struct Note {
  std::string_view file;
  std::int64_t line = 0;  // 0: none
  int column = 0;
  int record = -1;        // -1: none
  bool ofProgram = false;  // gnu: led by the program's name rather than the file's
};

// A file the run names, as these forms show it: the source as typed (or as
// --display-name says), any other file as the host finds or creates it (in
// `scratch`).
std::string_view shownFile(const char* file, const DiagnosticNames& names, std::string& scratch);

// Writes the decimal digits of `value` into `text`, zero-filled to
// `width` (a '-' counting toward it); returns the end.
char* writeDecimal(char* text, std::int64_t value, int width);

// Appends the decimal digits of `value` to `out`.
void appendNumber(std::string& out, std::int64_t value);

// True when the diagnostic concerns one text, whose number it then gives.
bool concernsText(const Diagnostic& d);

// The stable name of each code, as the json form gives it.
const char* codeName(DiagnosticCode code);

// The name of each severity, as the json form gives it.
const char* severityName(Severity severity);

// The note of `d`, if it has one: its place in `note`, its words in
// `buffers.noteMessage`.
bool noteOf(const Diagnostic& d, const DiagnosticNames& names, Note& note, RenderBuffers& buffers);

// Appends the words of `d` with its numbers to `out`.
void appendMessage(const Diagnostic& d, const DiagnosticNames& names, std::string& out);

// Appends `d` in the gnu form to `out`: its line, then its note's, if any
// (its words in `buffers.noteMessage`).
void renderGnu(const Diagnostic& d, const DiagnosticNames& names, const Note* note, std::string& out,
               RenderBuffers& buffers);

// Appends `d` in the json form to `out`: one object, with its note, if any.
void renderJson(const Diagnostic& d, const DiagnosticNames& names, const Note* note, std::string& out,
                RenderBuffers& buffers);
