// po2kvat: a PO file's translations as a source that compiles against the
// template's reference file, each held against its text's limits by the
// pass before anything is written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "po/po_catalog.h"
#include "po/source_texts.h"

struct TranslationOptions {
  const char* poName;        // the PO file, as messages name it
  const char* templateName;  // the template, as kvat names it
  // The template as messages name it: in the gnu and json forms as typed
  // (or as --display-name says); nullptr: templateName.
  const char* shownTemplate = nullptr;
  const char* charset;       // of the source written
  // Of the template; nullptr: the PO header's X-Source-Code-Page, else `charset`.
  const char* templateCharset = nullptr;
  bool useFuzzy = false;     // fuzzy translations count as translated
  // A character the charset cannot hold is replaced by iconv's close one
  // (with a warning) where there is one.
  bool transliterate = false;
};

// Where a text of the source written comes from.
enum class TextOrigin : std::uint8_t { translation, fuzzyTranslation, original };

struct TranslatedText {
  int number;
  TextOrigin origin;
  std::string bytes;  // the text in the charset written, as the image holds it (no NUL)
};

// What msgfmt --statistics counts, over the template's non-empty texts.
struct TranslationStatistics {
  int translated = 0;
  int fuzzy = 0;
  int untranslated = 0;
};

// What a translation makes.
struct Translation {
  std::string source;                 // the source written, CR LF line ends
  std::vector<TranslatedText> texts;  // every text of the template, in order
  TranslationStatistics statistics;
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
// file is UTF-8; the source then is not to be written.
bool translateCatalog(const SourceTexts& templateTexts, const PoCatalog& catalog, const TranslationOptions& options,
                      Translation& translation);

// The program: po2kvat --template NAME.TXT [--template-charset CHARSET]
// [--charset CHARSET] [--use-fuzzy] [--transliterate] [-o FILE] LANG.PO. Returns the exit status.
int runTranslationCompiler(int argc, char** argv);
