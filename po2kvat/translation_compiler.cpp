/*
 * Makes the translated source in memory and accepts it only when it compiles back into the same
 * texts. translateCatalog opens the converters, finds the entry of each text and walks the
 * template twice: first to choose, encode and check the bodies, then, if no text failed, to write
 * the source lines. checkSource runs the compiler's pass over the result. Both walks and the check
 * rely on translation.texts having one element per template text in the template's order, so an
 * index or a running count names the same text throughout.
 */
#include "translation_compiler.h"

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "charset/charset.h"
#include "core/compilation_pass.h"
#include "core/source_format.h"
#include "entry_checks.h"
#include "files/reference_file.h"
#include "files/source_writer.h"
#include "report/kvat_diagnostics.h"
#include "report/run_diagnostics.h"
#include "text_charsets.h"
#include "translation_work.h"

namespace {

// Checks the whole source written with the pass, against the template's
// reference records: every text as said.
class SourceCheck final : public PassObserver, public DiagnosticSink {
 public:
  // Both are borrowed: the texts must outlive the pass, and the image's vector must not be
  // reallocated while it runs, since only its address is kept.
  SourceCheck(const std::vector<TranslatedText>& texts, const std::uint8_t* image) : texts_(texts), image_(image) {}

  void text(const TextSeen& seen) override {
    // The pass found more texts than were written; without this the index below would run past the
    // end.
    if (next >= texts_.size()) {
      differs = true;
      return;
    }
    // Moves on even when this text differs, so later ones are still compared with their own. The
    // final count also shows texts the pass never reached.
    const TranslatedText& text = texts_[next++];
    std::size_t size = static_cast<std::size_t>(seen.end - seen.begin);
    // The sizes are compared before memcmp, which would otherwise read past the end of a shorter
    // text.
    if (text.number != seen.header.textNumber || seen.how != TextEnd::closed || size != text.bytes.size() ||
        std::memcmp(image_ + seen.begin, text.bytes.data(), size) != 0) {
      differs = true;
    }
  }

  // Nothing is printed from here: the flags let checkSource choose one message. A full image is
  // kept apart because the user can cure it with shorter translations.
  void report(const Diagnostic& diagnostic) override {
    if (diagnostic.severity == Severity::warning) return;
    if (diagnostic.code == DiagnosticCode::imageFull) {
      imageFull = true;
    } else {
      differs = true;
    }
  }

 private:
  const std::vector<TranslatedText>& texts_;
  const std::uint8_t* image_;

 public:
  std::size_t next = 0;  // the text the pass is to finish next, in the order written
  bool imageFull = false;
  bool differs = false;
};

bool checkSource(TranslationWork& work, const Translation& translation, std::vector<std::uint8_t>& image) {
  // A template read without its reference file (kvatview's) took any
  // header: so does the source written.
  bool heldToRecords = work.templateTexts.reference == ReferenceFile::loaded;
  // A copy for this pass, which checkAllTextsFound looks at again afterwards; the caller's table
  // is const and stays as it was.
  ReferenceTable table = work.templateTexts.table;
  SourceCheck check(translation.texts, image.data());
  PassSetup setup;
  setup.sourceName = work.options.templateName;
  setup.table = heldToRecords ? &table : nullptr;
  setup.observer = &check;
  setup.sink = &check;
  // The pass then turns the UTF-8 source back into the code page, so SourceCheck compares code
  // page bytes in either encoding.
  if (work.options.encoding == SourceEncoding::utf8) setup.transcoder = &work.written;
  std::optional<std::uint16_t> laid = compileSourceBytes(translation.source, image, setup);
  KvatDiagnostics console;
  // Asked first, since a full image can also leave texts unfinished, and the general message below
  // would hide the cause.
  if (check.imageFull) {
    tell(work, -1, Severity::error, "\n%s: %sthe translated texts do not fit the %d bytes of a compiled file",
                 {work.options.poName, errorKindWords(), kTextImageSize});
    return false;
  }
  // The count catches texts missing at the end: with four written and three seen, nothing differs
  // but next is 3.
  if (!laid || check.differs || check.next != translation.texts.size() ||
      (heldToRecords && !checkAllTextsFound(table, console))) {
    tell(work, -1, Severity::error, "\n%s: %sthe source written would not compile into the texts translated",
                 {work.options.poName, errorKindWords()});
    return false;
  }
  return true;
}

}  // namespace

bool translateCatalog(const SourceTexts& templateTexts, const PoCatalog& catalog, const TranslationOptions& options,
                      Translation& translation) {
  // Emptied before the first finding can be added, so a Translation used for an earlier run
  // carries nothing over.
  translation = Translation{};
  const char* templateCharset = nullptr;
  if (!templateCharsetOf(catalog, options, templateCharset, translation.findings)) return false;
  TranslationWork work(templateTexts, options, templateCharset, catalog.charset, translation.findings);
  pointAt(work, nullptr);
  if (!work.toCharset.open("UTF-8", options.charset) || !work.fromCharset.open(options.charset, "UTF-8")) {
    tell(work, -1, Severity::fatal, "\n FATAL Error: unknown charset %s", {options.charset});
    return false;
  }
  if (!work.fromTemplate.open(templateCharset, "UTF-8")) {
    tell(work, -1, Severity::fatal, "\n FATAL Error: unknown charset %s", {quotedText(templateCharset, 40).c_str()});
    return false;
  }
  work.sameCodePage = sameCharsetName(templateCharset, options.charset);
  work.poInUtf8 = poCharsetIsUtf8(catalog.charset);
  if (!work.poInUtf8 && !work.toUtf8.open(catalog.charset.c_str(), "UTF-8")) {
    tell(work, -1, Severity::error, "\n%s: %sthe charset %s of its header is unknown",
                 {options.poName, errorKindWords(), excerpt(catalog.charset).c_str()});
    return false;
  }
  // Nearly every byte is a character in a single-byte charset, so the UTF-8 bytes C3 BC of "ü"
  // would pass as two Latin-1 letters without an error. Only this check stops that.
  if (!work.poInUtf8 && utf8UnderSingleByteHeader(catalog)) {
    tell(work, -1, Severity::error,
         "\n%s: %sthe header says %s, but the file is UTF-8; fix the header or convert it with msgconv",
                 {options.poName, errorKindWords(), excerpt(catalog.charset).c_str()});
    return false;
  }
  std::map<int, const PoEntry*> entries = entriesByText(work, catalog);
  pointAt(work, nullptr);

  std::vector<std::uint8_t> image(kTextImageSize);
  TranslationStatistics& statistics = translation.statistics;
  for (const SourceText& original : templateTexts.texts) {
    int number = original.header.textNumber;
    TranslatedText text;
    text.number = number;
    text.origin = TextOrigin::original;
    auto found = entries.find(number);
    const PoEntry* entry = found != entries.end() ? found->second : nullptr;
    pointAt(work, entry);
    std::string originalText;
    // Read even without an entry: the UTF-8 text serves the msgid comparison and, further down,
    // the conversion of an untranslated original.
    bool originalRead = decodeOriginal(work, original, originalText);
    bool hasTranslation = entry != nullptr && !entry->translation.empty();
    bool fuzzy = hasTranslation && entry->fuzzy;
    if (hasTranslation && originalRead && !msgidIsTheText(work, originalText, *entry)) {
      tellAboutText(work, Severity::warning, number,
                    "the msgid is not the text of %s; the translation counts as fuzzy until msgmerge brings %s "
                    "up to date", {shownTemplate(options), options.poName});
      // Sets only the local flag. `guessed` asks for the entry's own fuzzy mark, so a translation
      // with an outdated msgid can still be taken with useFuzzy.
      fuzzy = true;
    }
    // msgmerge's guess from the translation of another text is that text's:
    // what it kept of the entry's making names another context, or none.
    bool guessed = hasTranslation && entry->fuzzy && (entry->hasPreviousContext || entry->hasPreviousMsgid) &&
                   (!entry->hasPreviousContext || entry->previousContext != entry->context);
    text.poLine = entry != nullptr ? entry->msgstrLine : 0;
    // Emptiness is asked first, so an empty template text counts in no statistic, whatever its
    // entry holds.
    text.standing = original.bytes.empty() ? EntryStanding::empty
                    : !hasTranslation      ? EntryStanding::untranslated
                    : fuzzy                ? EntryStanding::fuzzy
                                           : EntryStanding::translated;
    switch (text.standing) {
      case EntryStanding::empty: break;
      case EntryStanding::translated: ++statistics.translated; break;
      case EntryStanding::fuzzy: ++statistics.fuzzy; break;
      case EntryStanding::untranslated: ++statistics.untranslated; break;
    }
    if (guessed && options.useFuzzy && !entry->hasPreviousContext) {
      tellAboutText(work, Severity::warning, number,
                    "the fuzzy translation is msgmerge's guess from an entry of no text (#| msgid without "
                    "#| msgctxt), which is never taken; the original is written until a translator checks the entry "
                    "and takes out its fuzzy flag", {});
    } else if (guessed && options.useFuzzy) {
      tellAboutText(work, Severity::warning, number,
                    "the fuzzy translation is msgmerge's guess from text %s (#| msgctxt \"%s\"), which is never "
                    "taken; the original is written until a translator checks the entry and takes out its fuzzy "
                    "flag", {excerpt(entry->previousContext).c_str(), excerpt(entry->previousContext).c_str()});
    }
    // At most one of the two is true. A fuzzy translation without useFuzzy is held: checked and
    // reported, while the original is written. A guess is neither, so it is not even checked.
    bool take = hasTranslation && !guessed && (!fuzzy || options.useFuzzy);
    bool hold = hasTranslation && !guessed && fuzzy && !options.useFuzzy;
    bool translationFailed = false;
    if (take || hold) {
      // Faults of a held translation must not fail the run, as its text is not written. It is
      // reset after the checks so that later errors count again.
      work.onlyWarn = hold;
      std::string translated;
      std::string bytes;
      bool fine = holdsWithinAText(work, number, *entry);
      if (fine) {
        fine = sameLineFeedsAtTheEnds(work, number, *entry);
        // The call stands before `&& fine`, so it runs even when an earlier check failed; the
        // other order would skip its messages.
        fine = formatsMatch(work, number, *entry) && fine;
        if (decodeTranslation(work, number, entry->translation, translated)) {
          fine = encodeText(work, number, TextKind::translation, translated, bytes) && fine;
          // Every fault of the text is told in one run: its limits too.
          fine = checkText(work, original, bytes, image) && fine;
          // Copied before `bytes` may be moved away below, and kept for a refused translation too.
          text.checked = bytes;
          text.wasChecked = true;
        } else {
          fine = false;
        }
      }
      work.onlyWarn = false;
      if (take && fine) {
        text.origin = fuzzy ? TextOrigin::fuzzyTranslation : TextOrigin::translation;
        text.bytes = std::move(bytes);
      }
      translationFailed = take && !fine;
    }
    // After a refused translation the original is not encoded, which could add errors about a text
    // nobody chose; its bytes stay empty and the run ends after the loop.
    if (text.origin == TextOrigin::original && !translationFailed) {
      if (work.sameCodePage) {
        text.bytes = original.bytes;
      } else if (originalRead) {
        // The result can be ignored: a character without a place sets work.failed, which is tested
        // after the loop.
        encodeText(work, number, TextKind::original, originalText, text.bytes);
      }
    }
    translation.texts.push_back(std::move(text));
  }
  pointAt(work, nullptr);
  // Tested only here, so that one run tells the faults of all texts.
  if (work.failed) return false;

  StringSink source(translation.source);
  bool inUtf8 = options.encoding == SourceEncoding::utf8;
  if (inUtf8 && work.written.open(options.charset, "UTF-8") != SourceCharsetChoice::utf8) {
    tell(work, -1, Severity::fatal, "\n FATAL Error: unknown charset %s", {options.charset});
    return false;
  }
  writeCommentLine(source, inUtf8 ? "Texts of %s with the translations of %s, in UTF-8 for %s"
                                  : "Texts of %s with the translations of %s, in %s",
                   {shownName(options.templateName), shownName(options.poName), options.charset});
  for (std::size_t i = 0; i < templateTexts.texts.size(); ++i) {
    const SourceText& original = templateTexts.texts[i];
    const std::string& body = translation.texts[i].bytes;
    writeSourceLine(source, "");
    for (std::size_t k = 0; k < original.comments.size(); ++k) {
      long long lineNumber = original.headerLine - static_cast<long long>(original.comments.size() - k);
      std::string comment = carriedLine(work, original.header.textNumber, lineNumber, original.comments[k]);
      writeSourceLine(source, comment);
    }
    std::string headerLine = carriedLine(work, original.header.textNumber, original.headerLine, original.headerLineBytes);
    writeSourceLine(source, headerLine);
    if (!inUtf8) {
      writeTextLines(source, body);
      continue;
    }
    // Every byte of a text came from a character, or was read as one.
    std::string text;
    std::size_t failedAt = 0;
    // The bodies are in the code page by now, so a UTF-8 source needs them converted back;
    // failedAt counts from 0, the message from 1.
    if (!work.fromCharset.convert(body.data(), body.size(), text, failedAt)) {
      tellAboutText(work, Severity::error, original.header.textNumber, "byte %d has no character in %s", {failedAt + 1,
                    options.charset});
      return false;
    }
    writeTextLines(source, text);
  }
  return checkSource(work, translation, image);
}
