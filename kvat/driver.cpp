#include "kvat/driver.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "charset/source_charset.h"
#include "cli/banner.h"
#include "cli/command_line.h"
#include "cli/message.h"
#include "cli/tool_support.h"
#include "core/compilation_pass.h"
#include "files/compiled_file.h"
#include "files/reference_file.h"
#include "kvat/kvat_compile.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/name_buffer.h"
#include "platform/signals.h"
#include "report/diagnostic_format.h"
#include "report/kvat_diagnostics.h"
#include "report/run_diagnostics.h"

namespace {

// Asked for, the usage says what the wrong command line's does not: the
// reference file and the programs around kvat.
const ProgramAbout kKvat = {
    "kvat",
    "\nusage: kvat FILENAME.TXT"
    "\n       (Note: filename WITH extension '.TXT') "
    "\n       if success: FILENAME.CXT will be created..",
    "\n"
    "\nOptions, before the source name: --diagnostics=gnu (FILE:LINE:COLUMN: error:"
    "\nlines on the standard error, as compilers write them) or --diagnostics=json"
    "\n(JSON Lines), --diagnostics=console (the default); --display-name=PATH, the"
    "\nname those forms show for the source. --charset CP: the program's code page,"
    "\nwhich FILENAME.CXT holds (CP437, the default, CP850, CP852, CP866, CP1252, ...);"
    "\n--source-charset UTF-8: the source is written in UTF-8, and each text line is"
    "\nturned into the code page before it is measured (the default: the source is"
    "\nin the code page)."
    "\n"
    "\nFILENAME.REF, beside the source, is the reference file of the program that"
    "\nreads FILENAME.CXT: for each text number it says whether the text is required"
    "\nand the limits its header must declare. Errors go to the console and to the"
    "\nlog FILENAME.CER. The other programs: kvatref (a reference file from a source,"
    "\nor the skeleton of a source from one), unkvat (a compiled file back into its"
    "\nsource), kvat2po (a source as a PO template for translators), po2kvat (a"
    "\ntranslated PO file as a source within the texts' limits), parclear (removes"
    "\npar.xxx) and scrclear (clears the screen)."};

// The checks that keep a source name from harming its own files: the
// derived names need three characters of its own name to replace, and none
// may be the source name itself (NAME.CXT here; NAME.CER and NAME.REF keep
// the third character from the end).
const NameRules kSourceNameRules = {"source name", true};

// What kvat's command line asks for.
struct KvatOptions {
  DiagnosticStyle style = DiagnosticStyle::console;
  const char* displayName = nullptr;  // null: the source name as typed
  const char* charset = nullptr;      // null: the default code page
  const char* sourceCharset = nullptr;  // null: the code page
  char* sourceName = nullptr;
};

// Reads the options before the source name, the last argument:
// "--diagnostics", "--display-name", "--charset" and "--source-charset",
// each as --name=VALUE or --name
// VALUE, up to a lone "--". A lone argument is always the source name, as
// it always was. False for any other command line.
bool readCommandLine(int argc, char** argv, KvatOptions& options) {
  if (argc < 2) return false;
  int source = argc - 1;
  int i = 1;
  while (i < source) {
    std::string_view argument = argv[i++];
    if (argument == "--") break;
    std::size_t equals = argument.find('=');
    std::string_view name = argument.substr(0, equals);
    const char* value = nullptr;
    if (equals != std::string_view::npos) {
      value = argv[i - 1] + equals + 1;
    } else if (i < source) {
      value = argv[i++];
    } else {
      return false;
    }
    if (name == "--diagnostics") {
      std::optional<DiagnosticStyle> style = diagnosticStyleNamed(value);
      if (!style) return false;
      options.style = *style;
    } else if (name == "--display-name" && *value != '\0') {
      options.displayName = value;
    } else if (name == "--charset") {
      options.charset = value;
    } else if (name == "--source-charset") {
      options.sourceCharset = value;
    } else {
      return false;
    }
  }
  if (i != source) return false;
  options.sourceName = argv[source];
  return true;
}

// Ends a run; in the gnu style with its summary.
int endStyledRun(int status, const StyledDiagnostics& findings, const char* sourceName) {
  if (findings.style() == DiagnosticStyle::gnu) {
    int errors = findings.errors();
    // A failure told as a message, outside the sink, counts as well.
    if (status != 0 && errors == 0) errors = 1;
    std::string compiledName = sourceName;
    compiledFileName(sourceName, compiledName.data());
    std::string summary = gnuSummary(findings.names().shownSource, errors, findings.warnings(),
                                     shownFileName(compiledName.c_str()).c_str(), status == 0);
    finishMessageLines();
    consoleWrite(summary.data(), summary.size());
  }
  return endRun(status);
}

}  // namespace

int runCompiler(int argc, char** argv) {
  consoleClaimStandardStreams();
  ignoreWriteSignals();
  // Asked for, the usage and the version are answers, not failures: plain
  // lines on the standard output, without the console's banner.
  if (argc == 2) {
    RequestOutcome request = answerRequest(argv[1], kKvat);
    if (request != RequestOutcome::notAsked) return endRun(request == RequestOutcome::answered ? 0 : 1);
  }
  KvatOptions options;
  bool understood = readCommandLine(argc, argv, options);
  bool styled = understood && options.style != DiagnosticStyle::console;
  if (styled) {
    // As compilers do: the diagnostics and the summary, nothing else.
    beginStyledOutput(kKvat.name, options.style);
  } else {
    printMessage("\n%s", {kBanner});
    printMessage("\n", {});
  }
  if (!understood) {
    printMessage("%s", {kKvat.usage});
    return endRun(1);
  }
  SourceCharset charset;
  LineTranscoder* transcoder = nullptr;
  if (!takeSourceCharset(options.charset, options.sourceCharset, charset, transcoder, kKvat.usage)) return endRun(1);
  // The name as typed, before the run upper-cases it.
  std::string shown = options.displayName != nullptr ? options.displayName : options.sourceName;
  RunName runName;
  runName.take(options.sourceName);
  char* sourceName = runName.name();
  StyledDiagnostics findings(options.style, {kKvat.name, sourceName, shown.c_str()});
  auto end = [&](int status) { return endStyledRun(status, findings, sourceName); };
  if (!styled) printMessage("\ncompiling: %s", {sourceName});
  if (!runName.accept(kSourceNameRules)) return end(1);

  auto* image = static_cast<std::uint8_t*>(allocateForRun(kTextImageSize, 1));
  if (image == nullptr) return end(1);
  ReferenceTable* table = allocateReferenceTable();
  if (table == nullptr) return end(1);

  FileIdentity source;
  std::optional<std::uint16_t> laid =
      compileWithErrorLog(sourceName, {image, kTextImageSize}, *table, source, &findings, transcoder);
  if (!laid) return end(1);
  if (!checkAllTextsFound(*table, findings)) return end(1);
  std::uint16_t byteCount = *laid;

  NameBuffer compiledName;
  if (!compiledName.reserve(std::strlen(sourceName))) {
    printMessage(kNotEnoughMemory, {});
    return end(1);
  }
  compiledFileName(sourceName, compiledName.data());
  if (!styled) {
    printMessage("\n", {});
    printMessage("\n", {});
    printMessage("\nsuccessfully compiled, writing .CXT File: %s", {compiledName.data()});
    printMessage("\n                              Textlength: %d bytes", {byteCount + 2});
    printMessage("\n", {});
    printMessage("\n", {});
  }
  // A source name that leads to the file in the compiled file's place would
  // otherwise lose the source.
  if (!writeCompiledFile(compiledName.data(), image, byteCount, &source)) return end(1);
  return end(0);
}
