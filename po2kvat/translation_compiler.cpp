#include "po2kvat/translation_compiler.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "compiler/charset.h"
#include "compiler/command_line.h"
#include "compiler/kvat_diagnostics.h"
#include "compiler/reference_file.h"
#include "compiler/source_file.h"
#include "compiler/compilation_pass.h"
#include "compiler/message.h"
#include "compiler/product_file.h"
#include "compiler/source_format.h"
#include "compiler/source_writer.h"
#include "compiler/tool_support.h"
#include "platform/console.h"
#include "platform/signals.h"

namespace {

const ProgramAbout kPo2kvat = {
    "po2kvat",
    "\nusage: po2kvat --template NAME.TXT [--charset CHARSET] [--use-fuzzy] [-o FILE] LANG.PO"
    "\n       writes a source of the texts of NAME.TXT with the translations of LANG.PO,"
    "\n       in CHARSET (default CP437), that compiles against NAME.REF; on the standard"
    "\n       output unless -o names a file"};

void stringSink(void* context, const char* bytes, std::size_t size) {
  static_cast<std::string*>(context)->append(bytes, size);
}

// The lines of a text: split at its line feeds (a text that ends in one has
// an empty last line).
std::vector<std::string> textLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    std::size_t feed = bytes.find('\n', start);
    if (feed == std::string::npos) break;
    lines.push_back(bytes.substr(start, feed - start));
    start = feed + 1;
  }
  lines.push_back(bytes.substr(start));
  return lines;
}

// A piece of outside text in a message: its first line, at most 40 bytes,
// control characters as '?'.
std::string excerpt(const std::string& text) {
  std::string shown;
  for (char c : text) {
    if (c == '\n' || shown.size() == 40) break;
    shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
  }
  return shown;
}

struct Work {
  const SourceTexts& templateTexts;
  const TranslationOptions& options;
  std::string poCharset;        // as the PO file's header names it
  bool poInUtf8 = true;
  CharsetConverter toUtf8;      // from the PO file's charset, unless that is UTF-8
  CharsetConverter toCharset;   // from UTF-8 to the charset written
  CharsetConverter fromCharset;  // back, for the template's texts
  bool failed = false;
};

// One message about text `number` of the PO file: "de.po: text 0012: ...".
[[gnu::format(printf, 4, 5)]] void tellAboutText(Work& work, bool error, int number, const char* format, ...) {
  char what[512];
  std::va_list args;
  va_start(args, format);
  std::vsnprintf(what, sizeof what, format, args);
  va_end(args);
  printMessage(error ? "\n%s: text %04d: %s" : "\n%s: text %04d: warning: %s", {work.options.poName, number, what});
  if (error) work.failed = true;
}

// The translation of text `number` in the charset written; false after a
// message when it cannot be had.
bool convertTranslation(Work& work, int number, const std::string& translation, std::string& bytes) {
  std::string text;
  std::size_t failedAt = 0;
  if (work.poInUtf8) {
    text = translation;
  } else if (!work.toUtf8.convert(translation.data(), translation.size(), text, failedAt)) {
    tellAboutText(work, true, number, "byte %zu of the translation is no character in %s", failedAt + 1,
                  work.poCharset.c_str());
    return false;
  }
  if (!validUtf8(text.data(), text.size(), failedAt)) {
    tellAboutText(work, true, number, "byte %zu of the translation is no UTF-8", failedAt + 1);
    return false;
  }
  if (!work.toCharset.convert(text.data(), text.size(), bytes, failedAt)) {
    std::size_t length = 0;
    std::int32_t codePoint = decodeUtf8(text.data() + failedAt, text.size() - failedAt, length);
    int line = 1;
    for (std::size_t i = 0; i < failedAt; ++i) line += text[i] == '\n' ? 1 : 0;
    tellAboutText(work, true, number, "line %d: %s has no character in %s", line, codePointName(codePoint).text,
                  work.options.charset);
    return false;
  }
  return true;
}

// True when the entry's msgid is the text of `original` as the source
// written shows it untranslated: its bytes read in the charset written. A
// gettext program looks a translation up by its msgid, so one of another
// msgid is not this text's until msgmerge says so.
bool msgidIsTheText(Work& work, const SourceText& original, const PoEntry& entry) {
  std::string text;
  std::size_t failedAt = 0;
  if (!work.fromCharset.convert(original.bytes.data(), original.bytes.size(), text, failedAt)) return false;
  if (work.poInUtf8) return entry.original == text;
  std::string msgid;
  return work.toUtf8.convert(entry.original.data(), entry.original.size(), msgid, failedAt) && msgid == text;
}

// What the pass makes of one text's body: what it sees, and each finding
// told in the translator's words.
class BodyCheck final : public PassObserver, public DiagnosticSink {
 public:
  BodyCheck(Work& work, int number, const std::vector<std::string>& lines)
      : work_(work), number_(number), lines_(lines), contents(lines.size(), 0) {}

  void bodyLine(const BodyLineSeen& line) override {
    if (line.textLine >= 1 && static_cast<std::size_t>(line.textLine) <= contents.size()) {
      contents[static_cast<std::size_t>(line.textLine - 1)] = line.contentLength;
    }
  }

  void text(const TextSeen& text) override {
    linesBegun = text.lines;
    closed = text.how == TextEnd::closed;
  }

  void report(const Diagnostic& diagnostic) override {
    // A translation's line of a header's shape is laid as text when it fits.
    if (diagnostic.severity == Severity::warning) return;
    errorTold = true;
    switch (diagnostic.code) {
      case DiagnosticCode::lineTooLong: {
        // A line longer than the reader keeps whole is measured with the
        // [End] written after it, which is not the translation's.
        long measured = diagnostic.found;
        if (diagnostic.textLine >= 1 && static_cast<std::size_t>(diagnostic.textLine) <= lines_.size()) {
          long written = static_cast<long>(lines_[static_cast<std::size_t>(diagnostic.textLine - 1)].size());
          if (written < measured) measured = written;
        }
        tellAboutText(work_, true, number_, "line %d has %ld characters, at most %ld", diagnostic.textLine, measured,
                      diagnostic.allowed);
        break;
      }
      case DiagnosticCode::textTooLong:
        tellAboutText(work_, true, number_, "%ld characters with the line feeds, at most %ld", diagnostic.found,
                      diagnostic.allowed);
        break;
      case DiagnosticCode::tooManyLines:
        tellAboutText(work_, true, number_, "%ld lines, at most %ld", diagnostic.found, diagnostic.allowed);
        break;
      case DiagnosticCode::imageFull:
        tellAboutText(work_, true, number_, "longer than a compiled file holds");
        break;
      default:
        tellAboutText(work_, true, number_, "line %d does not compile as written", diagnostic.textLine);
        break;
    }
  }

 private:
  Work& work_;
  int number_;
  const std::vector<std::string>& lines_;

 public:
  std::vector<std::size_t> contents;  // the content the pass kept of each line
  bool errorTold = false;
  int linesBegun = 0;
  bool closed = false;
};

// Holds the text `bytes` against the limits of `original` with the pass and
// checks that every line comes back as written. False after a message.
bool checkText(Work& work, const SourceText& original, const std::string& bytes, std::vector<std::uint8_t>& image) {
  int number = original.header.textNumber;
  std::vector<std::string> lines = textLines(bytes);
  // A CR is almost always left over from line ends of another system.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find('\r') != std::string::npos) {
      tellAboutText(work, true, number, "line %zu holds a carriage return (CR)", i + 1);
      return false;
    }
  }
  std::string body;
  writeTextLines(stringSink, &body, bytes.data(), bytes.size());
  BodyCheck check(work, number, lines);
  std::optional<std::uint16_t> laid = compileText(original.header, body, image, &check, &check);
  if (check.errorTold) return false;
  // Every line but the last comes back whole, or the first that does not
  // is told.
  std::size_t closedAt = check.closed ? static_cast<std::size_t>(check.linesBegun) : lines.size();
  for (std::size_t line = 1; line < lines.size() && line <= closedAt; ++line) {
    if (line == closedAt) {
      tellAboutText(work, true, number, "line %zu ends in %s, which would end the text there", line, kEndMark);
      return false;
    }
    if (check.contents[line - 1] != lines[line - 1].size()) {
      tellAboutText(work, true, number, "line %zu ends in a blank, which kvat drops", line);
      return false;
    }
  }
  bool same = laid && *laid == bytes.size() + 1 &&
              std::memcmp(image.data(), bytes.data(), bytes.size()) == 0 && image[bytes.size()] == 0;
  if (!same) {
    tellAboutText(work, true, number, "does not compile as written");
    return false;
  }
  return true;
}

// The entries of the catalog by the number of the text they name; warns of
// those that name none, and of those with plural forms.
std::map<int, const PoEntry*> entriesByText(Work& work, const PoCatalog& catalog) {
  std::map<int, const PoEntry*> entries;
  const char* poName = work.options.poName;
  for (const PoEntry& entry : catalog.entries) {
    if (entry.obsolete) continue;
    if (!entry.hasContext) {
      printMessage("\n%s: warning: the entry \"%s\" has no msgctxt, so it names no text; it is left out",
                   {poName, excerpt(entry.original).c_str()});
      continue;
    }
    const std::string& context = entry.context;
    bool fourDigits = context.size() == 4;
    for (char c : context) fourDigits = fourDigits && c >= '0' && c <= '9';
    const SourceText* text = fourDigits ? findSourceText(work.templateTexts, std::atoi(context.c_str())) : nullptr;
    if (text == nullptr) {
      printMessage("\n%s: warning: msgctxt \"%s\" names no text of %s; the entry is left out",
                   {poName, excerpt(context).c_str(), work.options.templateName});
      continue;
    }
    int number = text->header.textNumber;
    if (text->bytes.empty()) {
      tellAboutText(work, false, number, "the text is empty in %s and stays empty; the entry is left out",
                    work.options.templateName);
      continue;
    }
    if (entry.plural) {
      tellAboutText(work, false, number, "an entry with plural forms, which a text cannot take; it is left out");
      continue;
    }
    if (!entries.emplace(number, &entry).second) {
      tellAboutText(work, true, number, "more than one entry names this text");
    }
  }
  return entries;
}

// Checks the whole source written with the pass, against the template's
// reference records: every text as said.
class SourceCheck final : public PassObserver, public DiagnosticSink {
 public:
  SourceCheck(const std::vector<TranslatedText>& texts, const std::uint8_t* image) : texts_(texts), image_(image) {}

  void text(const TextSeen& seen) override {
    if (next >= texts_.size()) {
      differs = true;
      return;
    }
    const TranslatedText& text = texts_[next++];
    std::size_t size = static_cast<std::size_t>(seen.end - seen.begin);
    if (text.number != seen.header.textNumber || seen.how != TextEnd::closed || size != text.bytes.size() ||
        std::memcmp(image_ + seen.begin, text.bytes.data(), size) != 0) {
      differs = true;
    }
  }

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

bool checkSource(Work& work, const Translation& translation, std::vector<std::uint8_t>& image) {
  ReferenceTable table = work.templateTexts.table;
  SourceCheck check(translation.texts, image.data());
  PassSetup setup;
  setup.sourceName = work.options.templateName;
  setup.table = &table;
  setup.observer = &check;
  setup.sink = &check;
  std::optional<std::uint16_t> laid = compileSourceBytes(translation.source, image, setup);
  KvatDiagnostics console;
  if (check.imageFull) {
    printMessage("\n%s: the translated texts do not fit the %d bytes of a compiled file",
                 {work.options.poName, kTextImageSize});
    return false;
  }
  if (!laid || check.differs || check.next != translation.texts.size() || !checkAllTextsFound(table, console)) {
    printMessage("\n%s: the source written would not compile into the texts translated", {work.options.poName});
    return false;
  }
  return true;
}

bool poCharsetIsUtf8(const std::string& charset) {
  // No charset, or the template's placeholder, is ASCII, which UTF-8 holds.
  return charset.empty() || charset == "CHARSET" || sameCharsetName(charset.c_str(), "UTF-8") ||
         sameCharsetName(charset.c_str(), "ASCII");
}

}  // namespace

bool translateCatalog(const SourceTexts& templateTexts, const PoCatalog& catalog, const TranslationOptions& options,
                      Translation& translation) {
  translation = Translation{};
  Work work{templateTexts, options, catalog.charset, true, {}, {}, {}, false};
  if (!work.toCharset.open("UTF-8", options.charset) || !work.fromCharset.open(options.charset, "UTF-8")) {
    printMessage("\n FATAL Error: unknown charset %s", {options.charset});
    return false;
  }
  work.poInUtf8 = poCharsetIsUtf8(catalog.charset);
  if (!work.poInUtf8 && !work.toUtf8.open(catalog.charset.c_str(), "UTF-8")) {
    printMessage("\n%s: the charset %s of its header is unknown", {options.poName, excerpt(catalog.charset).c_str()});
    return false;
  }
  std::map<int, const PoEntry*> entries = entriesByText(work, catalog);

  std::vector<std::uint8_t> image(kTextImageSize);
  TranslationStatistics& statistics = translation.statistics;
  for (const SourceText& original : templateTexts.texts) {
    int number = original.header.textNumber;
    TranslatedText text{number, TextOrigin::original, original.bytes};
    auto found = entries.find(number);
    const PoEntry* entry = found != entries.end() ? found->second : nullptr;
    bool hasTranslation = entry != nullptr && !entry->translation.empty();
    bool fuzzy = hasTranslation && entry->fuzzy;
    if (hasTranslation && !msgidIsTheText(work, original, *entry)) {
      tellAboutText(work, false, number,
                    "the msgid is not the text of %s; the translation counts as fuzzy until msgmerge brings %s "
                    "up to date",
                    options.templateName, options.poName);
      fuzzy = true;
    }
    if (!original.bytes.empty()) {
      if (hasTranslation && !fuzzy) {
        ++statistics.translated;
      } else if (hasTranslation) {
        ++statistics.fuzzy;
      } else {
        ++statistics.untranslated;
      }
    }
    if (hasTranslation && (!fuzzy || options.useFuzzy)) {
      std::string bytes;
      if (convertTranslation(work, number, entry->translation, bytes) && checkText(work, original, bytes, image)) {
        text.origin = fuzzy ? TextOrigin::fuzzyTranslation : TextOrigin::translation;
        text.bytes = std::move(bytes);
      }
    }
    translation.texts.push_back(std::move(text));
  }
  if (work.failed) return false;

  std::string& source = translation.source;
  writeCommentLine(stringSink, &source, "Texts of %s with the translations of %s, in %s",
                   {shownName(options.templateName), shownName(options.poName), options.charset});
  for (std::size_t i = 0; i < templateTexts.texts.size(); ++i) {
    const SourceText& original = templateTexts.texts[i];
    const std::string& body = translation.texts[i].bytes;
    writeSourceLine(stringSink, &source, "", 0);
    for (const std::string& comment : original.comments) {
      writeSourceLine(stringSink, &source, comment.data(), comment.size());
    }
    writeSourceLine(stringSink, &source, original.headerLineBytes.data(), original.headerLineBytes.size());
    writeTextLines(stringSink, &source, body.data(), body.size());
  }
  return checkSource(work, translation, image);
}

namespace {

void printStatistics(const char* poName, const TranslationStatistics& statistics) {
  printMessage(statistics.translated == 1 ? "\n%s: %d translated message" : "\n%s: %d translated messages",
               {poName, statistics.translated});
  if (statistics.fuzzy > 0) {
    printMessage(statistics.fuzzy == 1 ? ", %d fuzzy translation" : ", %d fuzzy translations", {statistics.fuzzy});
  }
  if (statistics.untranslated > 0) {
    printMessage(statistics.untranslated == 1 ? ", %d untranslated message" : ", %d untranslated messages",
                 {statistics.untranslated});
  }
  printMessage(".", {});
}

}  // namespace

int runTranslationCompiler(int argc, char** argv) {
  consoleClaimStandardStreams();
  ignoreWriteSignals();
  ToolOption options[] = {{"--template", true}, {"--charset", true}, {"--use-fuzzy", false}, {"-o", true},
                          kDiagnosticsOption, kDisplayNameOption};
  ParsedCommandLine commandLine = parseToolCommandLine(argc, argv, kPo2kvat, options);
  if (commandLine.outcome == CommandLineOutcome::answered) return endRun(0);
  if (commandLine.outcome != CommandLineOutcome::run) return endRun(1);
  std::optional<DiagnosticStyle> style = startToolDiagnostics(options[4], kPo2kvat);
  if (!style) return endRun(1);
  // The template is the source the diagnostics of the pass name.
  SourceDiagnostics diagnostics{*style, kPo2kvat.name, options[5].given ? options[5].value : nullptr};
  if (commandLine.operandCount != 1 || !options[0].given) {
    printMessage(kPo2kvat.usage, {});
    return endRun(1);
  }
  const char* poName = commandLine.operands[0];
  const char* outputName = productFileName(options[3].given ? options[3].value : nullptr);
  std::string templateName = options[0].value;
  // Nothing is written over what the run reads.
  if (outputReplacesInput(outputName, poName) || outputReplacesInput(outputName, templateName.c_str())) {
    return endRun(1);
  }

  SourceTexts templateTexts;
  if (!readNamedSource(templateName.data(), true, templateTexts, diagnostics)) return endRun(1);
  std::string referenceName = templateName;
  referenceFileName(templateName.c_str(), referenceName.data());
  if (outputReplacesInput(outputName, referenceName.c_str())) return endRun(1);
  PoCatalog catalog;
  if (!readPoCatalog(poName, poName, catalog)) return endRun(1);

  TranslationOptions translationOptions;
  translationOptions.poName = poName;
  translationOptions.templateName = templateName.c_str();
  translationOptions.charset = options[1].given ? options[1].value : kDefaultCharset;
  translationOptions.useFuzzy = options[2].given;
  Translation translation;
  if (!translateCatalog(templateTexts, catalog, translationOptions, translation)) return endRun(1);
  if (!writeProduct(outputName, translation.source.data(), translation.source.size())) return endRun(1);
  printStatistics(poName, translation.statistics);
  return endRun(0);
}
