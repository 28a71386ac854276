// po2kvat: a PO file's translations as a source that compiles against the
// template's reference file, each held against its text's limits by the
// pass before anything is written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/diagnostic.h"
#include "po/po_catalog.h"
#include "po/source_texts.h"
#include "translation_messages.h"

// The encoding a source is written in.
enum class SourceEncoding : std::uint8_t {
  codePage,  // the code page's own bytes
  utf8,      // UTF-8, its texts read into the code page (kvat --source-charset UTF-8)
};

struct TranslationOptions {
  const char* poName;        // the PO file, as messages name it
  const char* templateName;  // the template, as kvat names it
  // The template as messages name it: in the gnu and json forms as typed
  // (or as --display-name says); nullptr: templateName.
  const char* shownTemplate = nullptr;
  const char* charset;       // the code page of the source written: what its texts hold
  SourceEncoding encoding = SourceEncoding::codePage;  // of the source written
  // Of the template; nullptr: the PO header's X-Source-Code-Page, else `charset`.
  const char* templateCharset = nullptr;
  // What the template's comment and header lines are written in (its texts
  // were read into its code page either way).
  SourceEncoding templateEncoding = SourceEncoding::codePage;
  bool useFuzzy = false;     // fuzzy translations count as translated
  // A character the charset cannot hold is replaced by iconv's close one
  // (with a warning) where there is one.
  bool transliterate = false;
};

// Where a text of the source written comes from.
enum class TextOrigin : std::uint8_t { translation, fuzzyTranslation, original };

// How a text's entry stands, as msgfmt --statistics counts it.
enum class EntryStanding : std::uint8_t {
  empty,         // the template's text is empty, and stays so
  translated,
  fuzzy,         // marked fuzzy, or its msgid is no longer the text
  untranslated,  // no entry, or an empty msgstr: the template's text is written
};

struct TranslatedText {
  int number = 0;
  TextOrigin origin = TextOrigin::original;
  std::string bytes;  // the text in the charset written, as the image holds it (no NUL)
  EntryStanding standing = EntryStanding::untranslated;
  long poLine = 0;    // the line of its entry's msgstr in the PO file; 0: no entry, or not known
  // The entry's translation in the charset written ('?' for each character it
  // cannot hold), as it was held to the text's limits, whether taken or not;
  // empty when there was none to hold.
  std::string checked;
  bool wasChecked = false;  // `checked` holds a translation that was held to the limits
};

// What msgfmt --statistics counts, over the template's non-empty texts.
struct TranslationStatistics {
  int translated = 0;
  int fuzzy = 0;
  int untranslated = 0;
};

// What a translation makes.
struct Translation {
  std::string source;                 // the source written, CR LF line ends, in `encoding`
  std::vector<TranslatedText> texts;  // every text of the template, in order (none after a fault of the whole file)
  TranslationStatistics statistics;
  std::vector<TranslationFinding> findings;  // every message told, in order
};

// Makes the translated source of `templateTexts` (read against its
// reference file) from `catalog`: each text under the template's header
// line, its body the translation of the entry whose msgctxt is its number
// when that is translated (not empty, not fuzzy unless `useFuzzy`),
// otherwise the template's own text, converted from the template's charset
// into `charset`; empty texts stay empty. An entry whose msgid is not the
// template's text read in the template's charset (a PO file not merged
// since the text changed) is warned about and counts as fuzzy; a fuzzy
// entry guessed from another text (its "#| msgctxt" another number) is
// never taken. Entries that
// name no non-empty text, and entries with plural forms, are warned about
// and left out. False after a message for every character of a text taken
// that the charset cannot hold, for every translation that no source line
// can carry as written, that breaks its text's limits or that begins or
// ends in a line feed where its msgid does not (or the other way round),
// and for a PO file whose header names a single-byte charset though the
// file is UTF-8; the source then is not to be written. Every message is
// also kept in `translation.findings`, and each text's standing and the
// translation held to its limits in `translation.texts`, for a reader that
// shows them at their texts. Each text is held to its limits in `charset`;
// a source written in UTF-8 (`encoding`) holds the same texts in UTF-8, as
// kvat --source-charset UTF-8 reads them back.
bool translateCatalog(const SourceTexts& templateTexts, const PoCatalog& catalog, const TranslationOptions& options,
                      Translation& translation);
