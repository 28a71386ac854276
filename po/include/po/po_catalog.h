// PO files read by gettext's own library (libgettextpo): the catalogs
// translators hand back to the PO tools (see po_writer for the other way).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// libgettextpo's own handles (gettext-po.h).
struct po_file;
struct po_message_iterator;

// One entry of a PO file as read. The header entry (empty msgid, no
// context) is not among them.
struct PoEntry {
  bool hasContext = false;
  std::string context;      // msgctxt
  std::string original;     // msgid
  std::string translation;  // msgstr; empty: untranslated
  bool hasPreviousMsgid = false;  // a "#| msgid": msgmerge kept what the entry was made from
  bool hasPreviousContext = false;
  std::string previousContext;  // "#| msgctxt": the context of what msgmerge made the entry from
  bool plural = false;      // has msgid_plural (and msgstr[N])
  bool cFormat = false;     // marked c-format
  bool fuzzy = false;
  bool obsolete = false;    // a "#~" entry
  long msgstrLine = 0;      // the line of its msgstr in the file; 0: not known (an entry without msgctxt)
};

// What a PO file holds.
struct PoCatalog {
  std::string charset;  // of the header's Content-Type; empty without one
  std::string header;   // the header entry's msgstr, as the file holds it
  std::string sourceCodePage;  // the header's X-Source-Code-Page (see kSourceCodePageField); empty without one
  std::string sourceEncoding;  // the header's X-Source-Encoding (see kSourceEncodingField); empty without one
  std::vector<PoEntry> entries;
};

// The header field in which a template names the code page of the source
// its msgids were read from.
inline constexpr char kSourceCodePageField[] = "X-Source-Code-Page";
// The header field in which a template names the encoding that source was
// written in ("UTF-8"), where it is not the code page itself.
inline constexpr char kSourceEncodingField[] = "X-Source-Encoding";

// The name that messages give the standard input, as gettext's tools do.
inline constexpr char kStandardInputName[] = "<stdin>";

// Reads the PO file `hostName` (a name the host knows: see resolveDosName;
// nullptr: the standard input, and no file is looked up) into `catalog`.
// The standard input is read whole into a private file, at most 64 MB (a
// larger one is refused), and read as a named file is.
// Every problem the library finds is printed as a message
// "<shownName>:LINE: ..." (warnings as "...: warning: ..."), and so is a NUL
// in a string (raw, or written "\0", "\000" or "\x00"), which the library
// would cut the string at. The entries of a file's one domain are taken,
// whatever its name; a file of several domains is refused. False when the
// file cannot be read or holds an error; the entries are then not to be
// used.
bool readPoCatalog(const char* shownName, const char* hostName, PoCatalog& catalog);

// Holds a translation marked c-format against its msgid with the library's
// own check (msgfmt -c's): true when the entry is not so marked, or its
// msgstr's directives match the msgid's; otherwise false with the library's
// reasons, each line of them a line of `problem`.
bool formatMatches(const PoEntry& entry, std::string& problem);
