// po2kvat: a PO file's translations as a source that compiles against the
// template's reference file, each held against its text's limits by the
// pass before anything is written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compiler/po_catalog.h"
#include "compiler/source_texts.h"

struct TranslationOptions {
  const char* poName;        // the PO file, as messages name it
  const char* templateName;  // the template, as kvat names it
  const char* charset;       // of the source written
  bool useFuzzy = false;     // fuzzy translations count as translated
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
// otherwise the template's own bytes; empty texts stay empty. Entries that
// name no non-empty text, and entries with plural forms, are warned about
// and left out. False after a message for every translation that the
// charset cannot hold, that no source line can carry as written, or that
// breaks its text's limits; the source then is not to be written.
bool translateCatalog(const SourceTexts& templateTexts, const PoCatalog& catalog, const TranslationOptions& options,
                      Translation& translation);

// The program: po2kvat --template NAME.TXT [--charset CHARSET]
// [--use-fuzzy] [-o FILE] LANG.PO. Returns the exit status.
int runTranslationCompiler(int argc, char** argv);
