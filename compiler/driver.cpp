#include "compiler/driver.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "compiler/banner.h"
#include "compiler/command_line.h"
#include "compiler/compilation_pass.h"
#include "compiler/compiled_file.h"
#include "compiler/kvat_compile.h"
#include "compiler/kvat_diagnostics.h"
#include "compiler/message.h"
#include "platform/name_buffer.h"
#include "compiler/reference_file.h"
#include "compiler/tool_support.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/signals.h"

namespace {

// Asked for, the usage says what the wrong command line's does not: the
// reference file and the programs around kvat.
const ProgramAbout kKvat = {
    "kvat",
    "\nusage: kvat FILENAME.TXT"
    "\n       (Note: filename WITH extension '.TXT') "
    "\n       if success: FILENAME.CXT will be created..",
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
  printMessage("\n%s", {kBanner});
  printMessage("\n", {});
  if (argc != 2) {
    printMessage("%s", {kKvat.usage});
    return endRun(1);
  }
  RunName runName;
  runName.take(argv[1]);
  char* sourceName = runName.name();
  printMessage("\ncompiling: %s", {sourceName});
  if (!runName.accept(kSourceNameRules)) return endRun(1);

  auto* image = static_cast<std::uint8_t*>(allocateForRun(kTextImageSize, 1));
  if (image == nullptr) return endRun(1);
  ReferenceTable* table = allocateReferenceTable();
  if (table == nullptr) return endRun(1);

  FileIdentity source;
  std::optional<std::uint16_t> laid = compileWithErrorLog(sourceName, {image, kTextImageSize}, *table, source);
  if (!laid) return endRun(1);
  KvatDiagnostics console;
  if (!checkAllTextsFound(*table, console)) return endRun(1);
  std::uint16_t byteCount = *laid;

  NameBuffer compiledName;
  if (!compiledName.reserve(std::strlen(sourceName))) {
    printMessage(kNotEnoughMemory, {});
    return endRun(1);
  }
  compiledFileName(sourceName, compiledName.data());
  printMessage("\n", {});
  printMessage("\n", {});
  printMessage("\nsuccessfully compiled, writing .CXT File: %s", {compiledName.data()});
  printMessage("\n                              Textlength: %d bytes", {byteCount + 2});
  printMessage("\n", {});
  printMessage("\n", {});
  // A source name that leads to the file in the compiled file's place would
  // otherwise lose the source.
  if (!writeCompiledFile(compiledName.data(), image, byteCount, &source)) return endRun(1);
  return endRun(0);
}
