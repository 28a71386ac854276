#include "library_call.h"

#include <cstring>
#include <string>
#include <string_view>

#include "charset/charset.h"
#include "cli/message.h"
#include "report/run_diagnostics.h"

namespace {

// The library's handlers take no context of their own: the one call in
// progress is described here (the programs run on one thread).
LibraryCall* currentCall = nullptr;

// Prints one problem as "NAME:LINE:COLUMN: text", each line of a text of
// several lines so, quoted: the library's text can quote the file's.
void printProblem(int severity, const char* filename, std::size_t line, std::size_t column, const char* text) {
  const char* name = currentCall->shownName;
  bool located = filename != nullptr && line != static_cast<std::size_t>(-1);
  const char* kind = severity == PO_SEVERITY_WARNING ? "warning: " : errorKindWords();
  while (*text != '\0') {
    const char* end = std::strchr(text, '\n');
    std::size_t length = end != nullptr ? static_cast<std::size_t>(end - text) : std::strlen(text);
    std::string piece = quotedText(std::string_view(text, length));
    if (!located) {
      printMessage("\n%s: %s%s", {name, kind, piece.c_str()});
    } else if (column != static_cast<std::size_t>(-1) && column != 0) {
      printMessage("\n%s:%d:%d: %s%s", {name, line, column, kind, piece.c_str()});
    } else {
      printMessage("\n%s:%d: %s%s", {name, line, kind, piece.c_str()});
    }
    text += length;
    if (*text == '\n') ++text;
  }
}

void handleProblem(int severity, po_message_t, const char* filename, std::size_t line, std::size_t column, int,
                   const char* text) {
  if (severity != PO_SEVERITY_WARNING || currentCall->showWarnings) {
    printProblem(severity, filename, line, column, text);
  }
  if (severity != PO_SEVERITY_WARNING) ++currentCall->errors;
  // The library demands that a fatal error not return.
  if (severity == PO_SEVERITY_FATAL_ERROR) std::longjmp(currentCall->abandon, 1);
}

void handleProblemPair(int severity, po_message_t, const char* filename1, std::size_t line1, std::size_t column1,
                       int, const char* text1, po_message_t, const char* filename2, std::size_t line2,
                       std::size_t column2, int, const char* text2) {
  if (severity != PO_SEVERITY_WARNING || currentCall->showWarnings) {
    printProblem(severity, filename1, line1, column1, text1);
    // The second text points at a place ("this is the location of the first
    // definition"); without a line for it, it would point nowhere.
    if (filename2 != nullptr && line2 != static_cast<std::size_t>(-1)) {
      printProblem(severity == PO_SEVERITY_WARNING ? severity : PO_SEVERITY_ERROR, filename2, line2, column2, text2);
    }
  }
  if (severity != PO_SEVERITY_WARNING) ++currentCall->errors;
  if (severity == PO_SEVERITY_FATAL_ERROR) std::longjmp(currentCall->abandon, 1);
}

const po_xerror_handler kHandler = {handleProblem, handleProblemPair};

}  // namespace

bool readWithLibrary(const char* hostName, LibraryCall& call, po_file_t& file) {
  // The library ends the process itself when its memory runs out: what the
  // run has told stands before its message.
  finishMessageLines();
  currentCall = &call;
  if (setjmp(call.abandon) != 0) {
    currentCall = nullptr;
    return false;
  }
  file = po_file_read(hostName, &kHandler);
  currentCall = nullptr;
  return file != nullptr && call.errors == 0;
}

bool writeWithLibrary(po_file_t file, const char* name, LibraryCall& call) {
  finishMessageLines();  // as in readWithLibrary
  currentCall = &call;
  if (setjmp(call.abandon) != 0) {
    currentCall = nullptr;
    return false;
  }
  po_file_write(file, name, &kHandler);
  currentCall = nullptr;
  return call.errors == 0;
}
