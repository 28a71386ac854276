/*
 * Carries texts between the charset of the PO file, that of the template and the one written, with
 * UTF-8 as the common form in the middle. decodeTranslation and decodeOriginal lead into UTF-8,
 * msgidIsTheText compares there, and encodeText leads out again; carriedLine goes both ways for a
 * single line of the template and only warns. The converters are shared through the
 * TranslationWork, and the small functions at the top word places and characters for the messages.
 * The functions at the end judge which charset a catalog is really in and which one the template
 * is read in.
 */
#include "text_charsets.h"

#include "charset/charset.h"
#include "charset/unicode.h"
#include "report/run_diagnostics.h"

// Columns count characters, not bytes: continuation bytes (10xxxxxx) are passed over, so "ü" moves
// the column by one. The offset must not lie past the end of the text.
TextPlace placeInText(const std::string& text, std::size_t offset) {
  TextPlace place;
  for (std::size_t i = 0; i < offset; ++i) {
    unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n') {
      ++place.line;
      place.column = 1;
    } else if ((byte & 0xC0) != 0x80) {
      ++place.column;
    }
  }
  return place;
}

std::string shownCharacter(std::string_view character, std::int32_t codePoint) {
  std::string name = codePointName(codePoint).text;
  // Blanks and marks that combine with the character before them show as
  // nothing, or as something else, on their own.
  bool invisible = codePoint == ' ' || codePoint == 0xA0 || (codePoint >= 0x300 && codePoint <= 0x36F) ||
                   (codePoint >= 0x2000 && codePoint <= 0x200F) || (codePoint >= 0x2028 && codePoint <= 0x202F) ||
                   codePoint == 0x205F || codePoint == 0x3000 || codePoint == 0xFEFF;
  // A character that quotedText would change cannot stand in a message as it is, so it too is
  // shown by its name alone.
  if (invisible || quotedText(character) != character) return name;
  return std::string(character) + " (" + name + ")";
}

std::string shownReplacement(const std::string& replacement) {
  if (replacement == " ") return "a blank";
  std::size_t length = 0;
  std::int32_t codePoint = decodeUtf8(replacement.data(), replacement.size(), length);
  // Only a replacement that is one whole character gets its name beside it; for "ae" the first
  // character takes 1 byte of 2, and the string is shown plain.
  if (length == replacement.size() && codePoint >= 0) return shownCharacter(replacement, codePoint);
  return replacement;
}

// Converts as far as the charset allows, deals with the character that stopped it and goes on
// behind it, so that one run tells all the characters that have no place in the charset. False
// means that bytes does not hold the text, though it has been filled.
bool encodeText(TranslationWork& work, int number, TextKind kind, const std::string& text, std::string& bytes) {
  bytes.clear();
  bool exact = true;
  std::size_t at = 0;
  const char* charset = work.options.charset;
  while (at < text.size()) {
    std::string piece;
    std::size_t failedAt = 0;
    bool whole = work.toCharset.convert(text.data() + at, text.size() - at, piece, failedAt);
    bytes += piece;
    if (whole) break;
    // failedAt counts from the start of this stretch; adding `at` gives the place in the whole
    // text. It is taken now because the conversion of the replacement below may overwrite
    // failedAt.
    std::size_t where = at + failedAt;
    // A failure at the very end leaves no character to name or to step over, so the text is given
    // up with a general message.
    if (where >= text.size()) {
      tellAboutText(work, Severity::error, number, "cannot be written exactly in %s", {charset});
      return false;
    }
    std::size_t length = 0;
    // The text has to be valid UTF-8, as decodeTranslation checks, because length decides where
    // the next stretch begins.
    std::int32_t codePoint = decodeUtf8(text.data() + where, text.size() - where, length);
    std::string_view character(text.data() + where, length);
    std::string replacement;  // in the charset written
    std::string replacementShown;
    if (transliterate(charset, character, replacement)) {
      // The replacement is in the charset written and the messages are in UTF-8, so it is
      // converted back to be shown. One that cannot be shown is dropped and counts as no
      // replacement.
      if (work.fromCharset.convert(replacement.data(), replacement.size(), replacementShown, failedAt)) {
        replacementShown = shownReplacement(replacementShown);
      } else {
        replacement.clear();
      }
    }
    TextPlace place = placeInText(text, where);
    std::string shown = shownCharacter(character, codePoint);
    const char* of = kind == TextKind::original ? " of the untranslated original" : "";
    // A replacement is written only when the run asked for it, and the text then still counts as
    // exact. Without that option it appears only as advice in the error.
    if (!replacement.empty() && work.options.transliterate) {
      tellAboutText(work, Severity::warning, number, "line %d, column %d%s: %s has no character in %s; written as %s", {place.line,
                    place.column, of, shown.c_str(), charset, replacementShown.c_str()});
      bytes += replacement;
    } else {
      std::string advice = kind == TextKind::original ? "translate the text" : "write another character";
      if (!replacement.empty()) {
        advice = kind == TextKind::original
                     ? "translate the text, or run with --transliterate to write " + replacementShown + " for it"
                     : "write " + replacementShown + " instead, or run with --transliterate";
      }
      tellAboutText(work, Severity::error, number, "line %d, column %d%s: %s has no character in %s; %s", {place.line,
                    place.column, of, shown.c_str(), charset, advice.c_str()});
      // The '?' stands in for the character so that the conversion can go on to find further ones.
      bytes += '?';
      exact = false;
    }
    at = where + length;
  }
  return exact;
}

// The order matters: the text is brought to UTF-8, then checked, and only then composed, since
// composing reads it as characters. The contents of text are of use only after true.
bool decodeTranslation(TranslationWork& work, int number, const std::string& translation, std::string& text) {
  std::size_t failedAt = 0;
  if (work.poInUtf8) {
    text = translation;
  } else if (!work.toUtf8.convert(translation.data(), translation.size(), text, failedAt)) {
    tellAboutText(work, Severity::error, number, "byte %d of the translation is no character in %s", {failedAt + 1,
                  work.poCharset.c_str()});
    return false;
  }
  if (!validUtf8(text.data(), text.size(), failedAt)) {
    tellAboutText(work, Severity::error, number, "byte %d of the translation is no UTF-8", {failedAt + 1});
    return false;
  }
  // An editor may write "u" and a combining U+0308 where the code page
  // has one "ü".
  std::string composed;
  if (!composeUtf8(text, composed)) {
    tellAboutText(work, Severity::error, number, "not enough memory to compose its characters", {});
    return false;
  }
  text = std::move(composed);
  return true;
}

bool decodeOriginal(TranslationWork& work, const SourceText& original, std::string& text) {
  std::size_t failedAt = 0;
  if (work.fromTemplate.convert(original.bytes.data(), original.bytes.size(), text, failedAt)) return true;
  // A failure told at the end of the bytes is moved back to the last one, because the message
  // below reads the byte at this place.
  if (failedAt >= original.bytes.size()) failedAt = original.bytes.size() - 1;
  int line = 1;
  for (std::size_t i = 0; i < failedAt; ++i) line += original.bytes[i] == '\n' ? 1 : 0;
  tellAboutText(work, Severity::error, original.header.textNumber,
                "line %d of %s: byte 0x%02X has no character in %s; name the template's code page with "
                "--template-charset", {line, shownTemplate(work.options), static_cast<unsigned>(static_cast<unsigned char>(original.bytes[failedAt])),
                work.templateCharset});
  return false;
}

// Both sides are compared in UTF-8 and neither is composed, so the match is byte for byte. A msgid
// that cannot be converted counts as a different text, without a message of its own.
bool msgidIsTheText(TranslationWork& work, const std::string& originalText, const PoEntry& entry) {
  if (work.poInUtf8) return entry.original == originalText;
  std::string msgid;
  std::size_t failedAt = 0;
  return work.toUtf8.convert(entry.original.data(), entry.original.size(), msgid, failedAt) && msgid == originalText;
}

// Always gives back a line: what cannot be converted brings a warning, never an error. A line that
// cannot be decoded comes back with its bytes unchanged.
std::string carriedLine(TranslationWork& work, int number, long long lineNumber, const std::string& bytes) {
  bool fromUtf8 = work.options.templateEncoding == SourceEncoding::utf8;
  bool toUtf8 = work.options.encoding == SourceEncoding::utf8;
  // With the same encoding on both sides, and the same code page if it is not UTF-8, the line goes
  // through untouched and unchecked, so no warning can come of it.
  if (fromUtf8 == toUtf8 && (fromUtf8 || work.sameCodePage)) return bytes;
  std::string text;
  std::size_t failedAt = 0;
  if (fromUtf8 && !validUtf8(bytes.data(), bytes.size(), failedAt)) {
    tell(work, number, Severity::warning,
         messagesNameTheirKind() ? "\n%s:%d: warning: byte %d of the line is no UTF-8; the line is copied as it stands"
                                 : "\n%s(%d): warning: byte %d of the line is no UTF-8; the line is copied as it stands",
         {shownTemplate(work.options), lineNumber, static_cast<long long>(failedAt + 1)});
    return bytes;
  }
  if (fromUtf8) {
    text = bytes;
  } else if (!work.fromTemplate.convert(bytes.data(), bytes.size(), text, failedAt)) {
    // The gnu form places the template's line as editors read it.
    tell(work, number, Severity::warning,
         messagesNameTheirKind()
                     ? "\n%s:%d: warning: byte %d of the line has no character in %s; the line is copied as it stands"
                     : "\n%s(%d): warning: byte %d of the line has no character in %s; the line is copied as it stands",
                 {shownTemplate(work.options), lineNumber, static_cast<long long>(failedAt + 1), work.templateCharset});
    return bytes;
  }
  // UTF-8 holds every character.
  if (toUtf8) return text;
  std::string carried;
  std::size_t at = 0;
  while (at < text.size()) {
    std::string piece;
    bool whole = work.toCharset.convert(text.data() + at, text.size() - at, piece, failedAt);
    carried += piece;
    if (whole) break;
    std::size_t where = at + failedAt;
    if (where >= text.size()) break;
    std::size_t length = 0;
    std::int32_t codePoint = decodeUtf8(text.data() + where, text.size() - where, length);
    std::string replacement;
    std::string shown = "?";
    std::size_t ignored = 0;
    // Unlike in encodeText, a close character is taken whether or not the run asked to
    // transliterate. When it cannot be shown in UTF-8, both strings become '?', so that the
    // message names what is really written.
    if (!transliterate(work.options.charset, std::string_view(text.data() + where, length), replacement) ||
        !work.fromCharset.convert(replacement.data(), replacement.size(), shown, ignored)) {
      replacement.assign(1, '?');
      shown.assign(1, '?');
    }
    tell(work, number, Severity::warning,
         messagesNameTheirKind()
                     ? "\n%s:%d: warning: %s has no character in %s; the translated source has %s there"
                     : "\n%s(%d): warning: %s has no character in %s; the translated source has %s there",
                 {shownTemplate(work.options), lineNumber,
                  shownCharacter(std::string_view(text.data() + where, length), codePoint).c_str(),
                  work.options.charset, shownReplacement(shown).c_str()});
    carried += replacement;
    at = where + length;
  }
  return carried;
}

bool poCharsetIsUtf8(const std::string& charset) {
  // No charset, or the template's placeholder, is ASCII, which UTF-8 holds.
  return charset.empty() || charset == "CHARSET" || sameCharsetName(charset.c_str(), "UTF-8") ||
         sameCharsetName(charset.c_str(), "ASCII");
}

// True only when the header names a single-byte charset, some string has a byte of 0x80 or above,
// and all such strings read as UTF-8. A catalog of plain ASCII gives false, since it shows nothing
// either way.
bool utf8UnderSingleByteHeader(const PoCatalog& catalog) {
  if (!singleByteCharset(catalog.charset.c_str())) return false;
  bool found = false;
  // A string is judged once, as a whole, at its first byte of 0x80 or above. A plain ASCII string
  // passes without setting found.
  auto holds = [&](const std::string& text) {
    for (char c : text) {
      if (static_cast<unsigned char>(c) >= 0x80) {
        if (!nonAsciiIsUtf8(text.data(), text.size())) return false;
        found = true;
        return true;
      }
    }
    return true;
  };
  // One string that is not UTF-8 settles the answer: "für" with the single byte 0xFC for its "ü"
  // is enough. Obsolete entries are looked at too.
  if (!holds(catalog.header)) return false;
  for (const PoEntry& entry : catalog.entries) {
    if (!holds(entry.context) || !holds(entry.original) || !holds(entry.translation)) return false;
  }
  return found;
}

// The option comes first, then the header's field, then the charset written. The pointer handed
// back leads into options or catalog, so these must outlive its use; after false it still holds
// the charset written.
bool templateCharsetOf(const PoCatalog& catalog, const TranslationOptions& options, const char*& charset,
                       std::vector<TranslationFinding>& findings) {
  charset = options.charset;
  // With the option given the header's field is not looked at, so a faulty name there does no
  // harm.
  if (options.templateCharset != nullptr) {
    charset = options.templateCharset;
  } else if (!catalog.sourceCodePage.empty()) {
    if (charsetNameFault(catalog.sourceCodePage.c_str()) != CharsetNameFault::none) {
      tellTo(findings, -1, Severity::error,
             "\n%s: %sthe header's %s \"%s\" names no code page; fix it, or name the template's with "
                   "--template-charset",
                   {options.poName, errorKindWords(), kSourceCodePageField,
                    quotedText(catalog.sourceCodePage, 40).c_str()});
      return false;
    }
    charset = catalog.sourceCodePage.c_str();
  }
  return true;
}
