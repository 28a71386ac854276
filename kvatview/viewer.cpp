#include "viewer.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "cell_map.h"
#include "charset/charset.h"
#include "charset/source_charset.h"
#include "cli/command_line.h"
#include "cli/message.h"
#include "cli/tool_support.h"
#include "files/product_file.h"
#include "files/reference_file.h"
#include "html_form.h"
#include "platform/console.h"
#include "po/po_catalog.h"
#include "po/source_texts.h"
#include "preview.h"
#include "preview_reading.h"
#include "report/diagnostic_format.h"
#include "text_form.h"
#include "translation_compiler.h"

namespace {

const ProgramAbout kKvatview = {
    "kvatview",
    "\nusage: kvatview [--charset CP] [--source-charset ENC] [--template-charset CP]"
    "\n                [--translation LANG.PO | --translation LANG.TXT] [--use-fuzzy]"
    "\n                [--diagnostics=console|gnu|json] [--format html|text] [-o FILE] NAME.TXT"
    "\n       draws each text of NAME.TXT in its box, marking what does not fit, and with"
    "\n       --translation its translation beside it, read as po2kvat reads LANG.PO, or"
    "\n       as kvat reads the translated source LANG.TXT; the source (the translation,"
    "\n       when there is one) is in the code page CP (default CP437), NAME.TXT beside"
    "\n       a translation in --template-charset, else in the code page LANG.PO's"
    "\n       header names, else in CP; --source-charset UTF-8: the sources are written"
    "\n       in UTF-8, and each text line is turned into its code page as above; the"
    "\n       default: the sources are in their code pages; the form is html when -o"
    "\n       names a .html file, else text, on the standard output unless -o names a"
    "\n       file; status 0 when every text fits and nothing is wrong"};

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

// The messages in `text` (as printed), each a message about the
// translation as a whole, of `severity`.
void keepMessages(Preview& preview, const std::string& text, Severity severity) {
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

// A PO file read as po2kvat reads it, with what the reader printed.
struct ReadCatalog {
  const char* poFile = nullptr;  // null: the standard input
  const char* poName = kStandardInputName;
  PoCatalog catalog;
  bool taken = false;    // readCatalog has run
  bool read = false;     // false: it could not be read, or holds an error
  std::string messages;  // as printed
};

// Reads the PO file `typed` ("-": the standard input) into `po`.
void readCatalog(const char* typed, ReadCatalog& po) {
  po.poFile = std::strcmp(typed, "-") == 0 ? nullptr : typed;
  po.poName = po.poFile != nullptr ? po.poFile : kStandardInputName;
  po.taken = true;
  MessageCopy copy;
  po.read = readPoCatalog(po.poName, po.poFile, po.catalog);
  po.messages = copy.text();
}

// What the run was asked for.
struct ViewRequest {
  const char* charset = kDefaultCharset;       // of the source, or of the translation when there is one
  const char* templateCharset = nullptr;       // of the source beside a translation; nullptr: as po2kvat says
  const char* sourceCharset = nullptr;         // the sources' encoding; nullptr: their code pages
  // The code page a source in UTF-8 beside a translation was turned into;
  // nullptr: it is in its code page, or there is no translation.
  const char* convertedInto = nullptr;
  LineTranscoder* translationTranscoder = nullptr;  // of a translated source in UTF-8; null: none
  const char* translation = nullptr;           // as typed; nullptr: none
  bool useFuzzy = false;
  DiagnosticStyle style = DiagnosticStyle::console;
  const char* sourceTyped = "";  // the source as typed: the gnu and json forms name it so
};

// Sets the translations of the PO file `po` (read, or to be read when it
// has not been) beside the texts of `preview`, as po2kvat makes them: every
// message also kept at its text. Sets `sourceCodePage` to the code page the
// source is read in. False when the translation has an error.
bool readPoTranslation(const ViewRequest& request, ReadCatalog& po, const SourceTexts& texts, bool sourceClean,
                       Preview& preview, std::string& sourceCodePage) {
  if (!po.taken) readCatalog(request.translation, po);
  const char* poName = po.poName;
  const PoCatalog& catalog = po.catalog;
  // A catalog read has only warnings told.
  keepMessages(preview, po.messages, po.read ? Severity::warning : Severity::error);
  if (!po.read) return false;
  // A source turned into a code page is in that one, whatever the header says.
  if (request.convertedInto != nullptr) {
    sourceCodePage = request.convertedInto;
  } else if (request.templateCharset == nullptr && !catalog.sourceCodePage.empty()) {
    sourceCodePage = catalog.sourceCodePage;
  }
  // Until its translations are held to the texts, the page counts none.
  if (!sourceClean) {
    MessageCopy copy;
    printMessage("\n%s: warning: its translations are checked once %s has no error",
                 {poName, preview.sourceName.c_str()});
    keepMessages(preview, copy.text(), Severity::warning);
    return true;
  }
  TranslationOptions options;
  options.poName = poName;
  options.templateName = preview.sourceName.c_str();
  if (request.style != DiagnosticStyle::console) options.shownTemplate = request.sourceTyped;
  options.charset = request.charset;
  options.templateCharset = request.convertedInto != nullptr ? request.convertedInto : request.templateCharset;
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
  if (!readPreview(runName.name(), request.translationTranscoder, translated, diagnostics, texts, clean)) {
    return false;
  }
  addSourceTranslation(preview, runName.name(), std::move(translated));
  return true;
}

}  // namespace

namespace {

// kvatview's options, by name.
struct ViewerOptions {
  ViewerOptions() = default;
  ViewerOptions(const ViewerOptions&) = delete;
  ViewerOptions& operator=(const ViewerOptions&) = delete;

  ToolOption all[8] = {{"--charset", true},          {"--format", true},      {"-o", true},
                       {"--template-charset", true}, {"--translation", true}, {"--use-fuzzy", false},
                       kDiagnosticsOption,           {"--source-charset", true}};
  ToolOption& charset = all[0];
  ToolOption& format = all[1];
  ToolOption& output = all[2];
  ToolOption& templateCharset = all[3];
  ToolOption& translation = all[4];
  ToolOption& useFuzzy = all[5];
  ToolOption& diagnostics = all[6];
  ToolOption& sourceCharset = all[7];
};

}  // namespace

int runViewer(int argc, char** argv) {
  ViewerOptions options;
  DiagnosedToolStart start = startDiagnosedTool(argc, argv, kKvatview, options.all, options.diagnostics);
  if (start.finished) return *start.finished;
  ParsedCommandLine& commandLine = start.commandLine;
  if (commandLine.operandCount != 1) {
    printMessage(kKvatview.usage, {});
    return endRun(1);
  }
  ViewRequest request;
  request.style = start.style;
  if (options.charset.given) request.charset = options.charset.value;
  if (options.templateCharset.given) request.templateCharset = options.templateCharset.value;
  if (options.translation.given) request.translation = options.translation.value;
  if (options.sourceCharset.given) request.sourceCharset = options.sourceCharset.value;
  request.useFuzzy = options.useFuzzy.given;
  const char* outputName = productFileName(options.output.given ? options.output.value : nullptr);
  Form form = outputName != nullptr && endsWith(outputName, ".html") ? Form::html : Form::text;
  if (options.format.given) {
    if (std::strcmp(options.format.value, "html") == 0) {
      form = Form::html;
    } else if (std::strcmp(options.format.value, "text") == 0) {
      form = Form::text;
    } else {
      printMessage("\n FATAL Error: unknown format %s: use html or text", {options.format.value});
      printMessage(kKvatview.usage, {});
      return endRun(1);
    }
  }
  bool poTranslation = request.translation != nullptr && namesPoFile(request.translation);
  // Each source is read in its pair as kvat reads it: NAME.TXT beside a
  // translation in the template's code page, a translated source in CP.
  SourceCharset sourcePair;
  SourceCharset translationPair;
  LineTranscoder* sourceTranscoder = nullptr;
  if (request.sourceCharset != nullptr) {
    const char* sourcePage = request.charset;
    if (request.translation != nullptr && request.templateCharset != nullptr) sourcePage = request.templateCharset;
    if (!takeSourceCharset(sourcePage, request.sourceCharset, sourcePair, sourceTranscoder, kKvatview.usage)) {
      return endRun(1);
    }
    if (request.translation != nullptr && sourceTranscoder != nullptr) request.convertedInto = sourcePage;
    if (request.translation != nullptr && !poTranslation &&
        !takeSourceCharset(request.charset, request.sourceCharset, translationPair, request.translationTranscoder,
                           kKvatview.usage)) {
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

  // A template in UTF-8 is turned into the code page its PO file's header
  // names, unless --template-charset names one: the PO file is read first.
  ReadCatalog po;
  SourceCharset headerPair;
  if (poTranslation && sourceTranscoder != nullptr && request.templateCharset == nullptr) {
    readCatalog(request.translation, po);
    const std::string& headerPage = po.catalog.sourceCodePage;
    // A code page the host does not know is told by the translation.
    if (!headerPage.empty() && headerPair.open(headerPage.c_str(), request.sourceCharset) == SourceCharsetChoice::utf8) {
      sourceTranscoder = &headerPair;
      request.convertedInto = headerPage.c_str();
    }
  }
  StyledDiagnostics diagnostics(request.style, {"kvatview", runName.name(), sourceTyped.c_str(), false});
  Preview preview;
  SourceTexts texts;
  bool clean = false;
  if (!readPreview(runName.name(), sourceTranscoder, preview, diagnostics, texts, clean)) return endRun(1);
  std::string sourceCodePage = request.templateCharset != nullptr ? request.templateCharset : request.charset;
  bool translationClean = true;
  if (poTranslation) {
    translationClean = readPoTranslation(request, po, texts, clean, preview, sourceCodePage);
  } else if (request.translation != nullptr) {
    std::string typed = request.translation;
    translationClean = readSourceTranslation(request, typed.data(), preview);
    if (!translationClean) return endRun(1);
  }
  CellMap sourceCells;
  // A PO header's code page that none knows is told by the translation.
  if (!sourceCells.open(sourceCodePage.c_str())) {
    sourceCodePage = request.charset;
    sourceCells = translationCells;
  }
  PageCells cells{sourceCells, translationCells, sourceCodePage, request.charset};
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
