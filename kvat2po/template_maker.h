// kvat2po: the texts of a source as a PO template for translators, or, with
// a translated source, as a PO file that holds its translations.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "po/source_texts.h"

// Which entries are marked as C format strings.
enum class FormatMarking : std::uint8_t {
  cFormat,  // each text isCFormat holds, and "no-c-format" where a comment above its header says so
  none,     // none: --no-c-format
};

// True when every '%' of `text` begins a well-formed C directive ("%%", or
// '%', flags from "-+0#'", a width, a precision, a length modifier and a
// conversion from "diouxXcsfFeEgGp") and at least one is not "%%": a text
// a program passes to printf, which gettext's checks are to hold its
// translation against. "50% off" (a blank flag) is not.
bool isCFormat(std::string_view text);

// What the catalog is made of.
struct CatalogSources {
  const char* sourceName;        // as kvat names it (upper-cased): in messages and the header
  const char* sourceReference;   // as the user typed it: the "#:" references (see makeCatalog)
  const SourceTexts* source;
  const char* translationName = nullptr;  // as kvat names it; nullptr: a template
  const SourceTexts* translation = nullptr;
  // The sources as messages name them in the gnu and json forms: as typed
  // (the source also as --display-name says); nullptr: the names above.
  const char* shownSourceName = nullptr;
  const char* shownTranslationName = nullptr;
  const char* charset;           // of both sources' texts: the program's code page
  // The encoding both sources are written in, where it is not the code page
  // ("UTF-8": their comments are read as UTF-8); nullptr: the code page.
  const char* sourceEncoding = nullptr;
  const char* productName = nullptr;  // the file the catalog goes to, as messages name it; nullptr: the standard output
  FormatMarking formatMarking = FormatMarking::cFormat;
  const char* language = nullptr;  // the header's Language; nullptr: empty
  std::string creationDate;        // the header's POT-Creation-Date ("2027-01-01 00:00+0000")
};

// The POT-Creation-Date of a catalog made now: SOURCE_DATE_EPOCH's time
// where that is set to a number of seconds, else the clock's, in UTC.
std::string creationDateNow();

// Builds the PO file of `sources` in `text`: a header entry with the fields
// gettext's own templates carry (a template's fuzzy, its translator fields
// placeholders that msginit fills) and the source's code page as
// X-Source-Code-Page, then one entry
// per non-empty text of the source in number order, its msgctxt the number
// in four digits, its msgid the text in UTF-8, a "#:" reference to its
// header line (left out, with a warning, where the reference cannot hold
// the source's name as written: a blank, which gettext's readers take for
// the end of a name, a control character or a byte that is not UTF-8; the
// header's project name has those as '?'), the comment lines above the
// header and its limits as
// extracted comments, marked c-format or no-c-format as
// `formatMarking` says; its msgstr the translated source's text of that
// number, if any. False after a message for every byte that has no
// character in the charset; warnings tell what of a translation cannot be
// carried over.
bool makeCatalog(const CatalogSources& sources, std::string& text);
