#include "viewer.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "charset/charset.h"
#include "cli/command_line.h"
#include "cli/message.h"
#include "cli/tool_support.h"
#include "files/product_file.h"
#include "files/reference_file.h"
#include "platform/console.h"
#include "platform/signals.h"
#include "po/po_catalog.h"
#include "po/source_texts.h"
#include "preview.h"
#include "report/diagnostic_format.h"
#include "translation_compiler.h"

namespace {

const ProgramAbout kKvatview = {
    "kvatview",
    "\nusage: kvatview [--charset CP] [--template-charset CP] [--translation LANG.PO | --translation LANG.TXT]"
    "\n                [--use-fuzzy] [--diagnostics=console|gnu|json] [--format html|text] [-o FILE] NAME.TXT"
    "\n       draws each text of NAME.TXT in its box, marking what does not fit, and with"
    "\n       --translation its translation beside it, read as po2kvat reads LANG.PO, or"
    "\n       as kvat reads the translated source LANG.TXT; the source (the translation,"
    "\n       when there is one) is in the code page CP (default CP437), NAME.TXT beside"
    "\n       a translation in --template-charset, else in the code page LANG.PO's"
    "\n       header names, else in CP; the form is html when -o names a .html file,"
    "\n       else text, on the standard output unless -o names a file; status 0 when"
    "\n       every text fits and nothing is wrong"};

enum class Form : std::uint8_t { text, html };

bool endsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// True for a translation given as a PO file: "-" (the standard input) or a
// name ending in ".po" in any case.
bool namesPoFile(std::string_view name) {
  if (name == "-") return true;
  if (name.size() < 3) return false;
  std::string_view end = name.substr(name.size() - 3);
  return end[0] == '.' && (end[1] == 'p' || end[1] == 'P') && (end[2] == 'o' || end[2] == 'O');
}

// The messages kept in `copy`, each a message about the translation as a
// whole, of `severity`.
void keepMessages(Preview& preview, const MessageCopy& copy, Severity severity) {
  const std::string& text = copy.text();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    std::size_t lead = line.find_first_not_of(' ');
    if (lead != std::string::npos) addTranslationMessage(preview, severity, line.substr(lead));
    start = end + 1;
  }
}

// What the run was asked for.
struct ViewRequest {
  const char* charset = kDefaultCharset;       // of the source, or of the translation when there is one
  const char* templateCharset = nullptr;       // of the source beside a translation; nullptr: as po2kvat says
  const char* translation = nullptr;           // as typed; nullptr: none
  bool useFuzzy = false;
  DiagnosticStyle style = DiagnosticStyle::console;
  const char* sourceTyped = "";  // the source as typed: the gnu and json forms name it so
};

// Reads the PO file `typed` beside the texts of `preview`, as po2kvat reads
// it: every message also kept at its text. Sets `originalCharset` to the
// code page the source is read in. False when the translation has an error.
bool readPoTranslation(const ViewRequest& request, const char* typed, const SourceTexts& texts, bool sourceClean,
                       Preview& preview, std::string& originalCharset) {
  const char* poFile = std::strcmp(typed, "-") == 0 ? nullptr : typed;
  const char* poName = poFile != nullptr ? poFile : kStandardInputName;
  PoCatalog catalog;
  {
    MessageCopy copy;
    bool read = readPoCatalog(poName, poFile, catalog);
    // A catalog read has only warnings told.
    keepMessages(preview, copy, read ? Severity::warning : Severity::error);
    if (!read) return false;
  }
  if (request.templateCharset == nullptr && !catalog.sourceCodePage.empty()) {
    originalCharset = catalog.sourceCodePage;
  }
  // Until its translations are held to the texts, the page counts none.
  if (!sourceClean) {
    MessageCopy copy;
    printMessage("\n%s: warning: its translations are checked once %s has no error",
                 {poName, preview.sourceName.c_str()});
    keepMessages(preview, copy, Severity::warning);
    return true;
  }
  TranslationOptions options;
  options.poName = poName;
  options.templateName = preview.sourceName.c_str();
  if (request.style != DiagnosticStyle::console) options.shownTemplate = request.sourceTyped;
  options.charset = request.charset;
  options.templateCharset = request.templateCharset;
  options.useFuzzy = request.useFuzzy;
  Translation translation;
  bool translated = translateCatalog(texts, catalog, options, translation);
  addPoTranslation(preview, poName, translation);
  return translated;
}

// Reads the translated source `typed` as kvat reads it and sets its texts
// beside those of `preview`. False when it could not be read.
bool readSourceTranslation(const ViewRequest& request, char* typed, Preview& preview) {
  std::string shown = typed;
  RunName runName;
  runName.take(typed);
  if (!runName.accept(NameRules{})) return false;
  StyledDiagnostics diagnostics(request.style, {"kvatview", runName.name(), shown.c_str(), false});
  Preview translated;
  SourceTexts texts;
  bool clean = false;
  if (!readPreview(runName.name(), translated, diagnostics, texts, clean)) return false;
  addSourceTranslation(preview, runName.name(), std::move(translated));
  return true;
}

}  // namespace

int runViewer(int argc, char** argv) {
  consoleClaimStandardStreams();
  ignoreWriteSignals();
  // --source-charset (a source in another encoding, read into the code page)
  // takes its place beside --charset once kvat reads such sources.
  ToolOption options[] = {{"--charset", true},       {"--format", true},    {"-o", true},
                          {"--template-charset", true}, {"--translation", true}, {"--use-fuzzy", false},
                          kDiagnosticsOption};
  ToolOption& charsetOption = options[0];
  ToolOption& formatOption = options[1];
  ToolOption& outputOption = options[2];
  ToolOption& templateCharsetOption = options[3];
  ToolOption& translationOption = options[4];
  ToolOption& useFuzzyOption = options[5];
  ToolOption& diagnosticsOption = options[6];
  ParsedCommandLine commandLine = parseToolCommandLine(argc, argv, kKvatview, options);
  if (commandLine.outcome == CommandLineOutcome::answered) return endRun(0);
  if (commandLine.outcome != CommandLineOutcome::run) return endRun(1);
  std::optional<DiagnosticStyle> style = startToolDiagnostics(diagnosticsOption, kKvatview);
  if (!style) return endRun(1);
  if (commandLine.operandCount != 1) {
    printMessage(kKvatview.usage, {});
    return endRun(1);
  }
  ViewRequest request;
  request.style = *style;
  if (charsetOption.given) request.charset = charsetOption.value;
  if (templateCharsetOption.given) request.templateCharset = templateCharsetOption.value;
  if (translationOption.given) request.translation = translationOption.value;
  request.useFuzzy = useFuzzyOption.given;
  const char* outputName = productFileName(outputOption.given ? outputOption.value : nullptr);
  Form form = outputName != nullptr && endsWith(outputName, ".html") ? Form::html : Form::text;
  if (formatOption.given) {
    if (std::strcmp(formatOption.value, "html") == 0) {
      form = Form::html;
    } else if (std::strcmp(formatOption.value, "text") == 0) {
      form = Form::text;
    } else {
      printMessage("\n FATAL Error: unknown format %s: use html or text", {formatOption.value});
      printMessage(kKvatview.usage, {});
      return endRun(1);
    }
  }
  CellMap translationCells;
  if (!translationCells.open(request.charset)) {
    printMessage("\n FATAL Error: unknown charset %s", {request.charset});
    return endRun(1);
  }
  if (request.templateCharset != nullptr && !CellMap{}.open(request.templateCharset)) {
    printMessage("\n FATAL Error: unknown charset %s", {request.templateCharset});
    return endRun(1);
  }
  // Nothing is written over what the run reads.
  std::string sourceTyped = commandLine.operands[0];
  request.sourceTyped = sourceTyped.c_str();
  if (outputReplacesInput(outputName, sourceTyped.c_str())) return endRun(1);
  bool poTranslation = request.translation != nullptr && namesPoFile(request.translation);
  if (request.translation != nullptr && std::strcmp(request.translation, "-") != 0 &&
      outputReplacesInput(outputName, request.translation)) {
    return endRun(1);
  }
  RunName runName;
  runName.take(commandLine.operands[0]);
  if (!runName.accept(NameRules{})) return endRun(1);
  std::string referenceName = runName.name();
  referenceFileName(runName.name(), referenceName.data());
  if (outputReplacesInput(outputName, referenceName.c_str())) return endRun(1);

  StyledDiagnostics diagnostics(request.style, {"kvatview", runName.name(), sourceTyped.c_str(), false});
  Preview preview;
  SourceTexts texts;
  bool clean = false;
  if (!readPreview(runName.name(), preview, diagnostics, texts, clean)) return endRun(1);
  std::string originalCharset = request.templateCharset != nullptr ? request.templateCharset : request.charset;
  bool translationClean = true;
  if (poTranslation) {
    translationClean = readPoTranslation(request, request.translation, texts, clean, preview, originalCharset);
  } else if (request.translation != nullptr) {
    std::string typed = request.translation;
    translationClean = readSourceTranslation(request, typed.data(), preview);
    if (!translationClean) return endRun(1);
  }
  CellMap originalCells;
  // A PO header's code page that none knows is told by the translation.
  if (!originalCells.open(originalCharset.c_str())) {
    originalCharset = request.charset;
    originalCells = translationCells;
  }
  PageCells cells{originalCells, translationCells, originalCharset, request.charset};
  std::string product;
  if (form == Form::html) {
    product = renderHtml(preview, cells);
  } else {
    // Colour only for a reader at a terminal who has not asked for none.
    const char* noColour = std::getenv("NO_COLOR");
    bool colour = outputName == nullptr && consoleStreamIsTerminal(ConsoleStream::standardOutput) &&
                  (noColour == nullptr || noColour[0] == '\0');
    product = renderText(preview, cells, colour ? Colour::ansi : Colour::none);
  }
  Product out;
  if (!out.write(outputName, product) || !out.place()) return endRun(1);
  return endRun(clean && translationClean && preview.clean() ? 0 : 1);
}
