#include "kvat2po/template_maker.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "compiler/charset.h"
#include "compiler/command_line.h"
#include "compiler/line_reader.h"
#include "compiler/message.h"
#include "compiler/po_catalog.h"
#include "compiler/product_file.h"
#include "compiler/reference_file.h"
#include "compiler/reference_table.h"
#include "compiler/source_format.h"
#include "compiler/tool_support.h"
#include "platform/console.h"
#include "platform/signals.h"

namespace {

const ProgramAbout kKvat2po = {
    "kvat2po",
    "\nusage: kvat2po [--charset CHARSET] [--translation LANG.TXT] [-o FILE] NAME.TXT"
    "\n       writes a PO template of the texts of NAME.TXT, or with LANG.TXT a PO file"
    "\n       of its translations; the sources are in CHARSET (default CP437), the PO"
    "\n       file in UTF-8, on the standard output unless -o names a file"};

// The decoding of a source's bytes, with the name it has in messages.
struct Decoder {
  CharsetConverter converter;
  const char* charset;
  bool failed = false;
};

// The line of a text (from 1) that holds the byte at `offset`.
int lineAt(const std::string& bytes, std::size_t offset) {
  int line = 1;
  for (std::size_t i = 0; i < offset; ++i) line += bytes[i] == '\n' ? 1 : 0;
  return line;
}

struct ByteName {
  char text[8];
};

ByteName byteName(char byte) {
  ByteName name;
  std::snprintf(name.text, sizeof name.text, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(byte)));
  return name;
}

// The text `bytes` in UTF-8; a byte without a character is told, with the
// text and line it stands in.
std::string decodeText(Decoder& decoder, const char* sourceName, int number, const std::string& bytes) {
  std::string text;
  std::size_t failedAt = 0;
  if (!decoder.converter.convert(bytes.data(), bytes.size(), text, failedAt)) {
    printMessage("\n%s: text %04d: line %d: byte %s has no character in %s",
                 {sourceName, number, lineAt(bytes, failedAt), byteName(bytes[failedAt]).text, decoder.charset});
    decoder.failed = true;
    return text;
  }
  // gettext joins a msgctxt to its msgid with U+0004: a PO file that holds
  // one in a text is refused by every program that reads it.
  std::size_t separator = text.find('\x04');
  if (separator != std::string::npos) {
    printMessage("\n%s: text %04d: line %d: U+0004 cannot stand in a PO file",
                 {sourceName, number, lineAt(text, separator)});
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
    if (!decoder.converter.convert(text.comments[i].data(), text.comments[i].size(), line, failedAt)) {
      printMessage("\n%s(%d): comment above text %04d: byte %s has no character in %s",
                   {sourceName, lineNumber, text.header.textNumber, byteName(text.comments[i][failedAt]).text,
                    decoder.charset});
      decoder.failed = true;
    }
    if (text.commentCut[i]) {
      printMessage("\n%s(%d): warning: the comment above text %04d is longer than %d bytes; the PO file holds its "
                   "first %d",
                   {sourceName, lineNumber, text.header.textNumber, kKeptLineLength, kKeptLineLength});
    }
    comments += line;
    comments += '\n';
  }
  char limits[160];
  int budget = charBudget(text.header);
  int lines = text.header.maxLines;
  std::snprintf(limits, sizeof limits, "at most %d %s with the line feeds, %d in a line, %d %s\n", budget,
                budget == 1 ? "character" : "characters", text.header.maxLineLength, lines,
                lines == 1 ? "line" : "lines");
  comments += limits;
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
    printMessage("\n%s: text %04d: warning: empty, which a PO file cannot tell from untranslated; "
                 "the entry stays untranslated",
                 {sources.translationName, number});
    return "";
  }
  std::string text = decodeText(decoder, sources.translationName, number, translated->bytes);
  // gettext's checks refuse a translation that differs from its original
  // in a line feed at the start or end; a fuzzy entry is not checked.
  if (startsWithLineFeed(text) != startsWithLineFeed(originalText) ||
      endsWithLineFeed(text) != endsWithLineFeed(originalText)) {
    printMessage("\n%s: text %04d: warning: starts or ends in a line feed where the original does not, or the "
                 "other way round; the entry is marked fuzzy",
                 {sources.translationName, number});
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
    printMessage("\n%s: text %04d: warning: %s has no text of this number to translate; it is left out",
                 {sources.translationName, translated.header.textNumber, sources.sourceName});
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

}  // namespace

bool makeCatalog(const CatalogSources& sources, std::string& text) {
  Decoder decoder;
  decoder.charset = sources.charset;
  if (!decoder.converter.open(sources.charset, "UTF-8")) {
    printMessage("\n FATAL Error: unknown charset %s", {sources.charset});
    return false;
  }
  PoWriter writer;
  std::string header = "Project-Id-Version: ";
  header += leafName(sources.sourceName);
  header += "\nMIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\nContent-Transfer-Encoding: 8bit\n";
  writer.addHeader(header.c_str());
  for (const SourceText& original : sources.source->texts) {
    if (original.bytes.empty()) continue;
    int number = original.header.textNumber;
    char context[8];
    std::snprintf(context, sizeof context, "%04d", number);
    std::string originalText = decodeText(decoder, sources.sourceName, number, original.bytes);
    std::string comments = extractedComments(decoder, sources.sourceName, original);
    bool fuzzy = false;
    std::string translation = translationOf(decoder, sources, original, originalText, fuzzy);
    PoNewEntry entry;
    entry.context = context;
    entry.original = originalText.c_str();
    entry.translation = translation.c_str();
    entry.sourceFile = sources.sourceReference;
    entry.sourceLine = static_cast<long>(original.headerLine);
    entry.extractedComments = comments.c_str();
    entry.fuzzy = fuzzy;
    writer.add(entry);
  }
  warnOfTextsLeftOut(sources);
  if (decoder.failed) return false;
  return writer.write(text);
}

int runTemplateMaker(int argc, char** argv) {
  consoleClaimStandardStreams();
  ignoreWriteSignals();
  ToolOption options[] = {{"--charset", true}, {"--translation", true}, {"-o", true}, kDiagnosticsOption,
                          kDisplayNameOption};
  ParsedCommandLine commandLine = parseToolCommandLine(argc, argv, kKvat2po, options);
  if (commandLine.outcome == CommandLineOutcome::answered) return endRun(0);
  if (commandLine.outcome != CommandLineOutcome::run) return endRun(1);
  std::optional<DiagnosticStyle> style = startToolDiagnostics(options[3], kKvat2po);
  if (!style) return endRun(1);
  SourceDiagnostics diagnostics{*style, kKvat2po.name, options[4].given ? options[4].value : nullptr};
  if (commandLine.operandCount != 1) {
    printMessage(kKvat2po.usage, {});
    return endRun(1);
  }
  const char* charset = options[0].given ? options[0].value : kDefaultCharset;
  const char* outputName = productFileName(options[2].given ? options[2].value : nullptr);
  std::string sourceTyped = commandLine.operands[0];
  std::string translationTyped = options[1].given ? options[1].value : "";
  // Nothing is written over what the run reads.
  if (outputReplacesInput(outputName, sourceTyped.c_str())) return endRun(1);
  if (options[1].given && outputReplacesInput(outputName, translationTyped.c_str())) return endRun(1);

  SourceTexts source;
  if (!readNamedSource(commandLine.operands[0], true, source, diagnostics)) return endRun(1);
  std::string referenceName = commandLine.operands[0];
  referenceFileName(commandLine.operands[0], referenceName.data());
  if (outputReplacesInput(outputName, referenceName.c_str())) return endRun(1);
  SourceTexts translation;
  std::string translationName = translationTyped;
  if (options[1].given && !readNamedSource(translationName.data(), false, translation, {*style, kKvat2po.name})) {
    return endRun(1);
  }

  CatalogSources sources;
  sources.sourceName = commandLine.operands[0];
  sources.sourceReference = sourceTyped.c_str();
  sources.source = &source;
  if (options[1].given) {
    sources.translationName = translationName.c_str();
    sources.translation = &translation;
  }
  sources.charset = charset;
  std::string text;
  if (!makeCatalog(sources, text)) return endRun(1);
  if (!writeProduct(outputName, text.data(), text.size())) return endRun(1);
  return endRun(0);
}
