#include "compiler/po_catalog.h"

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include <gettext-po.h>

#include "compiler/charset.h"
#include "compiler/message.h"
#include "platform/files.h"
#include "platform/private_file.h"
#include "platform/resolved_name.h"

namespace {

// The library's handlers take no context of their own: the one call in
// progress is described here (the programs run on one thread).
struct LibraryCall {
  const char* shownName = nullptr;
  bool showWarnings = true;
  int errors = 0;
  std::jmp_buf abandon;
};
LibraryCall* currentCall = nullptr;

// Prints one problem as "NAME:LINE:COLUMN: text", each line of a text of
// several lines so, quoted: the library's text can quote the file's.
void printProblem(int severity, const char* filename, std::size_t line, std::size_t column, const char* text) {
  const char* name = currentCall->shownName;
  bool located = filename != nullptr && line != static_cast<std::size_t>(-1);
  const char* kind = severity == PO_SEVERITY_WARNING ? "warning: " : "";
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

// The value of the header's field `name`; empty without one.
std::string headerField(const char* header, const char* name) {
  if (header == nullptr) return "";
  char* value = po_header_field(header, name);
  if (value == nullptr) return "";
  std::string field = value;
  std::free(value);
  return field;
}

// The charset of a header's Content-Type ("text/plain; charset=UTF-8").
std::string headerCharset(const char* header) {
  if (header == nullptr) return "";
  char* contentType = po_header_field(header, "Content-Type");
  if (contentType == nullptr) return "";
  std::string charset;
  const char* found = std::strstr(contentType, "charset=");
  if (found != nullptr) {
    found += std::strlen("charset=");
    std::size_t length = std::strcspn(found, " \t;");
    charset.assign(found, length);
  }
  std::free(contentType);
  return charset;
}

const char* orEmpty(const char* text) { return text != nullptr ? text : ""; }

// Reads the file into `catalog`; false when the library found an error.
// Kept apart from readPoCatalog so that nothing with a destructor lives in
// the frame a fatal error leaves by longjmp.
bool readWithLibrary(const char* hostName, LibraryCall& call, po_file_t& file) {
  currentCall = &call;
  if (setjmp(call.abandon) != 0) {
    currentCall = nullptr;
    return false;
  }
  file = po_file_read(hostName, &kHandler);
  currentCall = nullptr;
  return file != nullptr && call.errors == 0;
}

// The header's charset and the entries of a file the library has read.
void collectEntries(po_file_t file, PoCatalog& catalog) {
  // The library hands out a copy of the header, which is the caller's.
  const char* header = po_file_domain_header(file, nullptr);
  catalog.charset = headerCharset(header);
  catalog.header = orEmpty(header);
  catalog.sourceCodePage = headerField(header, kSourceCodePageField);
  std::free(const_cast<char*>(header));
  po_message_iterator_t iterator = po_message_iterator(file, nullptr);
  for (po_message_t message = po_next_message(iterator); message != nullptr; message = po_next_message(iterator)) {
    const char* context = po_message_msgctxt(message);
    const char* original = po_message_msgid(message);
    if (context == nullptr && *original == '\0') continue;  // the header entry
    PoEntry entry;
    entry.hasContext = context != nullptr;
    entry.context = orEmpty(context);
    entry.original = original;
    entry.translation = orEmpty(po_message_msgstr(message));
    const char* previousContext = po_message_prev_msgctxt(message);
    entry.hasPreviousContext = previousContext != nullptr;
    entry.previousContext = orEmpty(previousContext);
    entry.plural = po_message_msgid_plural(message) != nullptr;
    entry.cFormat = po_message_is_format(message, "c-format") != 0;
    entry.fuzzy = po_message_is_fuzzy(message) != 0;
    entry.obsolete = po_message_is_obsolete(message) != 0;
    catalog.entries.push_back(std::move(entry));
  }
  po_message_iterator_free(iterator);
}

// The entries of a file the library has read, which is freed; false after
// a message when it read none.
bool collectRead(const char* shownName, const LibraryCall& call, po_file_t file, PoCatalog& catalog) {
  if (file == nullptr) {
    if (call.errors == 0) printMessage("\n%s: cannot read the file", {shownName});
    return false;
  }
  collectEntries(file, catalog);
  po_file_free(file);
  return true;
}

}  // namespace

bool readPoCatalog(const char* shownName, const char* hostName, PoCatalog& catalog) {
  catalog = {};
  LibraryCall call;
  call.shownName = shownName;
  po_file_t file = nullptr;
  // The library reads the standard input under the name "-".
  if (hostName == nullptr) {
    bool read = readWithLibrary("-", call, file);
    return collectRead(shownName, call, file, catalog) && read;
  }
  // A folder is no PO file; the library would take it for an empty one.
  if (!canOpenForReading(hostName)) {
    printMessage("\n%s: cannot open the file for reading", {shownName});
    return false;
  }
  ResolvedName resolved(hostName);
  if (!resolved.valid()) {
    printMessage("\n%s: not enough memory", {shownName});
    return false;
  }
  bool read = readWithLibrary(resolved.get(), call, file);
  return collectRead(shownName, call, file, catalog) && read;
}

namespace {

// The reasons the library gives for a format mismatch, gathered.
std::string* formatProblem = nullptr;

void gatherFormatProblem(int, po_message_t, const char*, std::size_t, std::size_t, int, const char* text) {
  if (!formatProblem->empty()) *formatProblem += '\n';
  *formatProblem += text;
}

void gatherFormatProblemPair(int, po_message_t, const char*, std::size_t, std::size_t, int, const char* text1,
                             po_message_t, const char*, std::size_t, std::size_t, int, const char*) {
  if (!formatProblem->empty()) *formatProblem += '\n';
  *formatProblem += text1;
}

const po_xerror_handler kFormatHandler = {gatherFormatProblem, gatherFormatProblemPair};

}  // namespace

bool formatMatches(const PoEntry& entry, std::string& problem) {
  problem.clear();
  if (!entry.cFormat || entry.translation.empty()) return true;
  po_message_t message = po_message_create();
  po_message_set_msgid(message, entry.original.c_str());
  po_message_set_msgstr(message, entry.translation.c_str());
  po_message_set_format(message, "c-format", 1);
  formatProblem = &problem;
  // The check reports errors only, never a fatal one.
  po_message_check_format(message, &kFormatHandler);
  formatProblem = nullptr;
  // A message the library made is freed with the file it belongs to: one
  // file of its own.
  po_file_t owner = po_file_create();
  po_message_iterator_t iterator = po_message_iterator(owner, nullptr);
  po_message_insert(iterator, message);
  po_message_iterator_free(iterator);
  po_file_free(owner);
  return problem.empty();
}

PoWriter::PoWriter() : file_(po_file_create()), iterator_(po_message_iterator(file_, nullptr)) {}

PoWriter::~PoWriter() {
  po_message_iterator_free(iterator_);
  po_file_free(file_);
}

void PoWriter::addHeader(const char* fields, PoHeaderKind kind) {
  po_message_t header = po_message_create();
  po_message_set_msgid(header, "");
  po_message_set_msgstr(header, fields);
  if (kind == PoHeaderKind::templateOfPlaceholders) po_message_set_fuzzy(header, 1);
  po_message_insert(iterator_, header);
}

void PoWriter::add(const PoNewEntry& entry) {
  po_message_t message = po_message_create();
  po_message_set_msgctxt(message, entry.context);
  po_message_set_msgid(message, entry.original);
  po_message_set_msgstr(message, entry.translation);
  if (entry.sourceFile != nullptr) {
    po_message_add_filepos(message, entry.sourceFile, static_cast<std::size_t>(entry.sourceLine));
  }
  po_message_set_extracted_comments(message, entry.extractedComments);
  if (entry.fuzzy) po_message_set_fuzzy(message, 1);
  if (entry.cFormat != CFormat::unmarked) po_message_set_format(message, "c-format", entry.cFormat == CFormat::yes);
  po_message_insert(iterator_, message);
}

namespace {

// Has the library write `file` as the file `name`. Apart from the caller for
// the same reason as readWithLibrary.
bool writeWithLibrary(po_file_t file, const char* name, LibraryCall& call) {
  currentCall = &call;
  if (setjmp(call.abandon) != 0) {
    currentCall = nullptr;
    return false;
  }
  po_file_write(file, name, &kHandler);
  currentCall = nullptr;
  return call.errors == 0;
}

}  // namespace

namespace {

// The library writes obsolete entries after all others, and tells no
// failed write: the text is whole when it ends in this entry, which no
// program of ours writes otherwise.
constexpr char kEndContext[] = "end of the file";
constexpr char kEndEntry[] = "\n#~ msgctxt \"end of the file\"\n#~ msgid \"end\"\n#~ msgstr \"end\"\n";

// Takes the end entry off `text`; false when it does not end in it.
bool takeEndEntry(std::string& text) {
  constexpr std::size_t size = sizeof kEndEntry - 1;
  if (text.size() < size || text.compare(text.size() - size, size, kEndEntry) != 0) return false;
  text.resize(text.size() - size);
  return true;
}

}  // namespace

bool PoWriter::write(std::string& text, const char* productName) {
  const char* shownName = productName != nullptr ? productName : "<stdout>";
  // The library writes to a file it opens by name (its standard output
  // would be closed after it), through a link of that name too: a private
  // one, never the temporary file beside an output, read back, so that the
  // program puts the text where it belongs with its own checked writes.
  PrivateFile scratch;
  switch (createPrivateFile(scratch)) {
    case PrivateFileOutcome::made:
      break;
    case PrivateFileOutcome::othersMayChange:
      printMessage("\n FATAL Error: the temporary folder %s is not used: another user could change it or a folder "
                   "above it; set TMPDIR to a folder of your own",
                   {quotedText(scratch.parent).c_str()});
      return false;
    case PrivateFileOutcome::notMade:
      printMessage("\n FATAL Error: no temporary folder for the PO file in %s; set TMPDIR to a folder you may write",
                   {quotedText(scratch.parent).c_str()});
      return false;
  }
  po_message_t end = po_message_create();
  po_message_set_msgctxt(end, kEndContext);
  po_message_set_msgid(end, "end");
  po_message_set_msgstr(end, "end");
  po_message_set_obsolete(end, 1);
  po_message_insert(iterator_, end);
  LibraryCall call;
  call.shownName = shownName;
  // What the library warns of in texts it writes (a CR among them) is the
  // writing program's to tell.
  call.showWarnings = false;
  bool written = writeWithLibrary(file_, scratch.path.c_str(), call);
  bool taken = takePrivateFile(scratch, text);
  bool whole = written && taken && takeEndEntry(text);
  if (!whole && productName != nullptr) printMessage("\n FATAL Error: can't write the PO file %s", {productName});
  if (!whole && productName == nullptr) {
    printMessage("\n FATAL Error: can't write the PO file for the standard output", {});
  }
  return whole;
}
