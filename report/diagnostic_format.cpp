// The words and notes the gnu and json forms share, and the form a diagnostic
// takes.
#include "report/diagnostic_format.h"

#include <cstring>

#include "cli/message.h"
#include "cli/tool_support.h"
#include "core/limit_words.h"
#include "files/reference_file.h"
#include "platform/console.h"
#include "platform/resolved_name.h"
#include "report/kvat_diagnostics.h"

#include "diagnostic_words.h"

namespace {

void appendFormatted(std::string& out, const char* format, MessageArgs args) {
  StringSink sink(out);
  formatMessage(sink, format, args);
}

// The reference file of the run's source, as shown.
std::string shownReference(const DiagnosticNames& names) {
  // The name is rewritten in the copy's own storage, which has room for as many bytes as the
  // source's name and its NUL. Reading it through c_str() afterwards stops at the NUL, whatever
  // size() says.
  std::string reference = names.runName;
  referenceFileName(names.runName, reference.data());
  std::string scratch;
  // shownFile may return a view into scratch, so the result is copied before scratch goes out of
  // scope.
  return std::string(shownFile(reference.c_str(), names, scratch));
}

void appendField(std::string& out, std::int64_t value, int width) {
  // A sign and 19 digits are the longest 64-bit value, so 24 bytes suffice as long as width is no
  // more than 24; writeDecimal doesn't check the room.
  char text[24];
  out.append(text, writeDecimal(text, value, width));
}

// A header line's four fields: [NNNN:AAA:BBB:CCC].
void appendHeader(std::string& out, const TextHeader& h) {
  // Four fields of at most 20 characters and five marks make 85 bytes. Text 12 with limits 80, 40
  // and 2 gives [0012:080:040:002].
  char text[96];
  char* p = text;
  *p++ = '[';
  p = writeDecimal(p, h.textNumber, 4);
  *p++ = ':';
  p = writeDecimal(p, h.maxChars, 3);
  *p++ = ':';
  p = writeDecimal(p, h.maxLineLength, 3);
  *p++ = ':';
  p = writeDecimal(p, h.maxLines, 3);
  *p++ = ']';
  out.append(text, p);
}

// The first field of a header that differs from its record: the words.
void appendHeaderDifference(const Diagnostic& d, const DiagnosticNames& names, std::string& out) {
  std::string reference = shownReference(names);
  const TextHeader& h = d.header;
  const TextHeader& e = d.expected;
  // The column tells which field differs, counted from 1 in [NNNN:AAA:BBB:CCC]: the number fills
  // columns 2 to 5, so AAA starts at 7, BBB at 11 and CCC at 15. A change to the header's widths
  // must change these cases too.
  switch (d.column) {
    case 7:
      appendFormatted(out, "text %04d declares %d characters, %s requires %d",
                      {h.textNumber, h.maxChars, reference.c_str(), e.maxChars});
      return;
    case 11:
      appendFormatted(out, "text %04d declares lines of %d characters, %s requires %d",
                      {h.textNumber, h.maxLineLength, reference.c_str(), e.maxLineLength});
      return;
    case 15:
      appendFormatted(out, "text %04d declares %d lines, %s requires %d",
                      {h.textNumber, h.maxLines, reference.c_str(), e.maxLines});
      return;
    default:
      // Any other column means the number itself has no match, so the expected header is not read.
      appendFormatted(out, "%s requires no text %04d", {reference.c_str(), h.textNumber});
      return;
  }
}

// A line of the source quoted in a message: its first 60 bytes.
std::string quotedStart(std::string_view quoted) {
  constexpr std::size_t kShown = 60;
  std::string text(quoted.substr(0, kShown));
  // A line of 61 bytes shows its first 60 and the dots; one of exactly 60 is shown whole, without
  // them.
  if (quoted.size() > kShown) text += "...";
  return text;
}

}  // namespace

// Gives the name to show for `file`; null or empty stands for the source. The view points either
// into `names` or into `scratch`, so it holds only while both live and scratch is not written
// again.
std::string_view shownFile(const char* file, const DiagnosticNames& names, std::string& scratch) {
  if (file == nullptr || *file == '\0') return names.shownSource;
  // The source under its run name is shown as `names` already has it, without being resolved
  // again.
  if (std::strcmp(file, names.runName) == 0) return names.shownSource;
  scratch = shownFileName(file);
  return scratch;
}

// Writes value in decimal, filled with zeros to width, and returns the position after the last
// character; no NUL is added. The width counts the sign, so -5 at width 4 gives -005. A value
// longer than width is written whole.
char* writeDecimal(char* text, std::int64_t value, int width) {
  char digits[20];
  char* end = digits + sizeof digits;
  char* first = end;
  auto magnitude = static_cast<std::uint64_t>(value);
  // Negating as unsigned also works for the lowest 64-bit value, whose magnitude no signed 64-bit
  // integer can hold.
  if (value < 0) magnitude = 0 - magnitude;
  // Digits are filled from the end backwards, lowest first. Testing after the step lets zero yield
  // one digit.
  do {
    *--first = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) {
    *text++ = '-';
    --width;
  }
  for (auto shown = end - first; shown < width; ++shown) *text++ = '0';
  std::memcpy(text, first, static_cast<std::size_t>(end - first));
  return text + (end - first);
}

void appendNumber(std::string& out, std::int64_t value) {
  char text[24];
  out.append(text, writeDecimal(text, value, 0));
}

// Tells whether a diagnostic is about one particular text. Some codes can go either way and are
// decided by the fields filled in: a line of a text counts from 1, while 0 is a valid text number,
// hence > 0 in one test and >= 0 in the other. A code not listed counts as about a text.
bool concernsText(const Diagnostic& d) {
  switch (d.code) {
    case DiagnosticCode::syntaxError:
    case DiagnosticCode::fileUnopenable:
    case DiagnosticCode::fileUnreadable:
    case DiagnosticCode::tooManyRecords:
    case DiagnosticCode::logUnwritable:
      return false;
    case DiagnosticCode::imageFull:
    case DiagnosticCode::nulInLine:
      return d.textLine > 0;
    case DiagnosticCode::compiledFileFault:
      return d.textNumber >= 0;
    default:
      return true;
  }
}

// The switch has no default, so a compiler that checks enum switches can point out a code without
// a name; the return after it serves values outside the enum.
const char* codeName(DiagnosticCode code) {
  switch (code) {
    case DiagnosticCode::syntaxError: return "syntax-error";
    case DiagnosticCode::imageFull: return "image-full";
    case DiagnosticCode::illegalTextNumber: return "number-not-rising";
    case DiagnosticCode::lineTooLong: return "line-too-long";
    case DiagnosticCode::textTooLong: return "text-too-long";
    case DiagnosticCode::tooManyLines: return "too-many-lines";
    case DiagnosticCode::nulInLine: return "nul-byte";
    case DiagnosticCode::notInCodePage: return "not-in-code-page";
    case DiagnosticCode::invalidUtf8: return "invalid-utf-8";
    case DiagnosticCode::noEndMark: return "no-end-mark";
    case DiagnosticCode::headerInText: return "header-in-text";
    case DiagnosticCode::numberOutOfRange: return "number-out-of-range";
    case DiagnosticCode::headerDiffers: return "header-differs";
    case DiagnosticCode::fileUnopenable: return "cannot-open";
    case DiagnosticCode::fileUnreadable: return "cannot-read";
    case DiagnosticCode::tooManyRecords: return "too-many-records";
    case DiagnosticCode::logUnwritable: return "cannot-write-log";
    case DiagnosticCode::missingText: return "missing-text";
    case DiagnosticCode::compiledFileFault: return "compiled-file";
  }
  return "unknown";
}

const char* severityName(Severity severity) {
  switch (severity) {
    case Severity::warning: return "warning";
    case Severity::error:
    // A fatal error has no name of its own and is shown as an error.
    case Severity::fatal: return "error";
  }
  return "error";
}

// Fills `note` and, in buffers.noteMessage, its words; returns false where the diagnostic has no
// note. The note's file may be a view into buffers.noteFile, so the buffers must outlive the note
// and stay unchanged while it is used.
bool noteOf(const Diagnostic& d, const DiagnosticNames& names, Note& note, RenderBuffers& buffers) {
  std::string& message = buffers.noteMessage;
  const TextHeader* shown = &d.header;
  // noteHeaderLine names the header whose note noteMessage still holds. It is cleared before
  // anything else, so a diagnostic of another kind, which may overwrite the message, can't leave a
  // stale match behind; only the limit cases set it again.
  std::int64_t heldFor = buffers.noteHeaderLine;
  buffers.noteHeaderLine = 0;
  switch (d.code) {
    case DiagnosticCode::lineTooLong:
    case DiagnosticCode::textTooLong:
    case DiagnosticCode::tooManyLines:
      if (d.headerLine <= 0) return false;
      note = {names.shownSource, d.headerLine, 1, -1, false};
      buffers.noteHeaderLine = d.headerLine;
      // The errors of one text share the note of its header.
      if (heldFor == d.headerLine) return true;
      message.clear();
      message += "text ";
      appendField(message, d.textNumber, 4);
      message += " declares its limits here: ";
      appendHeader(message, *shown);
      return true;
    case DiagnosticCode::illegalTextNumber:
      // The number it must rise above, at its header.
      if (d.headerLine <= 0) return false;
      message.clear();
      note = {names.shownSource, d.headerLine, 1, -1, false};
      message += "text ";
      // `allowed` is the lowest number that would do, so the one before it is the number already
      // taken: with 13 allowed, text 0012 stands here.
      appendField(message, d.allowed - 1, 4);
      message += " stands here";
      return true;
    case DiagnosticCode::compiledFileFault:
      // A fault tied to no record has nothing to quote; one with a record shares the note below.
      if (d.record < 0) return false;
      [[fallthrough]];
    case DiagnosticCode::headerDiffers:
    case DiagnosticCode::missingText:
      message.clear();
      // The name must be stored before the note is built, because the note only views it.
      buffers.noteFile = shownReference(names);
      // This note shows what the reference file requires, not what the source declares.
      shown = &d.expected;
      // Without a record number of its own, the diagnostic's text number serves as the record's.
      note = {buffers.noteFile, 0, 0, d.record >= 0 ? d.record : d.textNumber, false};
      message += "record ";
      appendNumber(message, note.record);
      message += " requires ";
      appendHeader(message, *shown);
      return true;
    case DiagnosticCode::fileUnopenable: {
      // The reference file's name is worked out again from the run name, since only comparing it
      // with d.file tells whether that is the file that failed. With a run name given, d.file must
      // not be null, as strcmp reads it.
      std::string reference = names.runName;
      referenceFileName(names.runName, reference.data());
      // The hint is for a source whose reference file is missing.
      if (*names.runName == '\0' || std::strcmp(d.file, names.runName) == 0 ||
          std::strcmp(d.file, reference.c_str()) != 0) {
        return false;
      }
      message.clear();
      // noteFile serves as the scratch string here, so that the view kept in the note is still
      // valid after the return.
      note = {shownFile(d.file, names, buffers.noteFile), 0, 0, -1, true};
      appendFormatted(message, "kvatref %s makes one from the source", {names.shownSource});
      return true;
    }
    default:
      return false;
  }
}

std::string shownFileName(const char* file) {
  ResolvedName resolved(file);
  // A name that can't be resolved is shown as it was given. Either way the characters are copied
  // into the result before `resolved` is destroyed.
  return resolved.valid() ? resolved.get() : file;
}

// The match is exact and minds the case; any other value gives nullopt, which leaves the answer to
// the caller.
std::optional<DiagnosticStyle> diagnosticStyleNamed(std::string_view value) {
  if (value == "console") return DiagnosticStyle::console;
  if (value == "gnu") return DiagnosticStyle::gnu;
  if (value == "json") return DiagnosticStyle::json;
  return std::nullopt;
}

// Appends only the words of the diagnostic; its place, severity and note are not part of them.
// What `found`, `allowed` and `words` mean depends on the code, so each case reads them in its own
// way.
void appendMessage(const Diagnostic& d, const DiagnosticNames& names, std::string& out) {
  std::string scratch;
  switch (d.code) {
    case DiagnosticCode::syntaxError: {
      std::string start = quotedStart(d.quoted);
      appendFormatted(out, "\"%s\" begins with \"[\" but is no header [NNNN:AAA:BBB:CCC] and no [End]",
                      {start.c_str()});
      break;
    }
    case DiagnosticCode::imageFull:
      appendFormatted(out, "the texts need more than the %d bytes a compiled file holds", {65000});
      break;
    case DiagnosticCode::illegalTextNumber:
      // As in the note, `allowed` is one above the last number: 15 found with 21 allowed reads
      // "text number 0015 after 0020".
      appendFormatted(out, "text number %04d after %04d: numbers must rise", {d.found, d.allowed - 1});
      break;
    case DiagnosticCode::lineTooLong:
      // The limits' words are those every program tells them in.
      appendLineTooLongWords(out, d.textNumber, d.textLine, d.found, d.allowed, d.header.maxLineLength);
      break;
    case DiagnosticCode::textTooLong:
      appendTextTooLongWords(out, d.textNumber, d.found, d.allowed);
      break;
    case DiagnosticCode::tooManyLines:
      appendTooManyLinesWords(out, d.textNumber, d.found, d.allowed, FinalLineFeed::absent);
      break;
    case DiagnosticCode::nulInLine:
      appendFormatted(out, "a NUL byte, which no text can hold", {});
      break;
    case DiagnosticCode::notInCodePage: {
      // Here `found` carries the character's code, not a count. The name is kept in a local
      // because the arguments only point at its text.
      CharacterName character = characterName(static_cast<std::int32_t>(d.found));
      appendFormatted(out, "%s is not in code page %s", {character.text, d.words});
      break;
    }
    case DiagnosticCode::invalidUtf8:
      appendFormatted(out, "a byte sequence that is not UTF-8", {});
      break;
    case DiagnosticCode::noEndMark:
      appendFormatted(out, "text %04d has no [End] before the end of the source", {d.textNumber});
      break;
    case DiagnosticCode::headerInText:
      appendFormatted(out, "a header line inside text %04d: is its [End] missing?", {d.textNumber});
      break;
    case DiagnosticCode::numberOutOfRange:
      appendFormatted(out, "text number %d out of range (0 to 1999)", {d.textNumber});
      break;
    case DiagnosticCode::headerDiffers:
      appendHeaderDifference(d, names, out);
      break;
    case DiagnosticCode::fileUnopenable: {
      std::string file(shownFile(d.file, names, scratch));
      // Zero means that no system error was recorded, so fixed words stand in for the reason.
      const char* reason = d.systemError != 0 ? std::strerror(d.systemError) : "cannot be opened";
      appendFormatted(out, "cannot open %s: %s", {file.c_str(), reason});
      break;
    }
    case DiagnosticCode::fileUnreadable:
      appendFormatted(out, "cannot read the file, or it ends short", {});
      break;
    case DiagnosticCode::tooManyRecords:
      appendFormatted(out, "the file promises %d records, at most 2000", {d.found});
      break;
    case DiagnosticCode::logUnwritable: {
      std::string file(shownFile(d.file, names, scratch));
      appendFormatted(out, "cannot write %s whole", {file.c_str()});
      break;
    }
    case DiagnosticCode::missingText: {
      std::string reference = shownReference(names);
      appendFormatted(out, "text %04d is missing: %s requires it", {d.textNumber, reference.c_str()});
      break;
    }
    case DiagnosticCode::compiledFileFault:
      // The words are appended as they are, not used as a format, so a percent sign in them stays
      // plain text.
      out += d.words;
      // Byte 0 is a real place in the file; only a negative offset means that none is known.
      if (d.offset >= 0) {
        out += " at byte ";
        appendNumber(out, d.offset);
      }
      break;
  }
}

std::string diagnosticMessage(const Diagnostic& d, const DiagnosticNames& names) {
  std::string out;
  appendMessage(d, names, out);
  return out;
}

// Works out the note first and hands the renderer a null pointer where there is none. The buffers
// go along because they hold the note's words. Passing the same buffers for a run of diagnostics
// lets errors under one header share its note.
void renderDiagnostic(const Diagnostic& d, DiagnosticStyle style, const DiagnosticNames& names, std::string& out,
                      RenderBuffers& buffers) {
  Note note;
  const Note* noted = noteOf(d, names, note, buffers) ? &note : nullptr;
  // Every style but gnu takes the json branch, so this is meant for those two forms only.
  if (style == DiagnosticStyle::gnu) {
    renderGnu(d, names, noted, out, buffers);
  } else {
    renderJson(d, names, noted, out, buffers);
  }
}

void renderDiagnostic(const Diagnostic& d, DiagnosticStyle style, const DiagnosticNames& names, std::string& out) {
  // Fresh buffers carry nothing over from an earlier diagnostic, so this form suits a single one.
  RenderBuffers buffers;
  renderDiagnostic(d, style, names, out, buffers);
}
