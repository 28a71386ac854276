// PO files written by gettext's own library (libgettextpo): the catalogs
// kvat2po hands to translators.
#pragma once

#include <cstdint>
#include <string>

// libgettextpo's own handles (gettext-po.h).
struct po_file;
struct po_message_iterator;

// How an entry to write is marked as a C format string.
enum class CFormat : std::uint8_t { unmarked, yes, no };

// One entry to write.
struct PoNewEntry {
  const char* context = nullptr;  // msgctxt; nullptr: none
  const char* original = "";      // msgid
  const char* translation = "";   // msgstr
  const char* sourceFile = nullptr;  // the "#:" reference, when given
  long sourceLine = 0;
  const char* extractedComments = "";  // "#." lines, each ending in LF
  bool fuzzy = false;
  CFormat cFormat = CFormat::unmarked;
};

// Whose header a PO file has.
enum class PoHeaderKind : std::uint8_t { catalog, templateOfPlaceholders };

// A PO file built in memory, entry by entry, and written out as text.
class PoWriter {
 public:
  PoWriter();
  ~PoWriter();
  PoWriter(const PoWriter&) = delete;
  PoWriter& operator=(const PoWriter&) = delete;

  // Adds the header entry: msgid "" with `fields` ("Name: value" lines,
  // each ending in LF) as its msgstr, marked fuzzy for a template (whose
  // placeholders msginit fills). Comes first.
  void addHeader(const char* fields, PoHeaderKind kind = PoHeaderKind::catalog);
  void add(const PoNewEntry& entry);

  // The PO file's text, as the library writes it, in `text`. False after a
  // message naming `productName` (the file the text is for; nullptr: the
  // standard output) when the library could not write it whole. Once only.
  bool write(std::string& text, const char* productName);

 private:
  po_file* file_;
  po_message_iterator* iterator_;
};
