/*
 * Turns one command line into a PO file. Options and output name are checked first, then the
 * source and any translation are read, and makeCatalog builds the whole text in memory before
 * Product is given any of it, so a failure up to there leaves the output unwritten. Once the
 * operand count is accepted, every exit goes through `finish`, which hands endToolRun the names
 * for the summary.
 */
#include "kvat2po_run.h"

#include <cstring>
#include <string>

#include "charset/charset.h"
#include "charset/source_charset.h"
#include "cli/command_line.h"
#include "cli/message.h"
#include "cli/tool_support.h"
#include "files/product_file.h"
#include "files/reference_file.h"
#include "files/source_file.h"
#include "po/source_texts.h"
#include "report/run_diagnostics.h"
#include "template_maker.h"

namespace {

const ProgramAbout kKvat2po = {
    "kvat2po",
    "\nusage: kvat2po [--charset CHARSET] [--source-charset ENC]"
    "\n               [--translation LANG.TXT [--language LL]] [--no-c-format] [-o FILE] NAME.TXT"
    "\n       writes a PO template of the texts of NAME.TXT, or with LANG.TXT a PO file"
    "\n       of its translations; the sources are in CHARSET (default CP437), or in"
    "\n       UTF-8 with --source-charset UTF-8, the PO file in UTF-8, on the standard"
    "\n       output unless -o names a file"};

// kvat2po's options, by name.
struct TemplateMakerOptions {
  TemplateMakerOptions() = default;
  // The references below would, in a copy, stay bound to the array of the object copied from, so
  // copying is ruled out.
  TemplateMakerOptions(const TemplateMakerOptions&) = delete;
  TemplateMakerOptions& operator=(const TemplateMakerOptions&) = delete;

  ToolOption all[8] = {{"--charset", true},       {"--translation", true}, {"-o", true},
                       {"--no-c-format", false},  {"--language", true},    kDiagnosticsOption,
                       kDisplayNameOption,        {"--source-charset", true}};
  // Each name is bound to a place in `all`, so the two lists must change together: `sourceCharset`
  // is all[7], the eighth entry, "--source-charset".
  ToolOption& charset = all[0];
  ToolOption& translation = all[1];
  ToolOption& output = all[2];
  ToolOption& noFormat = all[3];
  ToolOption& language = all[4];
  ToolOption& diagnostics = all[5];
  ToolOption& displayName = all[6];
  ToolOption& sourceCharset = all[7];
};

}  // namespace

int runTemplateMaker(int argc, char** argv) {
  TemplateMakerOptions options;
  DiagnosedToolStart start = startDiagnosedTool(argc, argv, kKvat2po, options.all, options.diagnostics);
  // A set `finished` already holds the exit status, so the run ends here without a summary.
  if (start.finished) return *start.finished;
  ParsedCommandLine& commandLine = start.commandLine;
  SourceDiagnostics diagnostics{start.style, kKvat2po.name, options.displayName.given ? options.displayName.value : nullptr};
  if (commandLine.operandCount != 1) {
    printMessage(kKvat2po.usage, {});
    return endRun(1);
  }
  // The summary of the gnu form names the source as shown and what was
  // written, or not.
  std::string shownSource = options.displayName.given ? options.displayName.value : commandLine.operands[0];
  // "-o -" counts as no file name here: the summary then says "the catalog", just as it does
  // without -o.
  const char* written = options.output.given && std::strcmp(options.output.value, "-") != 0 ? options.output.value
                                                                                       : "the catalog";
  auto finish = [&](int status) { return endToolRun(status, shownSource.c_str(), written); };
  const char* charset = options.charset.given ? options.charset.value : kDefaultCharset;
  if (charsetNameFault(charset) != CharsetNameFault::none) {
    printMessage("\nkvat2po: --charset \"%s\" names no code page: give one such as CP437, without iconv's "
                 "suffixes (//TRANSLIT, //IGNORE)",
                 {quotedText(charset, 40).c_str()});
    return finish(1);
  }
  // A source in another encoding than the code page is read through the
  // conversion kvat reads it through.
  SourceCharset sourceCharset;
  // Stays null when the source is in the code page. Both reads take it, and further down it also
  // decides whether the catalog names a source encoding.
  LineTranscoder* transcoder = nullptr;
  if (options.sourceCharset.given &&
      !takeSourceCharset(charset, options.sourceCharset.value, sourceCharset, transcoder, kKvat2po.usage)) {
    return finish(1);
  }
  const char* outputName = productFileName(options.output.given ? options.output.value : nullptr);
  // Copied before readNamedSource is handed the operand itself, which is upper-cased in place; the
  // "#:" references need the spelling the user typed.
  std::string sourceTyped = commandLine.operands[0];
  std::string translationTyped = options.translation.given ? options.translation.value : "";
  // Nothing is written over what the run reads.
  if (outputReplacesInput(outputName, sourceTyped.c_str())) return finish(1);
  if (options.translation.given && outputReplacesInput(outputName, translationTyped.c_str())) return finish(1);

  SourceTexts source;
  if (!readNamedSource(commandLine.operands[0], ReferenceFile::loaded, source, diagnostics, transcoder)) return finish(1);
  // The name is derived from the operand as the read above left it, and is written over this copy,
  // so it has to fit in the operand's length. The check still comes before any output.
  std::string referenceName = commandLine.operands[0];
  referenceFileName(commandLine.operands[0], referenceName.data());
  if (outputReplacesInput(outputName, referenceName.c_str())) return finish(1);
  SourceTexts translation;
  std::string translationName = translationTyped;
  // The translation is read without its reference file, and without the display name, which stands
  // for the source alone.
  if (options.translation.given &&
      !readNamedSource(translationName.data(), ReferenceFile::ignored, translation, {start.style, kKvat2po.name},
                       transcoder)) {
    return finish(1);
  }

  // Apart from the date, this holds pointers into the strings and texts above, which must stay
  // alive and unchanged until makeCatalog returns.
  CatalogSources sources;
  sources.sourceName = commandLine.operands[0];
  // Left null in the console style, where messages fall back to `sourceName`.
  if (start.style != DiagnosticStyle::console) sources.shownSourceName = shownSource.c_str();
  sources.sourceReference = sourceTyped.c_str();
  sources.source = &source;
  if (options.translation.given) {
    sources.translationName = translationName.c_str();
    if (start.style != DiagnosticStyle::console) sources.shownTranslationName = translationTyped.c_str();
    sources.translation = &translation;
  }
  sources.charset = charset;
  if (transcoder != nullptr) sources.sourceEncoding = "UTF-8";
  sources.productName = outputName;
  if (options.noFormat.given) sources.formatMarking = FormatMarking::none;
  if (options.language.given) sources.language = options.language.value;
  sources.creationDate = creationDateNow();
  std::string text;
  if (!makeCatalog(sources, text)) return finish(1);
  Product product;
  // `place` is tried only after `write` succeeded, so a text that could not be written whole is
  // never put in place.
  if (!product.write(outputName, text) || !product.place()) {
    return finish(1);
  }
  return finish(0);
}
