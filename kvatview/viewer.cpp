#include "viewer.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "charset/charset.h"
#include "cli/command_line.h"
#include "cli/message.h"
#include "cli/tool_support.h"
#include "files/product_file.h"
#include "files/reference_file.h"
#include "platform/console.h"
#include "platform/signals.h"
#include "preview.h"

namespace {

const ProgramAbout kKvatview = {
    "kvatview",
    "\nusage: kvatview [--charset CP] [--format html|text] [-o FILE] NAME.TXT"
    "\n       draws each text of NAME.TXT in its box, marking what does not fit; the"
    "\n       source is in the code page CP (default CP437); the form is html when"
    "\n       -o names a .html file, else text, on the standard output unless -o"
    "\n       names a file; status 0 when every text fits"};

enum class Form : std::uint8_t { text, html };

bool endsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

int runViewer(int argc, char** argv) {
  consoleClaimStandardStreams();
  ignoreWriteSignals();
  ToolOption options[] = {{"--charset", true}, {"--format", true}, {"-o", true}};
  ParsedCommandLine commandLine = parseToolCommandLine(argc, argv, kKvatview, options);
  if (commandLine.outcome == CommandLineOutcome::answered) return endRun(0);
  if (commandLine.outcome != CommandLineOutcome::run) return endRun(1);
  if (commandLine.operandCount != 1) {
    printMessage(kKvatview.usage, {});
    return endRun(1);
  }
  const char* charset = options[0].given ? options[0].value : kDefaultCharset;
  const char* outputName = productFileName(options[2].given ? options[2].value : nullptr);
  Form form = outputName != nullptr && endsWith(outputName, ".html") ? Form::html : Form::text;
  if (options[1].given) {
    if (std::strcmp(options[1].value, "html") == 0) {
      form = Form::html;
    } else if (std::strcmp(options[1].value, "text") == 0) {
      form = Form::text;
    } else {
      printMessage("\n FATAL Error: unknown format %s: use html or text", {options[1].value});
      printMessage(kKvatview.usage, {});
      return endRun(1);
    }
  }
  CellMap cells;
  if (!cells.open(charset)) {
    printMessage("\n FATAL Error: unknown charset %s", {charset});
    return endRun(1);
  }
  // Nothing is written over what the run reads.
  std::string sourceTyped = commandLine.operands[0];
  if (outputReplacesInput(outputName, sourceTyped.c_str())) return endRun(1);
  RunName runName;
  runName.take(commandLine.operands[0]);
  if (!runName.accept(NameRules{})) return endRun(1);
  std::string referenceName = runName.name();
  referenceFileName(runName.name(), referenceName.data());
  if (outputReplacesInput(outputName, referenceName.c_str())) return endRun(1);

  Preview preview;
  if (!readPreview(runName.name(), preview)) return endRun(1);
  std::string product;
  if (form == Form::html) {
    product = renderHtml(preview, cells, charset);
  } else {
    // Colour only for a reader at a terminal who has not asked for none.
    const char* noColour = std::getenv("NO_COLOR");
    bool colour = outputName == nullptr && consoleStreamIsTerminal(ConsoleStream::standardOutput) &&
                  (noColour == nullptr || noColour[0] == '\0');
    product = renderText(preview, cells, colour ? Colour::ansi : Colour::none);
  }
  Product out;
  if (!out.write(outputName, product.data(), product.size()) || !out.place()) return endRun(1);
  return endRun(preview.clean() ? 0 : 1);
}
