// Every program that writes, under the faults of writing (POSIX hosts): a
// standard output that takes nothing, a disk that fills up, a folder that
// takes no new file. One table says how each program meets them: the runs
// that print their whole product on the standard output, the run that
// writes a file whole, and what each fault tells. The faults are real ones,
// set up by fault_runner in the program's own process.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using test_support::console;
using test_support::kConsoleBanner;
using test_support::kExampleCompiled;
using test_support::kExampleReference;
using test_support::kExampleSource;
using test_support::OutputFault;
using test_support::ReadOnlyFolder;
using test_support::referenceFor;
using test_support::RunResult;
using test_support::ScratchFolder;
using test_support::SharedProgram;
using test_support::toolLines;

// What stands in the place of the file a run writes, before it.
const std::string kOldFile = "the old file";

// Where a program tells what went wrong.
enum class Stream { standardOutput, standardError };

// What a run as another user needs besides a copy of the program that every
// user may start.
enum class OtherUserNeeds {
  nothingMore,
  // The PO tools make a folder of their own in the temporary folder.
  theTemporaryFolder,
};

// A run whose whole product goes to the standard output.
struct PrintingRun {
  const char* name;
  std::vector<std::string> arguments;
};

// A file size limit, as fault_runner's options.
struct Limit {
  const char* name;
  std::vector<std::string> options;
};

// How a program meets the faults of writing.
struct WritingProgram {
  const char* name;
  std::string path;                       // empty where this build has no such program
  void (*prepare)(const ScratchFolder&);  // what stands in the folder of every run
  std::vector<PrintingRun> printing;
  std::string cannotPrint;  // the standard error when the standard output takes nothing
  // A run that writes the file `product` whole, over one that stands there;
  // no arguments: the program writes no file, and the faults of a file do
  // not apply.
  std::vector<std::string> writing;
  std::string product;
  Stream messages;  // where the faults of the file are told
  std::vector<Limit> limits;
  std::string fullDiskTold;
  std::set<std::string> goneAfterFullDisk;  // what a run that fails to write removes all the same
  // Puts in place what the folder holds before it is closed: the product
  // stands there as `product`.
  void (*beforeNoNewFile)(const ScratchFolder&, const std::string& product);
  std::string noNewFileTold;
  OtherUserNeeds otherUserNeeds;
};

// kvat's project: a source of one text of about 1000 bytes, its reference
// file, and the log of an earlier run.
void kvatProject(const ScratchFolder& folder) {
  std::string source = "[0001:999:100:099]\n";
  for (int i = 0; i < 20; ++i) source += std::string(50, static_cast<char>('a' + i)) + "\n";
  folder.write("game.txt", source + "[End]\n");
  folder.write("game.ref", referenceFor({{1, 999, 100, 99}}));
  folder.write("GAME.CER", "old log");
}

// The example, compiled, and its reference file.
void example(const ScratchFolder& folder) {
  folder.write("game.txt", kExampleSource);
  folder.write("game.ref", kExampleReference);
  folder.write("game.cxt", kExampleCompiled);
}

// The example and a translation of text 1.
void exampleAndTranslation(const ScratchFolder& folder) {
  folder.write("game.txt", kExampleSource);
  folder.write("game.ref", kExampleReference);
  folder.write("de.po", "msgctxt \"0001\"\nmsgid \"Hello\\nWorld\"\nmsgstr \"Hallo\\nWelt\"\n");
}

// kvat's log is a new file in the folder.
void withoutLog(const ScratchFolder& folder, const std::string&) { fs::remove(folder.path() / "GAME.CER"); }

// The product may be written in place by anyone, so that a run that could
// not put a new file beside it could still write into it.
void writableByAll(const ScratchFolder& folder, const std::string& product) {
  fs::permissions(folder.path() / product,
                  fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec & ~fs::perms::others_exec);
}

std::string kvatCompiling() { return kConsoleBanner + "\ncompiling: GAME.TXT"; }

const std::vector<Limit> kToolLimits = {{"Size10", {"--fsize", "10"}}, {"SizeThatKills10", {"--fsize-kills", "10"}}};

// The programs this build has.
const std::vector<WritingProgram>& programs() {
  static const std::vector<WritingProgram> built = [] {
    const std::string cannotPrint = "\n FATAL Error: can't write to the standard output";
    std::vector<WritingProgram> all = {
        {"Kvat", KVAT_PROGRAM, kvatProject, {{"Help", {"--help"}}, {"Version", {"--version"}}}, console(cannotPrint),
         {"game.txt"}, "GAME.CXT", Stream::standardOutput,
         // The disk fills up in the length word, or in the image.
         {{"Size1", {"--fsize", "1"}}, {"Size500", {"--fsize", "500"}}, {"SizeThatKills500", {"--fsize-kills", "500"}}},
         console(kvatCompiling() + "\n\n\nsuccessfully compiled, writing .CXT File: GAME.CXT" +
                 "\n                              Textlength: 1023 bytes\n\n" +
                 "\n FATAL Error: can't write file GAME.CXT"),
         // The log goes with the clean pass.
         {"GAME.CER"}, withoutLog, console(kvatCompiling() + "\n FATAL Error: unable to open GAME.CER"),
         OtherUserNeeds::nothingMore},
        {"Kvatref", KVATREF_PROGRAM, example, {{"List", {"--list", "game.ref"}}}, toolLines(cannotPrint),
         {"--force", "game.txt"}, "game.ref", Stream::standardError, kToolLimits,
         toolLines("\n FATAL Error: can't write file GAME.REF"), {}, writableByAll,
         toolLines("\n FATAL Error: unable to open file GAME.REF"), OtherUserNeeds::nothingMore},
        {"Unkvat", UNKVAT_PROGRAM, example, {{"Source", {"game.cxt"}}, {"Version", {"--version"}}},
         toolLines(cannotPrint), {}, "", Stream::standardError, {}, "", {}, nullptr, "", OtherUserNeeds::nothingMore},
        {"Kvat2po", KVAT2PO_PROGRAM, exampleAndTranslation, {{"Template", {"game.txt"}}}, toolLines(cannotPrint),
         {"-o", "out.txt", "game.txt"}, "out.txt", Stream::standardError, kToolLimits,
         // The PO text fails in kvat2po's private file first: the message
         // names the file the user asked for, never that one.
         toolLines("\n FATAL Error: can't write the PO file out.txt"), {}, writableByAll,
         toolLines("\n FATAL Error: unable to open file out.txt"), OtherUserNeeds::theTemporaryFolder},
        {"Po2kvat", PO2KVAT_PROGRAM, exampleAndTranslation, {{"Source", {"--template", "game.txt", "de.po"}}},
         toolLines(cannotPrint), {"--template", "game.txt", "-o", "out.txt", "de.po"}, "out.txt",
         Stream::standardError, kToolLimits, toolLines("\n FATAL Error: can't write file out.txt"), {}, writableByAll,
         toolLines("\n FATAL Error: unable to open file out.txt"), OtherUserNeeds::theTemporaryFolder},
        {"Kvatview", KVATVIEW_PROGRAM, exampleAndTranslation, {{"Text", {"game.txt"}}}, toolLines(cannotPrint),
         {"-o", "out.html", "game.txt"}, "out.html", Stream::standardError, kToolLimits,
         toolLines("\n FATAL Error: can't write file out.html"), {}, writableByAll,
         toolLines("\n FATAL Error: unable to open file out.html"), OtherUserNeeds::nothingMore},
    };
    std::erase_if(all, [](const WritingProgram& program) { return program.path.empty(); });
    return all;
  }();
  return built;
}

// What a run told of the faults of its file, and what else it wrote on the
// other stream.
const std::string& told(const RunResult& run, Stream stream) {
  return stream == Stream::standardOutput ? run.output : run.errors;
}
const std::string& besides(const RunResult& run, Stream stream) {
  return stream == Stream::standardOutput ? run.errors : run.output;
}

RunResult underFault(const ScratchFolder& folder, const std::vector<std::string>& fault, const std::string& program,
                     const std::vector<std::string>& arguments) {
  return test_support::runUnderFault(FAULT_RUNNER, folder, fault, program, arguments);
}

// A printing run of a program on a standard output that takes nothing.
struct PrintingCase {
  const WritingProgram* program;
  const PrintingRun* run;
  const OutputFault* fault;
};

void PrintTo(const PrintingCase& c, std::ostream* out) {
  *out << c.program->name << " " << c.run->name << " " << c.fault->name;
}

std::vector<PrintingCase> printingCases() {
  std::vector<PrintingCase> cases;
  for (const WritingProgram& program : programs()) {
    for (const PrintingRun& run : program.printing) {
      for (const OutputFault& fault : test_support::kOutputFaults) cases.push_back({&program, &run, &fault});
    }
  }
  return cases;
}

class StandardOutputThatTakesNothing : public testing::TestWithParam<PrintingCase> {};

// A pipe no one reads any more fails the write as any other output does,
// instead of ending the program by SIGPIPE.
TEST_P(StandardOutputThatTakesNothing, FailsTheRunAndIsTold) {
  const PrintingCase& c = GetParam();
  ScratchFolder folder;
  c.program->prepare(folder);
  EXPECT_EQ(underFault(folder, {}, c.program->path, c.run->arguments).status, 0);
  RunResult run = underFault(folder, c.fault->options, c.program->path, c.run->arguments);
  EXPECT_EQ(run.status, 1);
  // Told, so that a user never takes a cut product for a whole one.
  EXPECT_EQ(run.errors, c.program->cannotPrint);
}

INSTANTIATE_TEST_SUITE_P(Programs, StandardOutputThatTakesNothing, testing::ValuesIn(printingCases()),
                         [](const testing::TestParamInfo<PrintingCase>& param) {
                           return std::string(param.param.program->name) + "_" + param.param.run->name + "_" +
                                  param.param.fault->name;
                         });

// A writing run of a program under a file size limit.
struct LimitCase {
  const WritingProgram* program;
  const Limit* limit;
};

void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.program->name << " " << c.limit->name; }

std::vector<LimitCase> limitCases() {
  std::vector<LimitCase> cases;
  for (const WritingProgram& program : programs()) {
    for (const Limit& limit : program.limits) cases.push_back({&program, &limit});
  }
  return cases;
}

class FullDisk : public testing::TestWithParam<LimitCase> {};

// A write beyond the file size limit fails, whether the limit would end the
// program (SIGXFSZ) or not: the old file stays and no temporary file is left.
TEST_P(FullDisk, KeepsTheOldFileAndLeavesNothingBehind) {
  const WritingProgram& program = *GetParam().program;
  ScratchFolder folder;
  program.prepare(folder);
  folder.write(program.product, kOldFile);
  std::set<std::string> left = folder.entries();
  for (const std::string& gone : program.goneAfterFullDisk) left.erase(gone);
  RunResult run = underFault(folder, GetParam().limit->options, program.path, program.writing);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(told(run, program.messages), program.fullDiskTold);
  EXPECT_EQ(besides(run, program.messages), "");
  EXPECT_EQ(folder.read(program.product), kOldFile);
  EXPECT_EQ(folder.entries(), left);
}

INSTANTIATE_TEST_SUITE_P(Programs, FullDisk, testing::ValuesIn(limitCases()),
                         [](const testing::TestParamInfo<LimitCase>& param) {
                           return std::string(param.param.program->name) + "_" + param.param.limit->name;
                         });

std::vector<const WritingProgram*> fileWriters() {
  std::vector<const WritingProgram*> writers;
  for (const WritingProgram& program : programs()) {
    if (!program.writing.empty()) writers.push_back(&program);
  }
  return writers;
}

class FolderThatTakesNoNewFile : public testing::TestWithParam<const WritingProgram*> {};

// There a file could only be written in place, where a write that fails
// would leave it short: it is refused under its own name instead, and the
// old one stays whole.
TEST_P(FolderThatTakesNoNewFile, RefusesTheFileAndKeepsTheOldOneWhole) {
  const WritingProgram& program = *GetParam();
  // The superuser may write anywhere; the run is another user's then, who
  // starts a copy of the program (the build may lie in a folder closed to
  // others).
  SharedProgram shared(program.path);
  if (::geteuid() == 0) {
    if (!shared.obstacle().empty()) GTEST_SKIP() << shared.obstacle();
    std::string temporary = test_support::whyOthersCannotUseTheTemporaryFolder();
    if (program.otherUserNeeds == OtherUserNeeds::theTemporaryFolder && !temporary.empty()) {
      GTEST_SKIP() << temporary << ", where " << program.name << " makes a folder of its own";
    }
  }
  ScratchFolder folder;
  program.prepare(folder);
  folder.write(program.product, kOldFile);
  program.beforeNoNewFile(folder, program.product);
  std::set<std::string> before = folder.entries();
  ReadOnlyFolder readOnly(folder.path());
  RunResult run = underFault(folder, {"--unprivileged"}, shared.path(), program.writing);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(told(run, program.messages), program.noNewFileTold);
  EXPECT_EQ(besides(run, program.messages), "");
  EXPECT_EQ(folder.read(program.product), kOldFile);
  EXPECT_EQ(folder.entries(), before);
}

INSTANTIATE_TEST_SUITE_P(Programs, FolderThatTakesNoNewFile, testing::ValuesIn(fileWriters()),
                         [](const testing::TestParamInfo<const WritingProgram*>& param) {
                           return std::string(param.param->name);
                         });

}  // namespace
