// What a translation holds while it takes the catalog's entries: the
// converters between its charsets, where its messages point, and whether
// any was an error.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "charset/charset.h"
#include "charset/source_charset.h"
#include "po/po_catalog.h"
#include "translation_compiler.h"
#include "translation_messages.h"

// The template as messages name it.
const char* shownTemplate(const TranslationOptions& options);

// One translation under way: what it reads, its charsets opened, and what
// it has told.
struct TranslationWork {
  // Nothing opened yet; its messages are kept in `kept`.
  TranslationWork(const SourceTexts& texts, const TranslationOptions& taken, const char* templateCodePage,
                  std::string poFileCharset, std::vector<TranslationFinding>& kept)
      : templateTexts(texts),
        options(taken),
        templateCharset(templateCodePage),
        poCharset(std::move(poFileCharset)),
        findings(kept) {}

  const SourceTexts& templateTexts;
  const TranslationOptions& options;
  const char* templateCharset;  // the code page the template is read in
  std::string poCharset;        // as the PO file's header names it
  bool poInUtf8 = true;
  bool sameCodePage = false;    // the template's and the one written
  CharsetConverter toUtf8;      // from the PO file's charset, unless that is UTF-8
  CharsetConverter toCharset;   // from UTF-8 to the charset written
  CharsetConverter fromCharset;  // back, for the replacements shown
  CharsetConverter fromTemplate;  // from the template's charset to UTF-8
  bool failed = false;
  // A fuzzy entry not taken is held to the same rules, its faults told as
  // warnings, so that a reviewer sees them before taking it.
  bool onlyWarn = false;
  // Where the messages about the text at hand point: the PO file, at the
  // line of the entry's msgstr where it has one ("de.po:18").
  std::string place;
  std::vector<TranslationFinding>& findings;  // every message told
  // A source written in UTF-8 is read back through kvat's own conversion.
  SourceCharset written{};
};

// Prints one message about text `number` (-1: none) and keeps it in the
// findings.
void tell(TranslationWork& work, int number, Severity severity, const char* format, MessageArgs args,
          const LimitAt* limit = nullptr);

// Points the messages that follow at `entry` (nullptr: at the PO file).
void pointAt(TranslationWork& work, const PoEntry* entry);

// One message about text `number` of the PO file: "de.po: text 0012: ...",
// its words `format` with `args` (see formatMessage).
// An error marks the run failed; an error of a fuzzy entry not taken
// (`onlyWarn`) is told as a warning.
void tellAboutText(TranslationWork& work, Severity severity, int number, const char* format, MessageArgs args);
