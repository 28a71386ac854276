#include "template_maker.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <cstring>

#include "charset/charset.h"
#include "cli/message.h"
#include "core/line_reader.h"
#include "core/reference_table.h"
#include "core/source_format.h"
#include "po/po_catalog.h"
#include "po/po_writer.h"
#include "report/run_diagnostics.h"

namespace {

// The decoding of a source's bytes, with the name it has in messages.
struct Decoder {
  CharsetConverter converter;
  const char* charset;
  // The comments', as written: the code page's, or the source's encoding.
  CharsetConverter commentConverter;
  const char* commentCharset;
  bool failed = false;
};

// The line of a text (from 1) that holds the byte at `offset`.
int lineAt(const std::string& bytes, std::size_t offset) {
  int line = 1;
  for (std::size_t i = 0; i < offset; ++i) line += bytes[i] == '\n' ? 1 : 0;
  return line;
}

std::string byteName(char byte) {
  std::string name;
  StringSink sink(name);
  formatMessage(sink, "0x%02X", {static_cast<unsigned char>(byte)});
  return name;
}

// The sources as messages name them.
const char* sourceAsShown(const CatalogSources& sources) {
  return sources.shownSourceName != nullptr ? sources.shownSourceName : sources.sourceName;
}
const char* translationAsShown(const CatalogSources& sources) {
  return sources.shownTranslationName != nullptr ? sources.shownTranslationName : sources.translationName;
}

// A warning about a text reads "NAME: text 0012: warning: ..."; in the gnu
// form the kind comes first, as editors read it: "NAME: warning: text
// 0012: ...".
const char* warningBefore() { return messagesNameTheirKind() ? "warning: " : ""; }
const char* warningAfter() { return messagesNameTheirKind() ? "" : "warning: "; }

// The text `bytes` in UTF-8; a byte without a character is told, with the
// text and line it stands in.
std::string decodeText(Decoder& decoder, const char* sourceName, int number, const std::string& bytes) {
  std::string text;
  std::size_t failedAt = 0;
  if (!decoder.converter.convert(bytes.data(), bytes.size(), text, failedAt)) {
    printMessage("\n%s: %stext %04d: line %d: byte %s has no character in %s",
                 {sourceName, errorKindWords(), number, lineAt(bytes, failedAt), byteName(bytes[failedAt]).c_str(),
                  decoder.charset});
    countToldMessage(Severity::error);
    decoder.failed = true;
    return text;
  }
  // gettext joins a msgctxt to its msgid with U+0004: a PO file that holds
  // one in a text is refused by every program that reads it.
  std::size_t separator = text.find('\x04');
  if (separator != std::string::npos) {
    printMessage("\n%s: %stext %04d: line %d: U+0004 cannot stand in a PO file",
                 {sourceName, errorKindWords(), number, lineAt(text, separator)});
    countToldMessage(Severity::error);
    decoder.failed = true;
  }
  return text;
}

// The comment lines above a header and the text's limits, as the extracted
// comments of its entry.
std::string extractedComments(Decoder& decoder, const char* sourceName, const SourceText& text) {
  std::string comments;
  for (std::size_t i = 0; i < text.comments.size(); ++i) {
    std::string line;
    std::size_t failedAt = 0;
    long long lineNumber = text.headerLine - static_cast<long long>(text.comments.size() - i);
    if (!decoder.commentConverter.convert(text.comments[i].data(), text.comments[i].size(), line, failedAt)) {
      // The gnu form places the line as editors read it.
      printMessage(messagesNameTheirKind() ? "\n%s:%d: error: comment above text %04d: byte %s has no character in %s"
                                           : "\n%s(%d): comment above text %04d: byte %s has no character in %s",
                   {sourceName, lineNumber, text.header.textNumber, byteName(text.comments[i][failedAt]).c_str(),
                    decoder.commentCharset});
      countToldMessage(Severity::error);
      decoder.failed = true;
    }
    comments += line;
    comments += '\n';
  }
  // The limits a text can reach: a line limit above what a source line
  // holds holds as that, and no more characters than its lines can carry.
  int lines = text.header.maxLines;
  int lineLimit = text.header.maxLineLength < kMaxSourceLine ? text.header.maxLineLength : kMaxSourceLine;
  long reachable = static_cast<long>(lines) * lineLimit + (lines > 1 ? lines - 1 : 0);
  long budget = charBudget(text.header) < reachable ? charBudget(text.header) : reachable;
  StringSink sink(comments);
  if (lines == 1) {
    formatMessage(sink, "at most %d %s, 1 line\n", {budget, budget == 1 ? "character" : "characters"});
  } else {
    formatMessage(sink, "at most %d %s with the line feeds, %d in a line, %d lines\n",
                  {budget, budget == 1 ? "character" : "characters", lineLimit, lines});
  }
  return comments;
}

bool startsWithLineFeed(const std::string& text) { return !text.empty() && text.front() == '\n'; }
bool endsWithLineFeed(const std::string& text) { return !text.empty() && text.back() == '\n'; }

// The translation of `original` that the translated source holds, and
// whether it is to be marked fuzzy.
std::string translationOf(Decoder& decoder, const CatalogSources& sources, const SourceText& original,
                          const std::string& originalText, bool& fuzzy) {
  fuzzy = false;
  if (sources.translation == nullptr) return "";
  int number = original.header.textNumber;
  const SourceText* translated = findSourceText(*sources.translation, number);
  if (translated == nullptr) return "";
  if (translated->bytes.empty()) {
    printMessage("\n%s: %stext %04d: %sempty, which a PO file cannot tell from untranslated; "
                 "the entry stays untranslated",
                 {translationAsShown(sources), warningBefore(), number, warningAfter()});
    countToldMessage(Severity::warning);
    return "";
  }
  std::string text = decodeText(decoder, translationAsShown(sources), number, translated->bytes);
  // gettext's checks refuse a translation that differs from its original
  // in a line feed at the start or end; a fuzzy entry is not checked.
  if (startsWithLineFeed(text) != startsWithLineFeed(originalText) ||
      endsWithLineFeed(text) != endsWithLineFeed(originalText)) {
    printMessage("\n%s: %stext %04d: %sstarts or ends in a line feed where the original does not, or the "
                 "other way round; the entry is marked fuzzy",
                 {translationAsShown(sources), warningBefore(), number, warningAfter()});
    countToldMessage(Severity::warning);
    fuzzy = true;
  }
  return text;
}

// Warns of the translated texts that no entry takes.
void warnOfTextsLeftOut(const CatalogSources& sources) {
  if (sources.translation == nullptr) return;
  for (const SourceText& translated : sources.translation->texts) {
    if (translated.bytes.empty()) continue;
    const SourceText* original = findSourceText(*sources.source, translated.header.textNumber);
    if (original != nullptr && !original->bytes.empty()) continue;
    printMessage("\n%s: %stext %04d: %s%s has no text of this number to translate; it is left out",
                 {translationAsShown(sources), warningBefore(), translated.header.textNumber, warningAfter(),
                  sourceAsShown(sources)});
    countToldMessage(Severity::warning);
  }
}

// The last component of a name, as the PO header names the project.
const char* leafName(const char* name) {
  const char* leaf = name;
  for (const char* p = name; *p != '\0'; ++p) {
    if (*p == '/' || *p == '\\' || *p == ':') leaf = p + 1;
  }
  return leaf;
}

// True when a "#:" reference holds `name` as written: UTF-8 with no control
// character and no blank.
bool referenceHolds(std::string_view name) {
  return name.find(' ') == std::string_view::npos && quotedText(name) == name;
}

// How the entry of `text` is marked: "no-c-format" in a comment line above
// its header says no, as gettext's extractors take such a comment.
CFormat formatOf(const CatalogSources& sources, const SourceText& original, const std::string& originalText) {
  if (sources.formatMarking == FormatMarking::none) return CFormat::unmarked;
  for (const std::string& comment : original.comments) {
    if (comment.find("no-c-format") != std::string::npos) return CFormat::no;
  }
  return isCFormat(originalText) ? CFormat::yes : CFormat::unmarked;
}

}  // namespace

std::string creationDate(std::time_t when) {
  std::tm* utc = std::gmtime(&when);
  char date[32] = "";
  if (utc == nullptr || std::strftime(date, sizeof date, "%Y-%m-%d %H:%M+0000", utc) == 0) return "";
  return date;
}

std::string creationDateNow() {
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  if (epoch != nullptr && *epoch != '\0') {
    char* end = nullptr;
    errno = 0;
    long long seconds = std::strtoll(epoch, &end, 10);
    if (*end == '\0' && errno == 0 && seconds >= 0) return creationDate(static_cast<std::time_t>(seconds));
  }
  return creationDate(std::time(nullptr));
}

bool isCFormat(std::string_view text) {
  bool directive = false;
  std::size_t at = 0;
  auto within = [&](const char* set) { return at < text.size() && std::strchr(set, text[at]) != nullptr; };
  while ((at = text.find('%', at)) != std::string_view::npos) {
    ++at;
    if (at < text.size() && text[at] == '%') {
      ++at;
      continue;
    }
    while (within("-+0#'")) ++at;
    while (within("0123456789")) ++at;
    if (within(".")) {
      ++at;
      while (within("0123456789")) ++at;
    }
    if (within("hl")) {
      char length = text[at++];
      if (at < text.size() && text[at] == length) ++at;
    } else if (within("Ljztq")) {
      ++at;
    }
    if (!within("diouxXcsfFeEgGp")) return false;
    ++at;
    directive = true;
  }
  return directive;
}

bool makeCatalog(const CatalogSources& sources, std::string& text) {
  Decoder decoder;
  decoder.charset = sources.charset;
  decoder.commentCharset = sources.sourceEncoding != nullptr ? sources.sourceEncoding : sources.charset;
  if (!decoder.converter.open(sources.charset, "UTF-8") ||
      !decoder.commentConverter.open(decoder.commentCharset, "UTF-8")) {
    printMessage("\n FATAL Error: unknown charset %s", {sources.charset});
    return false;
  }
  const char* reference = sources.sourceReference;
  if (reference != nullptr && !referenceHolds(reference)) {
    printMessage("\n%s: warning: a \"#:\" reference cannot hold this name as written (a blank, a control "
                 "character or a byte that is not UTF-8); the entries name no source file",
                 {quotedText(reference).c_str()});
    countToldMessage(Severity::warning);
    reference = nullptr;
  }
  PoWriter writer;
  std::string header = "Project-Id-Version: ";
  header += quotedText(leafName(sources.sourceName));
  header += "\nReport-Msgid-Bugs-To: \nPOT-Creation-Date: ";
  header += sources.creationDate;
  header += "\nPO-Revision-Date: YEAR-MO-DA HO:MI+ZONE\nLast-Translator: FULL NAME <EMAIL@ADDRESS>\n"
            "Language-Team: LANGUAGE <LL@li.org>\nLanguage: ";
  if (sources.language != nullptr) header += quotedText(sources.language);
  header += "\nMIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\nContent-Transfer-Encoding: 8bit\n";
  // po2kvat reads the template's texts in this code page, whatever the
  // translation is written in.
  header += kSourceCodePageField;
  header += ": ";
  header += sources.charset;
  header += '\n';
  if (sources.sourceEncoding != nullptr) {
    header += kSourceEncodingField;
    header += ": ";
    header += sources.sourceEncoding;
    header += '\n';
  }
  writer.addHeader(header.c_str(),
                   sources.translation == nullptr ? PoHeaderKind::templateOfPlaceholders : PoHeaderKind::catalog);
  for (const SourceText& original : sources.source->texts) {
    if (original.bytes.empty()) continue;
    int number = original.header.textNumber;
    std::string context;
    StringSink contextSink(context);
    formatMessage(contextSink, "%04d", {number});
    std::string originalText = decodeText(decoder, sourceAsShown(sources), number, original.bytes);
    std::string comments = extractedComments(decoder, sourceAsShown(sources), original);
    bool fuzzy = false;
    std::string translation = translationOf(decoder, sources, original, originalText, fuzzy);
    PoNewEntry entry;
    entry.context = context.c_str();
    entry.original = originalText.c_str();
    entry.translation = translation.c_str();
    entry.sourceFile = reference;
    entry.sourceLine = static_cast<long>(original.headerLine);
    entry.extractedComments = comments.c_str();
    entry.fuzzy = fuzzy;
    entry.cFormat = formatOf(sources, original, originalText);
    writer.add(entry);
  }
  warnOfTextsLeftOut(sources);
  if (decoder.failed) return false;
  return writer.write(text, sources.productName);
}
