// po2kvat's checks and the pass, fed random PO files and random UTF-8: no
// crash, and whatever it accepts compiles, against the template's reference
// file, into exactly the texts it says: each translated text as the entry's
// translation, composed (NFC), in the charset written, its format
// directives those of its msgid where it is marked c-format; each other
// text as the template's, read in the template's code page and written in
// the other.
//
// Input: [flags][rest]. Flag bit 0: the rest is a PO file, read by
// libgettextpo; else its pieces between NUL bytes are the translations, in
// UTF-8 (valid or not), of the template's texts in order, their msgids the
// template's texts read in the template's code page. Bit 1: those entries
// are fuzzy. Bit 2: fuzzy translations are taken. Bits 3 and 4: the
// charset written (CP437, CP850, CP866, UTF-8). Bit 5: those msgids are of
// older texts. Bit 6: the template is in CP850 (else CP437). Bit 7: those
// entries are marked c-format.
//
// Each run into a code page is made again with the source written in UTF-8:
// it is accepted exactly when the first is, with the same texts, and kvat's
// own conversion reads it back into them.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "charset/charset.h"
#include "charset/source_charset.h"
#include "charset/unicode.h"
#include "core/compilation_pass.h"
#include "files/reference_file.h"
#include "files/source_file.h"
#include "fuzz/fuzz_support.h"
#include "po/po_catalog.h"
#include "po/source_texts.h"
#include "translation_compiler.h"

// libgettextpo loses a few bytes of every PO file it reads; they are not
// this program's to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libgettextpo\n"; }

namespace {

using fuzz_support::fail;

// Texts of every kind a template holds: two lines, an [End] on a line of
// its own, an empty text, a number left out, a blank before an [End], a
// long budget, text 0.
const char kTemplate[] =
    "[0000:010:010:002]\n"
    "Zero[End]\n"
    "; a comment\n"
    "[0001:020:010:002]\n"
    "Hello\n"
    "World[End]\n"
    "[0002:010:010:002]\n"
    "Bye\n"
    "[End]\n"
    "[0003:010:010:001]\n"
    "[End]\n"
    "[0005:030:030:003]\n"
    "Gr\x81\xE1" "e [End]\n"
    "[0006:999:200:040]\n"
    "Long\n"
    "[End]\n";

const unsigned char kReference[] = {
    7, 0,                                   // seven records
    0, 0, 10, 0, 10, 0, 2, 0,               // text 0
    1, 0, 20, 0, 10, 0, 2, 0,               //
    2, 0, 10, 0, 10, 0, 2, 0,               //
    3, 0, 10, 0, 10, 0, 1, 0,               //
    0, 0, 0, 0, 0, 0, 0, 0,                 // 4 is left out
    5, 0, 30, 0, 30, 0, 3, 0,               //
    6, 0, 0xE7, 0x03, 200, 0, 40, 0,        // 999 characters, lines of 200, 40 lines
};

const char* const kCharsets[] = {"CP437", "CP850", "CP866", "UTF-8"};
const char* const kTemplateCharsets[] = {"CP437", "CP850"};

const SourceTexts& templateTexts() {
  static SourceTexts texts;
  static bool read = false;
  if (!read) {
    fuzz_support::writeWholeFile("GAME.TXT", reinterpret_cast<const std::uint8_t*>(kTemplate), sizeof kTemplate - 1);
    fuzz_support::writeWholeFile("GAME.REF", kReference, sizeof kReference);
    if (!readSourceTexts("GAME.TXT", ReferenceFile::loaded, texts)) fail("the template does not compile");
    read = true;
  }
  return texts;
}

// The texts of the source written, as the pass compiles it against the
// template's records.
struct Compiled {
  std::vector<std::pair<int, std::string>> texts;
  const std::uint8_t* image;
};

// Gathers the texts of the source written; any error fails the run (a
// translated line of a header's shape is laid, with a warning).
class Collector final : public PassObserver, public DiagnosticSink {
 public:
  explicit Collector(Compiled& compiled) : compiled_(compiled) {}
  void text(const TextSeen& seen) override {
    if (seen.how != TextEnd::closed) fail("a text of the source written is not closed");
    compiled_.texts.emplace_back(seen.header.textNumber,
                                 std::string(reinterpret_cast<const char*>(compiled_.image) + seen.begin,
                                             seen.end - seen.begin));
  }
  void report(const Diagnostic& diagnostic) override {
    if (diagnostic.severity != Severity::warning) fail("the source written has an error");
  }

 private:
  Compiled& compiled_;
};

// The entry of `catalog` that text `number` was translated from.
const PoEntry* entryFor(const PoCatalog& catalog, int number) {
  char context[8];
  std::snprintf(context, sizeof context, "%04d", number);
  for (const PoEntry& entry : catalog.entries) {
    if (!entry.obsolete && !entry.plural && entry.hasContext && entry.context == context) return &entry;
  }
  return nullptr;
}

// The template's text as the source written shows it untranslated: its
// bytes read in `charset`; false when they are no text of it.
bool readInCharset(const SourceText& original, const char* charset, std::string& text) {
  CharsetConverter read;
  std::size_t failedAt = 0;
  return read.open(charset, "UTF-8") && read.convert(original.bytes.data(), original.bytes.size(), text, failedAt);
}

// Whether the entry's msgid is that text: a translation of another one
// counts as fuzzy.
bool msgidIsTheText(const PoCatalog& catalog, const char* charset, const SourceText& original, const PoEntry& entry) {
  // charset: the template's
  std::string text;
  if (!readInCharset(original, charset, text)) return false;
  const std::string& poCharset = catalog.charset;
  if (poCharset.empty() || poCharset == "CHARSET" || sameCharsetName(poCharset.c_str(), "UTF-8") ||
      sameCharsetName(poCharset.c_str(), "ASCII")) {
    return entry.original == text;
  }
  CharsetConverter fromPo;
  std::string msgid;
  std::size_t failedAt = 0;
  return fromPo.open(poCharset.c_str(), "UTF-8") &&
         fromPo.convert(entry.original.data(), entry.original.size(), msgid, failedAt) && msgid == text;
}

void checkAccepted(const SourceTexts& templ, const PoCatalog& catalog, const TranslationOptions& options,
                   const Translation& translation, LineTranscoder* transcoder = nullptr) {
  static std::vector<std::uint8_t> image(kTextImageSize);
  ReferenceTable table = templ.table;
  Compiled compiled{{}, image.data()};
  Collector collector(compiled);
  PassSetup setup;
  setup.sourceName = "GAME.TXT";
  setup.table = &table;
  setup.observer = &collector;
  setup.sink = &collector;
  setup.transcoder = transcoder;
  if (!compileSourceBytes(translation.source, image, setup)) fail("the source written does not compile");
  if (table.firstMissing()) fail("the source written misses a text");
  if (compiled.texts.size() != templ.texts.size() || translation.texts.size() != templ.texts.size()) {
    fail("the source written holds other texts than the template");
  }
  CharsetConverter back;
  if (!back.open(options.charset, "UTF-8")) fail("the charset does not open");
  CharsetConverter forth;
  if (!forth.open("UTF-8", options.charset)) fail("the charset does not open");
  for (std::size_t i = 0; i < templ.texts.size(); ++i) {
    const SourceText& original = templ.texts[i];
    const TranslatedText& said = translation.texts[i];
    if (compiled.texts[i].first != original.header.textNumber || said.number != original.header.textNumber) {
      fail("a text stands under another number");
    }
    if (compiled.texts[i].second != said.bytes) fail("a text compiles otherwise than said");
    const PoEntry* entry = entryFor(catalog, said.number);
    bool fuzzy =
        entry != nullptr && (entry->fuzzy || !msgidIsTheText(catalog, options.templateCharset, original, *entry));
    bool guessed = entry != nullptr && entry->fuzzy && (entry->hasPreviousContext || entry->hasPreviousMsgid) &&
                   (!entry->hasPreviousContext || entry->previousContext != entry->context);
    if (said.origin == TextOrigin::original) {
      std::string text;
      std::string written;
      std::size_t failedAt = 0;
      if (!readInCharset(original, options.templateCharset, text) ||
          !forth.convert(text.data(), text.size(), written, failedAt) || said.bytes != written) {
        fail("an untranslated text is not the template's in the charset written");
      }
      bool shouldTranslate = entry != nullptr && !entry->translation.empty() && !original.bytes.empty() &&
                             !guessed && (!fuzzy || options.useFuzzy);
      if (shouldTranslate) fail("a translation was accepted but not taken");
      continue;
    }
    if (guessed) fail("msgmerge's guess from another text was taken");
    if (entry == nullptr || entry->translation.empty() || original.bytes.empty()) {
      fail("a text was translated from no entry");
    }
    if ((said.origin == TextOrigin::fuzzyTranslation) != fuzzy) fail("a text's origin is wrong");
    if (fuzzy && !options.useFuzzy) fail("a fuzzy translation was taken");
    std::string problem;
    if (!formatMatches(*entry, problem)) fail("a translation whose directives differ from its msgid's was taken");
    if (sameCharsetName(catalog.charset.c_str(), "UTF-8")) {
      std::string text;
      std::string composed;
      std::size_t failedAt = 0;
      if (!composeUtf8(entry->translation, composed)) fail("no memory to compose");
      if (!back.convert(said.bytes.data(), said.bytes.size(), text, failedAt) || text != composed) {
        fail("a translated text is not its entry's translation, composed");
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t flags = data[0];
  fuzz_support::ScratchVisit visit;
  const SourceTexts& templ = templateTexts();
  const char* charset = kCharsets[(flags >> 3) & 3];
  const char* templateCharset = kTemplateCharsets[(flags >> 6) & 1];
  PoCatalog catalog;
  if ((flags & 1) != 0) {
    fuzz_support::writeWholeFile("FUZZ.PO", data + 1, size - 1);
    if (!readPoCatalog("FUZZ.PO", "FUZZ.PO", catalog)) return 0;
  } else {
    catalog.charset = "UTF-8";
    std::size_t start = 1;
    for (std::size_t k = 0; k < templ.texts.size() && start <= size; ++k) {
      const void* nul = std::memchr(data + start, 0, size - start);
      std::size_t end = nul != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - data) : size;
      PoEntry entry;
      entry.hasContext = true;
      char context[8];
      std::snprintf(context, sizeof context, "%04d", templ.texts[k].header.textNumber);
      entry.context = context;
      if ((flags & 32) != 0 || !readInCharset(templ.texts[k], templateCharset, entry.original)) {
        entry.original = "an older text";
      }
      entry.translation.assign(reinterpret_cast<const char*>(data + start), end - start);
      entry.fuzzy = (flags & 2) != 0;
      entry.cFormat = (flags & 128) != 0;
      catalog.entries.push_back(std::move(entry));
      start = end + 1;
    }
  }
  TranslationOptions options;
  options.poName = "FUZZ.PO";
  options.templateName = "GAME.TXT";
  options.charset = charset;
  options.templateCharset = templateCharset;
  options.useFuzzy = (flags & 4) != 0;
  Translation translation;
  bool accepted = translateCatalog(templ, catalog, options, translation);
  if (accepted) checkAccepted(templ, catalog, options, translation);
  SourceCharset written;
  if (written.open(charset, "UTF-8") != SourceCharsetChoice::utf8) return 0;
  options.encoding = SourceEncoding::utf8;
  Translation inUtf8;
  if (translateCatalog(templ, catalog, options, inUtf8) != accepted) {
    fail("the source written in UTF-8 is accepted otherwise than in the code page");
  }
  if (!accepted) return 0;
  if (inUtf8.texts.size() != translation.texts.size()) fail("the source written in UTF-8 holds other texts");
  for (std::size_t i = 0; i < inUtf8.texts.size(); ++i) {
    if (inUtf8.texts[i].bytes != translation.texts[i].bytes) fail("a text written in UTF-8 is another text");
  }
  checkAccepted(templ, catalog, options, inUtf8, &written);
  return 0;
}
