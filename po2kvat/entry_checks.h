// The catalog's entries taken and held against their texts: which entry is
// whose text, and each translation held to gettext's checks, to its text's
// limits and to the pass, every fault told.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "po/po_catalog.h"
#include "po/source_texts.h"
#include "translation_work.h"

// The entries of the catalog by the number of the text they name; warns of
// those that name none, and of those with plural forms.
std::map<int, const PoEntry*> entriesByText(TranslationWork& work, const PoCatalog& catalog);

// True when the translation may be a text at all: no more characters than
// a compiled file holds. Measured before anything else, so that a
// translation of millions of lines costs no more than reading it. False
// after a message.
bool holdsWithinAText(TranslationWork& work, int number, const PoEntry& entry);

// gettext's own check (msgfmt -c): a translation begins and ends in a line
// feed exactly where its msgid does. False after a message.
bool sameLineFeedsAtTheEnds(TranslationWork& work, int number, const PoEntry& entry);

// gettext's own format check (msgfmt -c's) of an entry marked c-format:
// the program passes the translation to printf with the msgid's arguments,
// so a directive dropped, added or of another type prints garbage or
// crashes. False after a message for each reason the library gives.
bool formatsMatch(TranslationWork& work, int number, const PoEntry& entry);

// Holds the text `bytes` (as the charset written lays it) against every
// limit of its header, each fault told with its exact numbers. False after
// a message for each.
bool checkLimits(TranslationWork& work, const TextHeader& header, const std::string& bytes);

// Holds the text `bytes` against the limits of `original` and checks with
// the pass that every line comes back as written. False after a message.
bool checkText(TranslationWork& work, const SourceText& original, const std::string& bytes, std::vector<std::uint8_t>& image);
