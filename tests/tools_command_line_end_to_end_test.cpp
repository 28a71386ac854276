// What every tool of our own does alike: its messages on the standard error,
// its product alone on the standard output, and the options --help,
// --version, --name=VALUE and "--".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using test_support::toolLines;
using test_support::kExampleCompiled;
using test_support::kExampleReference;
using test_support::RunResult;
using test_support::runTool;
using test_support::ScratchFolder;

struct StreamCase {
  const char* what;
  std::string program;
  std::vector<std::string> arguments;
  int status;
  std::string outputStart;  // what the standard output begins with
  std::string errors;       // the whole standard error, before toolLines()
};

// A writer redirects the product to a file: a mistyped name leaves that file
// empty and shows its message; a run that works shows nothing and leaves the
// product alone in the file.
TEST(ToolStreams, MessagesGoToStandardErrorAndTheProductAloneToStandardOutput) {
  const StreamCase cases[] = {
      {"kvatref --list of a mistyped name", KVATREF_PROGRAM, {"--list", "gmae.ref"}, 1, "",
       "\n FATAL Error: unable to open GMAE.REF: No such file or directory"},
      {"kvatref --list", KVATREF_PROGRAM, {"--list", "game.ref"}, 0, "Skeleton of GAME.REF, 4 records", ""},
      {"unkvat of a mistyped name", UNKVAT_PROGRAM, {"gmae.cxt"}, 1, "",
       "\n FATAL Error: unable to open GMAE.CXT: No such file or directory"},
      {"unkvat", UNKVAT_PROGRAM, {"game.cxt"}, 0, "Source of GAME.CXT", ""},
      {"kvatref making a reference file", KVATREF_PROGRAM, {"other.txt"}, 0, "",
       "\nOTHER.REF written: 0 records for the texts of OTHER.TXT"},
      {"a wrong command line", UNKVAT_PROGRAM, {"--no-ref=1", "game.cxt"}, 1, "",
       "\n FATAL Error: option --no-ref takes no value"
       "\nusage: unkvat [--no-ref] [--first N] [--charset CP] [--source-charset ENC] FILENAME.CXT"
       "\n       prints the source that kvat compiles into FILENAME.CXT, against"
       "\n       FILENAME.REF when there is one; --first N numbers the texts from N without it;"
       "\n       --source-charset UTF-8 prints it in UTF-8 (the texts' bytes are of --charset)"},
  };
  for (const StreamCase& c : cases) {
    ScratchFolder folder;
    folder.write("game.cxt", kExampleCompiled);
    folder.write("game.ref", kExampleReference);
    folder.write("other.txt", "no texts\n");
    RunResult run = runTool(c.program, c.arguments, folder.path());
    EXPECT_EQ(run.status, c.status) << c.what;
    EXPECT_EQ(run.errors, toolLines(c.errors)) << c.what;
    if (c.outputStart.empty()) {
      EXPECT_EQ(run.output, "") << c.what;
    } else {
      EXPECT_EQ(run.output.rfind(c.outputStart, 0), 0u) << c.what << ": " << run.output;
    }
  }
}

// The usage as --help prints it: plain lines ending in LF, with no empty line
// before them (--version is held on every program in
// help_and_version_end_to_end_test.cpp).
TEST(ToolCommandLine, HelpAnswersOnStandardOutput) {
  const std::string kvatrefUsage =
      "usage: kvatref [--force] [--charset CP] [--source-charset ENC] FILENAME.TXT\n"
      "       kvatref --list FILENAME.REF\n"
      "       writes FILENAME.REF for the texts of FILENAME.TXT, or prints the texts\n"
      "       FILENAME.REF requires as the skeleton of a source\n";
  const std::string unkvatUsage =
      "usage: unkvat [--no-ref] [--first N] [--charset CP] [--source-charset ENC] FILENAME.CXT\n"
      "       prints the source that kvat compiles into FILENAME.CXT, against\n"
      "       FILENAME.REF when there is one; --first N numbers the texts from N without it;\n"
      "       --source-charset UTF-8 prints it in UTF-8 (the texts' bytes are of --charset)\n";
  const StreamCase cases[] = {
      {"kvatref --help", KVATREF_PROGRAM, {"--help"}, 0, kvatrefUsage, ""},
      {"unkvat --help after an operand", UNKVAT_PROGRAM, {"game.cxt", "--help"}, 0, unkvatUsage, ""},
      {"after --, --help is a name", KVATREF_PROGRAM, {"--", "--help"}, 1, "",
       "\n FATAL Error: unable to open --HELP: No such file or directory"},
  };
  for (const StreamCase& c : cases) {
    ScratchFolder folder;
    folder.write("game.cxt", kExampleCompiled);
    RunResult run = runTool(c.program, c.arguments, folder.path());
    EXPECT_EQ(run.status, c.status) << c.what;
    EXPECT_EQ(run.output, c.outputStart) << c.what;
    EXPECT_EQ(run.errors, toolLines(c.errors)) << c.what;
  }
}

}  // namespace
