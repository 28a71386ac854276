#include "po2kvat_run.h"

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
#include "po/po_catalog.h"
#include "po/source_texts.h"
#include "report/run_diagnostics.h"
#include "translation_compiler.h"

namespace {

const ProgramAbout kPo2kvat = {
    "po2kvat",
    "\nusage: po2kvat --template NAME.TXT [--template-charset CHARSET]"
    "\n               [--template-source-charset ENC] [--charset CHARSET]"
    "\n               [--source-charset ENC] [--use-fuzzy] [--transliterate] [-o FILE] LANG.PO"
    "\n       writes a source of the texts of NAME.TXT with the translations of LANG.PO,"
    "\n       in CHARSET (default CP437), that compiles against NAME.REF; in UTF-8 with"
    "\n       --source-charset UTF-8; on the standard output unless -o names a file."
    "\n       NAME.TXT is read in --template-charset and --template-source-charset, else"
    "\n       as LANG.PO's header says, else as the source written"};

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

// False after a message when a code page option names none a run can take.
bool charsetOptionTaken(const ToolOption& option) {
  if (!option.given) return true;
  switch (charsetNameFault(option.value)) {
    case CharsetNameFault::none:
      return true;
    case CharsetNameFault::empty:
      printMessage("\npo2kvat: %s names no code page; give one, such as CP437", {option.name});
      return false;
    case CharsetNameFault::suffix:
      printMessage("\npo2kvat: %s %s: a code page's name has no '/' (iconv's //TRANSLIT or //IGNORE); "
                   "--transliterate writes close characters, and nothing is ever left out",
                   {option.name, quotedText(option.value, 40).c_str()});
      return false;
  }
  return false;
}

// po2kvat's options, by name.
struct TranslationCompilerOptions {
  TranslationCompilerOptions() = default;
  TranslationCompilerOptions(const TranslationCompilerOptions&) = delete;
  TranslationCompilerOptions& operator=(const TranslationCompilerOptions&) = delete;

  ToolOption all[10] = {{"--template", true},       {"--charset", true},
                        {"--use-fuzzy", false},     {"-o", true},
                        {"--template-charset", true}, {"--transliterate", false},
                        kDiagnosticsOption,         kDisplayNameOption,
                        {"--source-charset", true}, {"--template-source-charset", true}};
  ToolOption& templateName = all[0];
  ToolOption& charset = all[1];
  ToolOption& useFuzzy = all[2];
  ToolOption& output = all[3];
  ToolOption& templateCharset = all[4];
  ToolOption& transliterate = all[5];
  ToolOption& diagnostics = all[6];
  ToolOption& displayName = all[7];
  ToolOption& sourceCharset = all[8];
  ToolOption& templateSourceCharset = all[9];
};

// How the template is read: its code page and the encoding it is written
// in, each as its option says, else as the PO header's fields say (the code
// page itself where the header names only that), else as the source
// written.
struct TemplateReading {
  const char* codePage = nullptr;  // null: the header's field is no code page, which translateCatalog tells
  SourceEncoding encoding = SourceEncoding::codePage;
};

// The template's reading; false after a FATAL Error when its encoding is
// neither UTF-8 nor its code page, or a UTF-8 template has no code page to
// be read into.
bool templateReadingOf(const TranslationCompilerOptions& options, const char* poName, const PoCatalog& catalog,
                       const char* charset, SourceEncoding encoding, SourceCharset& reader,
                       TemplateReading& reading) {
  bool headerNamesPage = !catalog.sourceCodePage.empty() &&
                         charsetNameFault(catalog.sourceCodePage.c_str()) == CharsetNameFault::none;
  const char* codePage = options.templateCharset.given ? options.templateCharset.value
                         : headerNamesPage             ? catalog.sourceCodePage.c_str()
                         : catalog.sourceCodePage.empty() ? charset
                                                          : nullptr;
  const char* named = nullptr;  // the encoding named, by the option or the header
  const char* namedBy = nullptr;
  if (options.templateSourceCharset.given) {
    named = options.templateSourceCharset.value;
    namedBy = "--template-source-charset";
  } else if (!catalog.sourceEncoding.empty()) {
    named = catalog.sourceEncoding.c_str();
    namedBy = kSourceEncodingField;
  }
  reading.codePage = codePage;
  bool utf8 = named != nullptr ? sameCharsetName(named, "UTF-8")
                               : !headerNamesPage && encoding == SourceEncoding::utf8;
  if (named != nullptr && !utf8 && (codePage == nullptr || !sameCharsetName(named, codePage))) {
    if (namedBy == kSourceEncodingField) {
      printMessage("\n%s: %sthe header's %s \"%s\" is neither UTF-8 nor the template's code page; fix it, or name "
                   "the template's encoding with --template-source-charset",
                   {poName, errorKindWords(), kSourceEncodingField, quotedText(named, 40).c_str()});
    } else {
      printMessage("\n FATAL Error: --template-source-charset %s: the template is UTF-8 or in its code page %s",
                   {quotedText(named, 40).c_str(), codePage != nullptr ? codePage : "itself"});
    }
    return false;
  }
  if (!utf8) return true;
  reading.encoding = SourceEncoding::utf8;
  SourceCharsetChoice choice = codePage != nullptr ? reader.open(codePage, "UTF-8") : SourceCharsetChoice::unknownCodePage;
  if (choice != SourceCharsetChoice::utf8) {
    printMessage("\n FATAL Error: the template's code page %s: %s; name it with --template-charset",
                 {quotedText(codePage != nullptr ? codePage : catalog.sourceCodePage.c_str(), 40).c_str(),
                  sourceCharsetFault(choice)});
    return false;
  }
  return true;
}


}  // namespace

int runTranslationCompiler(int argc, char** argv) {
  TranslationCompilerOptions options;
  DiagnosedToolStart start = startDiagnosedTool(argc, argv, kPo2kvat, options.all, options.diagnostics);
  if (start.finished) return *start.finished;
  ParsedCommandLine& commandLine = start.commandLine;
  // The template is the source the diagnostics of the pass name.
  SourceDiagnostics diagnostics{start.style, kPo2kvat.name, options.displayName.given ? options.displayName.value : nullptr};
  if (commandLine.operandCount != 1 || !options.templateName.given) {
    printMessage(kPo2kvat.usage, {});
    return endRun(1);
  }
  if (!charsetOptionTaken(options.charset) || !charsetOptionTaken(options.templateCharset)) return endRun(1);
  const char* charset = options.charset.given ? options.charset.value : kDefaultCharset;
  // The source written in UTF-8 is checked as kvat reads it back; in the
  // code page, nothing is opened before the run needs it.
  SourceCharset written;
  LineTranscoder* writtenInUtf8 = nullptr;
  if (options.sourceCharset.given &&
      !takeSourceCharset(charset, options.sourceCharset.value, written, writtenInUtf8, kPo2kvat.usage)) {
    return endRun(1);
  }
  SourceEncoding encoding = writtenInUtf8 != nullptr ? SourceEncoding::utf8 : SourceEncoding::codePage;
  // "-" is the standard input, as for gettext's tools; a file named "-" is "./-".
  const char* poFile = std::strcmp(commandLine.operands[0], "-") == 0 ? nullptr : commandLine.operands[0];
  const char* poName = poFile != nullptr ? poFile : kStandardInputName;
  const char* outputName = productFileName(options.output.given ? options.output.value : nullptr);
  std::string templateName = options.templateName.value;
  // The gnu and json forms name the template as typed (or as --display-name
  // says), before the run upper-cases it.
  std::string templateTyped = options.displayName.given ? options.displayName.value : options.templateName.value;
  // Nothing is written over what the run reads.
  if ((poFile != nullptr && outputReplacesInput(outputName, poFile)) ||
      outputReplacesInput(outputName, templateName.c_str())) {
    return endRun(1);
  }

  // The PO header says how the template is read, so the PO file is read
  // first; its messages still follow the template's, and a template that
  // cannot be read is all that is told.
  PoCatalog catalog;
  MessageHold poMessages;
  bool poRead = readPoCatalog(poName, poFile, catalog);
  poMessages.end();
  SourceCharset templateReader;
  TemplateReading reading;
  // A PO file that cannot be read says nothing of the template.
  const PoCatalog unread;
  const PoCatalog& header = poRead ? catalog : unread;
  if (!templateReadingOf(options, poName, header, charset, encoding, templateReader, reading)) {
    poMessages.drop();
    return endRun(1);
  }
  SourceTexts templateTexts;
  LineTranscoder* templateTranscoder = reading.encoding == SourceEncoding::utf8 ? &templateReader : nullptr;
  if (!readNamedSource(templateName.data(), ReferenceFile::loaded, templateTexts, diagnostics, templateTranscoder)) {
    poMessages.drop();
    return endRun(1);
  }
  std::string referenceName = templateName;
  referenceFileName(templateName.c_str(), referenceName.data());
  if (outputReplacesInput(outputName, referenceName.c_str())) {
    poMessages.drop();
    return endRun(1);
  }
  poMessages.print();
  if (!poRead) return endRun(1);

  TranslationOptions translationOptions;
  translationOptions.poName = poName;
  translationOptions.templateName = templateName.c_str();
  if (start.style != DiagnosticStyle::console) translationOptions.shownTemplate = templateTyped.c_str();
  translationOptions.charset = charset;
  translationOptions.encoding = encoding;
  translationOptions.templateCharset = options.templateCharset.given ? options.templateCharset.value : nullptr;
  translationOptions.templateEncoding = reading.encoding;
  translationOptions.useFuzzy = options.useFuzzy.given;
  translationOptions.transliterate = options.transliterate.given;
  Translation translation;
  if (!translateCatalog(templateTexts, catalog, translationOptions, translation)) return endRun(1);
  Product product;
  if (!product.write(outputName, translation.source)) return endRun(1);
  printStatistics(poName, translation.statistics);
  if (!product.place()) return endRun(1);
  return endRun(0);
}
