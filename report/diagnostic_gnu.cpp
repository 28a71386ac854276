// The gnu form: FILE:LINE:COLUMN: error: MESSAGE, and its note's line after it.
#include <cstring>

#include "diagnostic_words.h"

namespace {

// Where a gnu line begins: FILE:LINE:COLUMN, FILE, or the program.
void appendGnuPlace(std::string& out, std::string_view file, std::int64_t line, int column,
                    std::string_view kind) {
  char text[96];
  char* p = text;
  if (line > 0) {
    *p++ = ':';
    p = writeDecimal(p, line, 0);
    if (column > 0) {
      *p++ = ':';
      p = writeDecimal(p, column, 0);
    }
  }
  *p++ = ':';
  *p++ = ' ';
  std::memcpy(p, kind.data(), kind.size());
  p += kind.size();
  out += file;
  out.append(text, p);
}

// The file a diagnostic is told at in the gnu form: a line of the source, a
// binary file, or the program for a file it could not open or write.
std::string_view gnuFile(const Diagnostic& d, const DiagnosticNames& names, std::string& scratch) {
  if (d.code == DiagnosticCode::fileUnopenable || d.code == DiagnosticCode::logUnwritable) return names.program;
  return shownFile(d.file, names, scratch);
}

}  // namespace

void renderGnu(const Diagnostic& d, const DiagnosticNames& names, const Note* note, std::string& out,
               RenderBuffers& buffers) {
  appendGnuPlace(out, gnuFile(d, names, buffers.file), d.line, d.column,
                 d.severity == Severity::warning ? "warning: " : "error: ");
  appendMessage(d, names, out);
  out += '\n';
  if (note != nullptr) {
    appendGnuPlace(out, note->ofProgram ? std::string_view(names.program) : note->file, note->line, note->column,
                   "note: ");
    out += buffers.noteMessage;
    out += '\n';
  }
}
