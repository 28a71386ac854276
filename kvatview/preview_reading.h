// Reading a source, and its translation, into kvatview's model: the one
// pass over the source (its findings kept at their texts as they are told),
// a PO file's translation as po2kvat made it, or a translated source read
// as the source is. It prints only through the sink it is given.
#pragma once

#include <string>
#include <string_view>

#include "core/compilation_pass.h"
#include "core/diagnostic.h"
#include "core/line_transcoder.h"
#include "po/source_texts.h"
#include "preview.h"
#include "translation_compiler.h"

// Reads the source file `sourceName` (as the run names it) with the one
// pass: against its reference file when one is there (loaded, and every
// required text then expected), else with any header in the table's range
// taken; a source in UTF-8 has its text lines turned into the code page by
// `transcoder` (null: the source is in the code page). Every finding goes
// to `sink` and is kept in `preview`, in kvat's console words; a text line
// the code page cannot hold is kept up to its fault. The texts as the PO
// tools read them are kept in `texts`. False when the file itself could not
// be read (nothing to show). True in `clean` when the pass found nothing
// (the texts may be translated).
bool readPreview(const char* sourceName, LineTranscoder* transcoder, Preview& preview, DiagnosticSink& sink,
                 SourceTexts& texts, bool& clean);

// The same over a source's bytes in memory, with no reference file.
void readPreviewBytes(const char* sourceName, std::string_view bytes, Preview& preview,
                      LineTranscoder* transcoder = nullptr);

// Sets beside each text of `preview` its translation as po2kvat made it
// from the PO file `poName`: its standing, its entry's line, the
// translation held to the text's limits (or what the program shows instead)
// and every message told about it; those about no text go to
// `preview.elsewhere`. A translation without texts (a fault of the whole
// file ended it) leaves only its messages.
void addPoTranslation(Preview& preview, const char* poName, const Translation& translation);

// A message about the translation as a whole (such as one the PO reader
// printed), kept in `preview.elsewhere` in UTF-8.
void addTranslationMessage(Preview& preview, Severity severity, std::string message);

// Sets beside each text of `preview` the text of the same number of
// `translated`, a translated source read by readPreview: translated where it
// has the text, untranslated (the source's text shown) where not; its
// findings at no text, and its texts of numbers the source has not, go to
// `preview.elsewhere`.
void addSourceTranslation(Preview& preview, const char* name, Preview&& translated);
