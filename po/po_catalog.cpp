#include "po/po_catalog.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <gettext-po.h>

#include "charset/charset.h"
#include "cli/message.h"
#include "library_call.h"
#include "platform/files.h"
#include "platform/private_file.h"
#include "platform/resolved_name.h"
#include "report/run_diagnostics.h"

namespace {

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


// The header's charset and the entries of a file the library has read, in
// its one domain; false after a message when it has several.
bool collectEntries(const char* shownName, po_file_t file, PoCatalog& catalog) {
  // The library lists its default domain whether or not it holds anything.
  const char* const* domains = po_file_domains(file);
  std::size_t domainCount = 0;
  const char* domain = nullptr;
  std::string names;
  for (std::size_t i = 0; domains != nullptr && domains[i] != nullptr; ++i) {
    PoIteratorHandle entries(po_message_iterator(file, domains[i]));
    bool holdsAny = po_next_message(entries.get()) != nullptr;
    if (!holdsAny) continue;
    if (domainCount++ > 0) names += ", ";
    names += quotedText(domains[i], 40);
    domain = domains[i];
  }
  if (domainCount > 1) {
    printMessage("\n%s: %sthe file holds the entries of %d domains (%s); give po2kvat one domain's file, as "
                 "msgcat or an editor makes it",
                 {shownName, errorKindWords(), static_cast<int>(domainCount), names.c_str()});
    return false;
  }
  // The library hands out a copy of the header, which is the caller's.
  const char* header = po_file_domain_header(file, domain);
  catalog.charset = headerCharset(header);
  catalog.header = orEmpty(header);
  catalog.sourceCodePage = headerField(header, kSourceCodePageField);
  catalog.sourceEncoding = headerField(header, kSourceEncodingField);
  std::free(const_cast<char*>(header));
  PoIteratorHandle iterator(po_message_iterator(file, domain));
  for (po_message_t message = po_next_message(iterator.get()); message != nullptr;
       message = po_next_message(iterator.get())) {
    const char* context = po_message_msgctxt(message);
    const char* original = po_message_msgid(message);
    if (context == nullptr && *original == '\0') continue;  // the header entry
    PoEntry entry;
    entry.hasContext = context != nullptr;
    entry.context = orEmpty(context);
    entry.original = original;
    entry.translation = orEmpty(po_message_msgstr(message));
    const char* previousContext = po_message_prev_msgctxt(message);
    entry.hasPreviousMsgid = po_message_prev_msgid(message) != nullptr;
    entry.hasPreviousContext = previousContext != nullptr;
    entry.previousContext = orEmpty(previousContext);
    entry.plural = po_message_msgid_plural(message) != nullptr;
    entry.cFormat = po_message_is_format(message, "c-format") != 0;
    entry.fuzzy = po_message_is_fuzzy(message) != 0;
    entry.obsolete = po_message_is_obsolete(message) != 0;
    catalog.entries.push_back(std::move(entry));
  }
  return true;
}

// What a scan of a PO file's text finds that the library does not tell.
struct PoTextScan {
  std::map<std::string, long> msgstrLines;  // by msgctxt: the line of the entry's msgstr
  std::vector<long> nulLines;               // the lines with a NUL in a string
};

// Reads the PO file `name` line by line (a string never runs past its
// line) for the line of each entry's msgstr and every NUL in a string.
// False when it cannot be read.
bool scanPoText(const char* name, PoTextScan& scan) {
  OpenStream file(openFileForReading(name));
  if (!file) return false;
  long line = 1;
  std::string head;  // the first bytes of the line, enough for its keyword and a msgctxt of digits
  constexpr std::size_t kHeadLength = 40;
  bool inString = false;
  enum class Escape : std::uint8_t { none, started, octal, hex } escape = Escape::none;
  int escapeValue = 0;
  int escapeDigits = 0;
  bool nulOnLine = false;
  std::string pendingContext;
  bool hasPendingContext = false;
  auto finishEscape = [&] {
    if ((escape == Escape::octal || (escape == Escape::hex && escapeDigits > 0)) && escapeValue == 0) nulOnLine = true;
    escape = Escape::none;
  };
  auto finishLine = [&] {
    finishEscape();
    if (nulOnLine) scan.nulLines.push_back(line);
    if (head.rfind("msgctxt \"", 0) == 0) {
      std::size_t close = head.find('"', 9);
      hasPendingContext = close != std::string::npos;
      if (hasPendingContext) pendingContext = head.substr(9, close - 9);
    } else if (head.rfind("msgstr", 0) == 0 && hasPendingContext) {
      scan.msgstrLines.emplace(pendingContext, line);
      hasPendingContext = false;
    }
    head.clear();
    inString = false;
    nulOnLine = false;
    ++line;
  };
  char block[64 * 1024];
  std::size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, file.get())) > 0) {
    for (std::size_t i = 0; i < got; ++i) {
      char c = block[i];
      if (c == '\n') {
        finishLine();
        continue;
      }
      if (head.size() < kHeadLength) head += c;
      if (c == '\0') nulOnLine = true;
      if (head[0] == '#') continue;  // a comment, or an obsolete entry
      if (escape == Escape::started) {
        if (c >= '0' && c <= '7') {
          escape = Escape::octal;
          escapeValue = c - '0';
          escapeDigits = 1;
        } else if (c == 'x') {
          escape = Escape::hex;
          escapeValue = 0;
          escapeDigits = 0;
        } else {
          escape = Escape::none;
        }
        continue;
      }
      if (escape == Escape::octal && c >= '0' && c <= '7' && escapeDigits < 3) {
        escapeValue = escapeValue * 8 + (c - '0');
        ++escapeDigits;
        continue;
      }
      bool hexDigit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
      if (escape == Escape::hex && hexDigit) {
        // Only whether the value is 0 matters: any digit but '0' makes it not.
        if (c != '0') escapeValue = 1;
        ++escapeDigits;
        continue;
      }
      finishEscape();
      if (!inString) {
        inString = c == '"';
      } else if (c == '\\') {
        escape = Escape::started;
      } else if (c == '"') {
        inString = false;
      }
    }
  }
  if (std::ferror(file.get())) return false;
  if (!head.empty()) finishLine();
  return true;
}

// The scan's findings: the lines of the entries' msgstr put in, false after
// a message for each NUL.
bool takeScan(const char* shownName, const PoTextScan& scan, PoCatalog& catalog) {
  for (long line : scan.nulLines) {
    printMessage("\n%s:%d: %sa NUL character in a string, which no text can hold; take it out",
                 {shownName, line, errorKindWords()});
  }
  for (PoEntry& entry : catalog.entries) {
    if (!entry.hasContext || entry.obsolete) continue;
    auto found = scan.msgstrLines.find(entry.context);
    if (found != scan.msgstrLines.end()) entry.msgstrLine = found->second;
  }
  return scan.nulLines.empty();
}

// The entries of a file the library has read, which is freed; false after
// a message when it read none.
bool collectRead(const char* shownName, const LibraryCall& call, po_file_t file, PoCatalog& catalog) {
  if (file == nullptr) {
    if (call.errors == 0) printMessage("\n%s: %scannot read the file", {shownName, errorKindWords()});
    return false;
  }
  PoFileHandle owned(file);
  return collectEntries(shownName, owned.get(), catalog);
}

}  // namespace

namespace {

// The most the standard input may hold: a catalog of every text a compiled
// file holds, each character of the msgid and the msgstr written as escapes
// and with the template's comments, takes a few megabytes; this is many
// times that, and all the same bounds the copy the library reads.
constexpr std::uint64_t kStandardInputLimit = 64 * 1024 * 1024;

// Reads the file `name`, which the host knows, with the library and scans
// its text; as readPoCatalog.
bool readNamedCatalog(const char* shownName, const char* name, PoCatalog& catalog) {
  LibraryCall call;
  call.shownName = shownName;
  po_file_t file = nullptr;
  bool read = readWithLibrary(name, call, file);
  if (!collectRead(shownName, call, file, catalog) || !read) return false;
  PoTextScan scan;
  if (!scanPoText(name, scan)) {
    printMessage("\n%s: %scannot read the file", {shownName, errorKindWords()});
    return false;
  }
  return takeScan(shownName, scan, catalog);
}

// Reads the standard input whole into a private file and that as a named
// file is read, so that the two differ in their name only.
bool readStandardInput(const char* shownName, PoCatalog& catalog) {
  PrivateFile copy;
  switch (createPrivateFile(copy)) {
    case PrivateFileOutcome::made:
      break;
    case PrivateFileOutcome::othersMayChange:
      printMessage("\n FATAL Error: the temporary folder %s is not used: another user could change it or a folder "
                   "above it; set TMPDIR to a folder of your own",
                   {quotedText(copy.parent).c_str()});
      return false;
    case PrivateFileOutcome::notMade:
      printMessage("\n FATAL Error: no temporary folder for the standard input in %s; set TMPDIR to a folder you "
                   "may write",
                   {quotedText(copy.parent).c_str()});
      return false;
  }
  bool read = false;
  switch (copyStandardInput(copy, kStandardInputLimit)) {
    case InputCopy::copied:
      read = readNamedCatalog(shownName, copy.path.c_str(), catalog);
      break;
    case InputCopy::tooLarge:
      printMessage("\n%s: %smore than %d MB, more than a catalog of the texts a compiled file holds can be; give "
                   "the PO file of one program's texts",
                   {shownName, errorKindWords(), static_cast<int>(kStandardInputLimit / (1024 * 1024))});
      break;
    case InputCopy::notRead:
      printMessage("\n%s: %scannot read the file", {shownName, errorKindWords()});
      break;
    case InputCopy::notWritten:
      printMessage("\n FATAL Error: can't write the copy of the standard input in %s; free space there or set "
                   "TMPDIR to another folder",
                   {quotedText(copy.parent).c_str()});
      break;
  }
  removePrivateFile(copy);
  return read;
}

}  // namespace

bool readPoCatalog(const char* shownName, const char* hostName, PoCatalog& catalog) {
  catalog = {};
  if (hostName == nullptr) return readStandardInput(shownName, catalog);
  // A folder is no PO file; the library would take it for an empty one.
  if (!canOpenForReading(hostName)) {
    printMessage("\n%s: %scannot open the file for reading", {shownName, errorKindWords()});
    return false;
  }
  ResolvedName resolved(hostName);
  if (!resolved.valid()) {
    printMessage("\n%s: %snot enough memory", {shownName, errorKindWords()});
    return false;
  }
  return readNamedCatalog(shownName, resolved.get(), catalog);
}

namespace {

// The reasons the library gives for a format mismatch, gathered.
std::string* formatProblem = nullptr;

// Takes one reason, told in the tools' own words where the library's are
// known: a count of directives that differs, or the directives of one
// argument that differ. Any other reason stays as the library gives it.
void gatherReason(std::string_view text) {
  if (!formatProblem->empty()) *formatProblem += '\n';
  constexpr std::string_view kArgument = " for argument ";
  if (text.starts_with("number of format ")) {
    *formatProblem += "the msgid and the translation hold different numbers of format directives";
  } else if (std::size_t at = text.find(kArgument); at != std::string_view::npos && text.starts_with("format ")) {
    std::string_view number = text.substr(at + kArgument.size());
    number = number.substr(0, number.find(' '));
    formatProblem->append("the format directives for argument ").append(number).append(
        " differ between the msgid and the translation");
  } else {
    formatProblem->append(text);
  }
}

void gatherFormatProblem(int, po_message_t, const char*, std::size_t, std::size_t, int, const char* text) {
  gatherReason(text);
}

void gatherFormatProblemPair(int, po_message_t, const char*, std::size_t, std::size_t, int, const char* text1,
                             po_message_t, const char*, std::size_t, std::size_t, int, const char*) {
  gatherReason(text1);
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
  PoFileHandle owner(po_file_create());
  po_message_insert(PoIteratorHandle(po_message_iterator(owner.get(), nullptr)).get(), message);
  return problem.empty();
}
