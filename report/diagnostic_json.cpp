// The json form: JSON Lines, one object per diagnostic or message.
#include "diagnostic_words.h"
#include "files/reference_file.h"

namespace {

// Writes its own leading comma, so it can only follow an earlier member of the object. `field`
// goes out unescaped and must need no escaping. When `present` is false the key stays, with null,
// and `value` is ignored.
void appendJsonNumberOrNull(std::string& out, const char* field, std::int64_t value, bool present) {
  out += ",\"";
  out += field;
  out += "\":";
  if (present) {
    appendNumber(out, value);
  } else {
    out += "null";
  }
}

void appendJsonField(std::string& out, const char* field, std::string_view text) {
  out += ",\"";
  out += field;
  out += "\":";
  appendJsonString(text, out);
}

// The words come apart from the note because they live in RenderBuffers::noteMessage. A line of 0
// makes line, column and byteColumn null together; a Note has a single column, which serves both
// column keys.
void appendJsonNote(std::string& out, const Note& note, std::string_view message) {
  out += "{\"file\":";
  appendJsonString(note.file, out);
  appendJsonNumberOrNull(out, "line", note.line, note.line > 0);
  appendJsonNumberOrNull(out, "column", note.column, note.line > 0);
  appendJsonNumberOrNull(out, "byteColumn", note.column, note.line > 0);
  // Record 0 counts as a record, so the test is >= 0; with -1 the key is left out rather than
  // given as null.
  if (note.record >= 0) appendJsonNumberOrNull(out, "record", note.record, true);
  out += ",\"severity\":\"note\"";
  appendJsonField(out, "message", message);
  out += "}";
}

// The numbers a diagnostic carries, as json fields.
void appendJsonNumbers(std::string& out, const Diagnostic& d) {
  switch (d.code) {
    case DiagnosticCode::illegalTextNumber:
      appendJsonNumberOrNull(out, "found", d.found, true);
      // `allowed` is one above the previous number for this code: 13 gives a previous of 12.
      appendJsonNumberOrNull(out, "previous", d.allowed - 1, true);
      return;
    case DiagnosticCode::lineTooLong:
    case DiagnosticCode::textTooLong:
    case DiagnosticCode::tooManyLines:
      appendJsonNumberOrNull(out, "found", d.found, true);
      appendJsonNumberOrNull(out, "allowed", d.allowed, true);
      return;
    case DiagnosticCode::tooManyRecords:
      appendJsonNumberOrNull(out, "found", d.found, true);
      appendJsonNumberOrNull(out, "allowed", kReferenceCapacity, true);
      return;
    case DiagnosticCode::notInCodePage:
      appendJsonNumberOrNull(out, "codePoint", d.found, true);
      appendJsonField(out, "codePage", d.words);
      return;
    case DiagnosticCode::compiledFileFault:
      // A binary file has no line: the byte says where.
      appendJsonNumberOrNull(out, "offset", d.offset, d.offset >= 0);
      return;
    case DiagnosticCode::headerDiffers: {
      // The field that differs: what the header declares, what the record
      // requires.
      const TextHeader& h = d.header;
      const TextHeader& e = d.expected;
      // The column picks the field by where it starts in a header such as [0012:080:040:003]: the
      // text number at 2, maxChars at 7, maxLineLength at 11, maxLines at 15.
      std::int64_t found = d.column == 7 ? h.maxChars : d.column == 11 ? h.maxLineLength : h.maxLines;
      std::int64_t allowed = d.column == 7 ? e.maxChars : d.column == 11 ? e.maxLineLength : e.maxLines;
      // When the text number itself differs, neither key is written.
      if (d.column == 2) return;
      appendJsonNumberOrNull(out, "found", found, true);
      appendJsonNumberOrNull(out, "allowed", allowed, true);
      return;
    }
    default:
      return;
  }
}

}  // namespace

void renderJson(const Diagnostic& d, const DiagnosticNames& names, const Note* note, std::string& out,
                RenderBuffers& buffers) {
  std::string& message = buffers.message;
  // appendMessage only appends, so without this the words of the previous diagnostic would come
  // first.
  message.clear();
  appendMessage(d, names, message);
  out += "{\"file\":";
  appendJsonString(shownFile(d.file, names, buffers.file), out);
  bool placed = d.line > 0;
  appendJsonNumberOrNull(out, "line", d.line, placed);
  appendJsonNumberOrNull(out, "column", d.column, placed && d.column > 0);
  // A byteColumn that is not positive falls back to the column, so both keys then agree; they are
  // null together.
  appendJsonNumberOrNull(out, "byteColumn", d.byteColumn > 0 ? d.byteColumn : d.column, placed && d.column > 0);
  appendJsonField(out, "severity", severityName(d.severity));
  appendJsonField(out, "code", codeName(d.code));
  appendJsonField(out, "message", message);
  appendJsonNumberOrNull(out, "text", d.textNumber, concernsText(d));
  appendJsonNumbers(out, d);
  out += ",\"notes\":[";
  if (note != nullptr) appendJsonNote(out, *note, buffers.noteMessage);
  out += "]}\n";
}

void appendJsonString(std::string_view text, std::string& out) {
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      switch (byte) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          if (byte < 0x20 || byte == 0x7F) {
            constexpr char kHex[] = "0123456789abcdef";
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
          } else {
            out += static_cast<char>(byte);
          }
      }
      ++i;
      continue;
    }
    // A UTF-8 sequence: its length from the lead byte, each continuation
    // byte 10xxxxxx, no overlong form, no surrogate, nothing past U+10FFFF.
    std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 0;
    // Leads F5 to FF join the bytes of length 0, as do C0 and C1, which could only start overlong
    // forms, and stray continuation bytes.
    if (byte > 0xF4) length = 0;
    // The size test comes before the bytes after the lead are read, so a sequence cut short at the
    // end reads nothing past the text.
    bool valid = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    }
    // For these four leads the second byte decides: E0 with 80 to 9F would be below U+0800, ED
    // from A0 on a surrogate, F0 with 80 to 8F below U+10000, F4 from 90 on above U+10FFFF.
    if (valid && length >= 3) {
      auto second = static_cast<unsigned char>(text[i + 1]);
      if (byte == 0xE0 && second < 0xA0) valid = false;
      if (byte == 0xED && second >= 0xA0) valid = false;
      if (byte == 0xF0 && second < 0x90) valid = false;
      if (byte == 0xF4 && second >= 0x90) valid = false;
    }
    if (valid) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      // Only one byte is skipped, so the next is judged afresh: in E2 followed by a quote, the
      // quote is still escaped.
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  out += '"';
}

// Has the shape beginStyledOutput hands to sendMessagesAsLines. It gives null or empty values for
// the keys a diagnostic's object would fill, and adds `program`.
void renderJsonMessageLine(const char* program, std::string_view words, bool fatal, std::string& out) {
  out += "{\"file\":null,\"line\":null,\"column\":null,\"byteColumn\":null";
  appendJsonField(out, "severity", fatal ? "error" : "note");
  appendJsonField(out, "code", "message");
  appendJsonField(out, "message", words);
  appendJsonField(out, "program", program);
  out += ",\"text\":null,\"notes\":[]}\n";
}
