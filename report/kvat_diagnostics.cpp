/*
 * Turns a diagnostic into a printf-like format and a matching list of arguments, then hands both
 * to a byte sink, the console or the error log. The code alone selects a Wording, which holds a
 * format for each form and names the argument list they share; render builds that list and passes
 * it to a callable that knows the destination. The console and log texts therefore cannot differ
 * in their values, only in their words. Nothing is kept between calls, and the log is borrowed by
 * pointer, so it has to outlive the KvatDiagnostics that writes to it.
 */
#include "report/kvat_diagnostics.h"

#include <cstring>

#include "cli/message.h"
#include "core/limit_words.h"
#include "core/source_format.h"

namespace {

// The words of one code in each form; the arguments come from the value, in
// the order `Arguments` says.
enum class Arguments : std::uint8_t {
  fileLine,              // the file, the line
  fileLineQuoted,        // ... and the quoted line
  fileLineText,          // ... and the text's number
  fileLineTextQuoted,    // ... the text's number and the quoted line
  fileLineExpected,      // the file, the line and the record's four values
  file,                  // the file alone
  fileFound,             // the file and the number found
  expectedNumberFirst,   // the record's number, then its four values
  fileWords,             // the file and the finding's words
  fileLineTextColumn,    // the file, the line, the text's number and the column
  fileLineTextColumnCharacter,  // ... and the character found, then the finding's words
};

// Both formats are filled from the one argument list, so their conversions must agree with
// `arguments` in number, order and type. Changing a %s or %d in one form means changing the other
// form and perhaps the Arguments value as well.
struct Wording {
  const char* consoleForm;
  const char* logForm;  // null: the console only
  Arguments arguments;
};

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new code. A new code needs its wording here and, if its arguments fit no existing order, a new
// case in render too.
Wording wordingOf(DiagnosticCode code) {
  switch (code) {
    case DiagnosticCode::syntaxError:
      return {"\n %s(%d): Error: Syntax error in line %s", "\r\n %s (%d) Error: Syntax error in line %s",
              Arguments::fileLineQuoted};
    // The limit is part of the words and not an argument, so these texts do not follow a change of
    // the limit made elsewhere.
    case DiagnosticCode::imageFull:
      return {"\n %s(%d): Error: Textfile too long (65000 byte)", "\r\n %s (%d) Error: Textfile too long (65000 byte)",
              Arguments::fileLine};
    case DiagnosticCode::illegalTextNumber:
      return {"\n %s(%d): Error: illegal textnumber %d", "\r\n %s (%d) Error: illegal textnumber %d",
              Arguments::fileLineText};
    // %04d pads the text's number with zeros: text 7 is told as 0007.
    case DiagnosticCode::lineTooLong:
      return {"\n %s(%d): Error: in text %04d, line too long: %s", "\r\n %s (%d) Error: in text %04d, line too long: %s",
              Arguments::fileLineTextQuoted};
    case DiagnosticCode::textTooLong:
      return {"\n %s(%d): Error: in text %04d, Text too long", "\r\n %s (%d) Error: in text %04d, Text too long",
              Arguments::fileLineText};
    case DiagnosticCode::tooManyLines:
      return {"\n %s(%d): Error: in text %04d, too many lines.", "\r\n %s (%d) Error: in text %04d, too many lines.",
              Arguments::fileLineText};
    case DiagnosticCode::nulInLine:
      return {"\n %s(%d): Error: NUL byte in line", "\r\n %s (%d) Error: NUL byte in line", Arguments::fileLine};
    case DiagnosticCode::notInCodePage:
      return {"\n %s(%d): Error: in text %04d, column %d: %s is not in code page %s",
              "\r\n %s (%d) Error: in text %04d, column %d: %s is not in code page %s",
              Arguments::fileLineTextColumnCharacter};
    case DiagnosticCode::invalidUtf8:
      return {"\n %s(%d): Error: in text %04d, column %d: invalid UTF-8",
              "\r\n %s (%d) Error: in text %04d, column %d: invalid UTF-8", Arguments::fileLineTextColumn};
    case DiagnosticCode::noEndMark:
      return {"\n %s(%d): Error: in text %04d, no [End] before the end of the source",
              "\r\n %s (%d) Error: in text %04d, no [End] before the end of the source", Arguments::fileLineText};
    // The kind is written in the words and not taken from the severity. This is the one wording
    // that says Warning, so a diagnostic of this code reads as a warning whatever severity it
    // carries.
    case DiagnosticCode::headerInText:
      return {"\n %s(%d): Warning: in text %04d, a header line inside the text: is its [End] missing?",
              "\r\n %s (%d) Warning: in text %04d, a header line inside the text: is its [End] missing?",
              Arguments::fileLineText};
    // From here on the log format is null, which keeps these findings out of the log whatever
    // severity they carry.
    case DiagnosticCode::numberOutOfRange:
      return {"\n %s(%d): FATAL Error: text number %d out of range (0 to 1999)", nullptr, Arguments::fileLineText};
    // The four values are those of the record, not of the header found: text 12 with 80, 40 and 3
    // is told as [0012:080:040:003].
    case DiagnosticCode::headerDiffers:
      return {"\n %s(%d): FATAL Error: wrong text-header (should be: [%04d:%03d:%03d:%03d])", nullptr,
              Arguments::fileLineExpected};
    case DiagnosticCode::fileUnopenable:
      return {"\n FATAL Error: unable to open %s", nullptr, Arguments::file};
    case DiagnosticCode::fileUnreadable:
      return {"\n FATAL Error: can't read file %s", nullptr, Arguments::file};
    // Only the number found is an argument; the maximum stands in the words.
    case DiagnosticCode::tooManyRecords:
      return {"\n FATAL Error: too many records in %s (%d, at most 2000)", nullptr, Arguments::fileFound};
    case DiagnosticCode::logUnwritable:
      return {"\n FATAL Error: can't write file %s", nullptr, Arguments::file};
    case DiagnosticCode::missingText:
      return {"\n FATAL Error: missing text %d  ([%04d:%03d:%03d:%03d])", nullptr, Arguments::expectedNumberFirst};
    case DiagnosticCode::compiledFileFault:
      return {"\n FATAL Error: %s: %s", nullptr, Arguments::fileWords};
  }
  // Reached only by a value that is none of the cases above; it names the file so that something
  // is still told.
  return {"\n FATAL Error: %s", nullptr, Arguments::file};
}

// A line of the source as a NUL-terminated text, for a message: a message
// quotes at most a line's first kMaxSourceLine characters.
struct QuotedLine {
  // One more than the longest quote, for the closing NUL.
  char text[kMaxSourceLine + 1];
};

QuotedLine quoteLine(std::string_view line) {
  QuotedLine quoted;
  std::size_t length = line.size() < static_cast<std::size_t>(kMaxSourceLine) ? line.size() : kMaxSourceLine;
  // An empty view may have a null data pointer, which memcpy must not be given even for a length
  // of 0. The bytes after the NUL stay uninitialised, so `text` may be read only up to it.
  if (length > 0) std::memcpy(quoted.text, line.data(), length);
  quoted.text[length] = '\0';
  return quoted;
}

// Hands `format` and the diagnostic's arguments, as `arguments` orders them,
// to `emit` (a callable taking a format and MessageArgs).
template <typename Emit>
void render(const char* format, Arguments arguments, const Diagnostic& diagnostic, Emit emit) {
  // Used only by the two lists that tell a record's header, fileLineExpected and
  // expectedNumberFirst.
  const TextHeader& e = diagnostic.expected;
  switch (arguments) {
    case Arguments::fileLine:
      emit(format, {diagnostic.file, diagnostic.line});
      return;
    case Arguments::fileLineQuoted: {
      // The quoted copy needs a named local: the argument points into it, and it has to last until
      // emit returns. The line itself is a view and need not end in a NUL.
      QuotedLine quoted = quoteLine(diagnostic.quoted);
      emit(format, {diagnostic.file, diagnostic.line, quoted.text});
      return;
    }
    case Arguments::fileLineText:
      emit(format, {diagnostic.file, diagnostic.line, diagnostic.textNumber});
      return;
    case Arguments::fileLineTextQuoted: {
      QuotedLine quoted = quoteLine(diagnostic.quoted);
      emit(format, {diagnostic.file, diagnostic.line, diagnostic.textNumber, quoted.text});
      return;
    }
    case Arguments::fileLineExpected:
      emit(format, {diagnostic.file, diagnostic.line, e.textNumber, e.maxChars, e.maxLineLength, e.maxLines});
      return;
    case Arguments::file:
      emit(format, {diagnostic.file});
      return;
    case Arguments::fileFound:
      emit(format, {diagnostic.file, diagnostic.found});
      return;
    case Arguments::expectedNumberFirst:
      // The text number goes in twice because the format tells it twice: missing text 12 reads
      // "missing text 12  ([0012:...".
      emit(format, {e.textNumber, e.textNumber, e.maxChars, e.maxLineLength, e.maxLines});
      return;
    case Arguments::fileWords:
      emit(format, {diagnostic.file, diagnostic.words});
      return;
    case Arguments::fileLineTextColumn:
      emit(format, {diagnostic.file, diagnostic.line, diagnostic.textNumber, diagnostic.column});
      return;
    case Arguments::fileLineTextColumnCharacter: {
      // `found` holds the code point here; its name is kept in a local while emit uses the text.
      CharacterName character = characterName(static_cast<std::int32_t>(diagnostic.found));
      emit(format, {diagnostic.file, diagnostic.line, diagnostic.textNumber, diagnostic.column, character.text,
                    diagnostic.words});
      return;
    }
  }
}

}  // namespace

// Writes nothing for a code without a log format when the log form is asked for.
void formatDiagnostic(const Diagnostic& diagnostic, DiagnosticForm form, ByteSink& sink) {
  Wording wording = wordingOf(diagnostic.code);
  const char* format = form == DiagnosticForm::console ? wording.consoleForm : wording.logForm;
  // The severity is tested as well as the format, because a code that has a log format may arrive
  // as fatal: a fatal syntax error is told on the console and left out of the log.
  if (format == nullptr || (form == DiagnosticForm::log && diagnostic.severity == Severity::fatal)) return;
  render(format, wording.arguments, diagnostic,
         [&sink](const char* text, MessageArgs args) { formatMessage(sink, text, args); });
}

// No null test is needed, since each wording has a console format.
void printDiagnostic(const Diagnostic& diagnostic) {
  Wording wording = wordingOf(diagnostic.code);
  render(wording.consoleForm, wording.arguments, diagnostic,
         [](const char* format, MessageArgs args) { printMessage(format, args); });
}

// Applies the same two conditions as formatDiagnostic does for the log form, but writes through
// writeLogEntry; a change to one should be made to both.
void logDiagnostic(ErrorLog& log, const Diagnostic& diagnostic) {
  Wording wording = wordingOf(diagnostic.code);
  if (wording.logForm == nullptr || diagnostic.severity == Severity::fatal) return;
  render(wording.logForm, wording.arguments, diagnostic,
         [&log](const char* format, MessageArgs args) { writeLogEntry(log, format, args); });
}

// Fatal findings and codes without a log format are passed on too; logDiagnostic drops them.
void KvatDiagnostics::report(const Diagnostic& diagnostic) {
  printDiagnostic(diagnostic);
  if (log_ != nullptr) logDiagnostic(*log_, diagnostic);
}
