// The charsets of a translation: the PO file's, the template's and the one
// written. Texts are taken into UTF-8 and written in the code page, each
// character that has no place there told at its line and column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "po/po_catalog.h"
#include "po/source_texts.h"
#include "translation_work.h"

// The place of the byte at `offset` of UTF-8 `text`: its line and its
// column in characters, both from 1.
struct TextPlace {
  int line = 1;
  int column = 1;
};

TextPlace placeInText(const std::string& text, std::size_t offset);

// A character as messages show it: itself and its code point, "’ (U+2019)",
// or the code point alone where showing it would not be one visible character.
std::string shownCharacter(std::string_view character, std::int32_t codePoint);

// A replacement (UTF-8) as messages show it: a blank as "a blank", one
// character as shownCharacter does, several as they are.
std::string shownReplacement(const std::string& replacement);

// Where the text comes from, as a message about a character of it says.
enum class TextKind : std::uint8_t { translation, original };

// `text` (UTF-8) in the charset written. Each character it cannot hold is
// told with its place, and with the close one iconv's transliteration
// offers, which --transliterate writes instead (with a warning). False when
// any was told as an error; `bytes` then holds '?' for each.
bool encodeText(TranslationWork& work, int number, TextKind kind, const std::string& text, std::string& bytes);

// The translation of text `number` in UTF-8; false after a message when it
// is no text of the PO file's charset.
bool decodeTranslation(TranslationWork& work, int number, const std::string& translation, std::string& text);

// The template's text `original` in UTF-8; false after a message when the
// template's charset has no character for one of its bytes.
bool decodeOriginal(TranslationWork& work, const SourceText& original, std::string& text);

// True when the entry's msgid is the text of `original` (`originalText`, in
// UTF-8): a gettext program looks a translation up by its msgid, so one of
// another msgid is not this text's until msgmerge says so.
bool msgidIsTheText(TranslationWork& work, const std::string& originalText, const PoEntry& entry);

// A comment or header line of the template, line `lineNumber`, in the
// charset written: a character that has none there is written as the close
// one iconv offers, else as '?', each with a warning, since the line is the
// writer's note and no text of the program.
std::string carriedLine(TranslationWork& work, int number, long long lineNumber, const std::string& bytes);

// True when a PO file's header charset (`charset`) is one UTF-8 holds: none,
// the template's placeholder, UTF-8 or ASCII.
bool poCharsetIsUtf8(const std::string& charset);

// True when a PO file said to be in the single-byte `charset` is UTF-8:
// its non-ASCII bytes, at least one, all of UTF-8's sequences.
bool utf8UnderSingleByteHeader(const PoCatalog& catalog);

// The charset the template is read in, and false after a message when the
// PO header names it wrongly.
bool templateCharsetOf(const PoCatalog& catalog, const TranslationOptions& options, const char*& charset,
                       std::vector<TranslationFinding>& findings);
