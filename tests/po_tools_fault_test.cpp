// kvat2po and po2kvat under faults of the machine (POSIX hosts): no memory,
// a standard error that takes nothing, outputs that are streams, devices
// and FIFOs, the standard input, the temporary folder, signals. Those every
// program that writes meets alike (a standard output that takes nothing, a
// full disk, a folder that takes no new file) are in write_faults_test.cpp.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/host_expectations.h"
#include "tests/support/test_support.h"

namespace {

using test_support::toolLines;
using test_support::kExampleReference;
using test_support::kExampleSource;
using test_support::RunResult;
using test_support::runTool;
using test_support::ScratchFolder;
using test_support::SharedProgram;

RunResult underFault(const ScratchFolder& folder, const std::vector<std::string>& fault, const std::string& program,
                     const std::vector<std::string>& arguments) {
  return test_support::runUnderFault(FAULT_RUNNER, folder, fault, program, arguments);
}

// The example, its template and a translation of text 1.
void writeFixture(const ScratchFolder& folder) {
  folder.write("game.txt", kExampleSource);
  folder.write("game.ref", kExampleReference);
  folder.write("de.po", "msgctxt \"0001\"\nmsgid \"Hello\\nWorld\"\nmsgstr \"Hallo\\nWelt\"\n");
}

// Memory that runs out in the middle of a run (std::bad_alloc): the run is
// told, ends with status 1, and the old output stays with nothing beside it.
TEST(PoToolsWithoutMemory, AreToldAndLeaveTheOldOutputAlone) {
  struct Case {
    const char* what;
    std::string program;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"kvat2po", KVAT2PO_WITH_ALLOCATION_FAULTS, {"-o", "out.txt", "game.txt"}},
      {"po2kvat", PO2KVAT_WITH_ALLOCATION_FAULTS, {"--template", "game.txt", "-o", "out.txt", "de.po"}},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    writeFixture(folder);
    folder.write("out.txt", "old output");
    std::set<std::string> before = folder.entries();
    // A compiled image takes 65000 bytes: no run goes far without one.
    ::setenv("KVAT_FAILING_ALLOCATION", "over:60000", 1);
    RunResult run = runTool(c.program, c.arguments, folder.path());
    ::unsetenv("KVAT_FAILING_ALLOCATION");
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_NE(run.errors.find("FATAL Error:  not enough memory"), std::string::npos) << c.what << ": " << run.errors;
    EXPECT_EQ(run.output, "") << c.what;
    EXPECT_EQ(folder.read("out.txt"), "old output") << c.what;
    EXPECT_EQ(folder.entries(), before) << c.what;
  }
}

// The messages go to the standard error: one that cannot be written there
// fails the run (po2kvat's statistics among them), and then the output file
// stays as it was, since a file in place passes for a run that went well;
// a run with nothing to say needs none, and puts its file in place.
TEST(PoToolsWithoutMessages, AMessageThatCannotBeWrittenFailsTheRunAndKeepsTheOldFile) {
  struct Case {
    std::string program;
    std::vector<std::string> arguments;
    int status;
  };
  const Case cases[] = {
      {KVAT2PO_PROGRAM, {"-o", "out.txt", "game.txt"}, 0},
      // A name that the references cannot hold is warned of.
      {KVAT2PO_PROGRAM, {"-o", "out.txt", "my game.txt"}, 1},
      {PO2KVAT_PROGRAM, {"--template", "game.txt", "-o", "out.txt", "de.po"}, 1},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    writeFixture(folder);
    folder.write("my game.txt", kExampleSource);
    folder.write("my game.ref", kExampleReference);
    folder.write("out.txt", "the old file");
    std::set<std::string> before = folder.entries();
    RunResult run = underFault(folder, {"--stderr", "/dev/full"}, c.program, c.arguments);
    EXPECT_EQ(run.status, c.status) << c.program;
    if (c.status == 0) {
      EXPECT_NE(folder.read("out.txt"), "the old file") << c.program;
    } else {
      EXPECT_EQ(folder.read("out.txt"), "the old file") << c.program;
    }
    EXPECT_EQ(folder.entries(), before) << c.program;
  }
}

// The product of each tool on its standard output, for comparison.
std::string productOnStandardOutput(const ScratchFolder& folder, const std::string& program,
                                    std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"-o", "-"});
  RunResult run = runTool(program, arguments, folder.path());
  EXPECT_EQ(run.status, 0) << program << run.errors;
  return run.output;
}

struct ToolRun {
  std::string program;
  std::vector<std::string> arguments;  // after "-o NAME"
};

const ToolRun kToolRuns[] = {
    {KVAT2PO_PROGRAM, {"game.txt"}},
    {PO2KVAT_PROGRAM, {"--template", "game.txt", "de.po"}},
};

std::vector<std::string> withOutput(const ToolRun& run, const std::string& name) {
  std::vector<std::string> arguments{"-o", name};
  arguments.insert(arguments.end(), run.arguments.begin(), run.arguments.end());
  return arguments;
}

// Why kvat2po and po2kvat cannot run as another user here, or nothing: as
// the superuser a run as nobody starts copies of the tools (the build may lie
// in a folder closed to others), for whom kvat2po makes the PO file's folder
// in the temporary folder.
std::string whyNotAsAnotherUser(const SharedProgram& kvat2po, const SharedProgram& po2kvat) {
  if (::geteuid() != 0) return "";
  for (const SharedProgram* program : {&kvat2po, &po2kvat}) {
    if (!program->obstacle().empty()) return program->obstacle();
  }
  std::string temporary = test_support::whyOthersCannotUseTheTemporaryFolder();
  return temporary.empty() ? "" : temporary + ", where kvat2po makes its PO file's";
}

// The names of the streams the program has open are those streams, also
// for a user who may not write /dev; the null device and a FIFO that has a
// reader are written into, and stay what they are.
TEST(PoToolsOutput, StreamsDevicesAndFifosWithAReaderAreWrittenInto) {
  namespace fs = std::filesystem;
  SharedProgram kvat2po(KVAT2PO_PROGRAM);
  SharedProgram po2kvat(PO2KVAT_PROGRAM);
  std::string obstacle = whyNotAsAnotherUser(kvat2po, po2kvat);
  if (!obstacle.empty()) GTEST_SKIP() << obstacle;
  for (const ToolRun& tool : kToolRuns) {
    ScratchFolder folder;
    writeFixture(folder);
    fs::permissions(folder.path(), fs::perms::all & ~fs::perms::group_write & ~fs::perms::others_write);
    const std::string product = productOnStandardOutput(folder, tool.program, tool.arguments);
    ASSERT_NE(product, "");
    const std::string shared = tool.program == KVAT2PO_PROGRAM ? kvat2po.path() : po2kvat.path();
    for (const char* name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
      RunResult run = underFault(folder, {"--unprivileged"}, shared, withOutput(tool, name));
      EXPECT_EQ(run.status, 0) << tool.program << " " << name << run.errors;
      EXPECT_EQ(run.output, product) << tool.program << " " << name;
    }
    RunResult intoNull = runTool(tool.program, withOutput(tool, "/dev/null"), folder.path());
    EXPECT_EQ(intoNull.status, 0) << tool.program << intoNull.errors;
    EXPECT_EQ(intoNull.output, "") << tool.program;
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    ASSERT_EQ(::mkfifo(folder.file("pipe").c_str(), 0600), 0);
    int reader = ::open(folder.file("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    RunResult intoFifo = runTool(tool.program, withOutput(tool, "pipe"), folder.path());
    EXPECT_EQ(intoFifo.status, 0) << tool.program << intoFifo.errors;
    std::string read;
    char block[4096];
    ssize_t got = 0;
    while ((got = ::read(reader, block, sizeof block)) > 0) read.append(block, static_cast<std::size_t>(got));
    ::close(reader);
    EXPECT_EQ(read, product) << tool.program;
    EXPECT_TRUE(fs::is_fifo(folder.path() / "pipe")) << tool.program;
  }
}

// A FIFO that no one reads is not waited on: the run fails at once and
// says so, and the FIFO stays.
TEST(PoToolsOutput, AFifoThatNoOneReadsFailsAtOnce) {
  namespace fs = std::filesystem;
  for (const ToolRun& tool : kToolRuns) {
    ScratchFolder folder;
    writeFixture(folder);
    ASSERT_EQ(::mkfifo(folder.file("pipe").c_str(), 0600), 0);
    RunResult run = runTool(tool.program, withOutput(tool, "pipe"), folder.path());
    EXPECT_EQ(run.status, 1) << tool.program;
    EXPECT_EQ(run.errors,
              toolLines("\n FATAL Error: no one reads the FIFO pipe; nothing is written (start its reader first)"))
        << tool.program;
    EXPECT_TRUE(fs::is_fifo(folder.path() / "pipe")) << tool.program;
  }
}

// In a private mount namespace with a /dev of its own (a tmpfs), where
// /dev/stdout is a link that the superuser could replace: the product
// reaches the standard output and the link stays; /dev/shm, sticky, keeps
// another user's file from being replaced, while the caller's own is.
TEST(PoToolsOutput, APrivateDevKeepsItsLinksAndTheRulesOfItsStickyFolder) {
  const char* const kUnshare = "/usr/bin/unshare";
  {
    ScratchFolder probe;
    if (::geteuid() != 0 || !std::filesystem::exists(kUnshare) ||
        runTool(kUnshare, {"-m", "/bin/sh", "-c", "mount -t tmpfs tmpfs /dev"}, probe.path()).status != 0) {
      GTEST_SKIP() << "no private mount namespace with a /dev of its own here (needs the superuser and unshare)";
    }
  }
  const char* const kScript =
      "mount -t tmpfs tmpfs /dev || exit 125\n"
      "ln -s /proc/self/fd/1 /dev/stdout && mkdir -m 1777 /dev/shm || exit 125\n"
      "echo theirs > /dev/shm/theirs && chown 65533 /dev/shm/theirs || exit 125\n"
      "\"$@\" -o /dev/stdout > stdout.txt 2> stdout.err; echo $? > stdout.status\n"
      "[ -L /dev/stdout ] && echo link > stdout.kind\n"
      "\"$@\" -o /dev/shm/theirs 2> theirs.err; echo $? > theirs.status\n"
      "cat /dev/shm/theirs > theirs.txt\n"
      "\"$@\" -o /dev/shm/mine 2> mine.err; echo $? > mine.status\n"
      "[ -f /dev/shm/mine ] && [ ! -L /dev/shm/mine ] && cat /dev/shm/mine > mine.txt\n"
      "exit 0\n";
  for (const ToolRun& tool : kToolRuns) {
    ScratchFolder folder;
    writeFixture(folder);
    const std::string product = productOnStandardOutput(folder, tool.program, tool.arguments);
    std::vector<std::string> arguments{"-m", "/bin/sh", "-c", kScript, "sh", tool.program};
    arguments.insert(arguments.end(), tool.arguments.begin(), tool.arguments.end());
    RunResult run = runTool(kUnshare, arguments, folder.path());
    ASSERT_EQ(run.status, 0) << tool.program << run.errors;
    EXPECT_EQ(folder.read("stdout.status"), "0\n") << tool.program << folder.read("stdout.err");
    EXPECT_EQ(folder.read("stdout.txt"), product) << tool.program;
    EXPECT_EQ(folder.read("stdout.kind"), "link\n") << tool.program;
    EXPECT_EQ(folder.read("theirs.status"), "1\n") << tool.program;
    EXPECT_EQ(folder.read("theirs.err"), toolLines("\n FATAL Error: unable to open file /dev/shm/theirs"));
    EXPECT_EQ(folder.read("theirs.txt"), "theirs\n") << tool.program;
    EXPECT_EQ(folder.read("mine.status"), "0\n") << tool.program << folder.read("mine.err");
    EXPECT_EQ(folder.read("mine.txt"), product) << tool.program;
  }
}

// po2kvat's PO operand "-" is the standard input, as for gettext's tools:
// a file named "-" is not looked at then, and "./-" names it.
TEST(Po2kvatFromStandardInput, ADashIsTheStandardInputAndNoFile) {
  ScratchFolder folder;
  writeFixture(folder);
  RunResult withoutFile =
      underFault(folder, {"--stdin", folder.file("de.po")}, PO2KVAT_PROGRAM, {"--template", "game.txt", "-"});
  EXPECT_EQ(withoutFile.status, 0) << withoutFile.errors;
  EXPECT_NE(withoutFile.output.find("Hallo\r\nWelt[End]"), std::string::npos) << withoutFile.output;
  folder.write("-", "msgctxt \"0001\"\nmsgid \"Hello\\nWorld\"\nmsgstr \"Nein\\nNein\"\n");
  RunResult fromInput =
      underFault(folder, {"--stdin", folder.file("de.po")}, PO2KVAT_PROGRAM, {"--template", "game.txt", "-"});
  EXPECT_EQ(fromInput.status, 0) << fromInput.errors;
  EXPECT_EQ(fromInput.errors, toolLines("\n<stdin>: 1 translated message, 1 untranslated message."));
  EXPECT_EQ(fromInput.output.rfind("Texts of GAME.TXT with the translations of <stdin>, in CP437\r\n", 0), 0U)
      << fromInput.output;
  EXPECT_NE(fromInput.output.find("Hallo\r\nWelt[End]"), std::string::npos) << fromInput.output;
  RunResult fromFile = runTool(PO2KVAT_PROGRAM, {"--template", "game.txt", "./-"}, folder.path());
  EXPECT_EQ(fromFile.status, 0) << fromFile.errors;
  EXPECT_NE(fromFile.output.find("Nein\r\nNein[End]"), std::string::npos) << fromFile.output;
}

// The name in `text` put for another: what a run on the standard input
// tells where a run on de.po tells "de.po".
std::string renamed(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// What stands in the folder `name` of `folder`.
std::set<std::string> leftIn(const ScratchFolder& folder, const std::string& name) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.file(name))) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// The standard input is read as a named file is: the same faults at the
// same lines, the same product, under the name "<stdin>"; its copy for the
// library is gone after the run.
TEST(Po2kvatFromStandardInput, IsReadAsTheNamedFileIs) {
  struct Case {
    const char* what;
    std::string po;
    std::string message;  // from de.po; "": as the named file's run tells it
    int status;
  };
  const std::string entry = "msgctxt \"0003\"\nmsgid \"Bye\\n\"\nmsgstr ";
  const std::string nul = "\nde.po:3: a NUL character in a string, which no text can hold; take it out";
  const Case cases[] = {
      {"a raw NUL", entry + "\"Tsch" + std::string(1, '\0') + "au\\n\"\n", nul, 1},
      {"an escaped NUL", entry + "\"Tsch\\0au\\n\"\n", nul, 1},
      {"an octal NUL", entry + "\"Tsch\\000au\\n\"\n", nul, 1},
      {"a line too long", entry + "\"Tschau\\n\"\n", "", 1},
      {"a fault of the file", entry + "\"Ade\\n\"\n" + entry + "\"Ade\\n\"\n", "", 1},
      {"a translation", entry + "\"Ade\\n\"\n", "", 0},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    writeFixture(folder);
    folder.write("de.po", c.po);
    folder.write("tmp/.keep", "");
    ::setenv("TMPDIR", folder.file("tmp").c_str(), 1);
    RunResult named = runTool(PO2KVAT_PROGRAM, {"--template", "game.txt", "de.po"}, folder.path());
    RunResult fromInput =
        underFault(folder, {"--stdin", folder.file("de.po")}, PO2KVAT_PROGRAM, {"--template", "game.txt", "-"});
    ::unsetenv("TMPDIR");
    EXPECT_EQ(named.status, c.status) << c.what << named.errors;
    if (!c.message.empty()) {
      EXPECT_EQ(named.errors, toolLines(c.message)) << c.what;
    }
    EXPECT_NE(named.errors.find("de.po"), std::string::npos) << c.what;
    EXPECT_EQ(fromInput.status, named.status) << c.what;
    EXPECT_EQ(fromInput.errors, renamed(named.errors, "de.po", "<stdin>")) << c.what;
    EXPECT_EQ(fromInput.output, renamed(named.output, "de.po", "<stdin>")) << c.what;
    EXPECT_EQ(folder.entries(), (std::set<std::string>{"de.po", "game.ref", "game.txt", "tmp"})) << c.what;
    EXPECT_EQ(leftIn(folder, "tmp"), std::set<std::string>{".keep"}) << c.what;
  }
}

// Standard input larger than any catalog can be is refused before it is
// read further, with nothing left behind.
// A sanitized build: its runtime reserves more address space than any limit
// that binds the program leaves it, and it reads large inputs slowly.
constexpr bool kSanitizedBuild = KVAT_SANITIZED_BUILD;

TEST(Po2kvatFromStandardInput, RefusesMoreThanACatalogCanBe) {
  ScratchFolder folder;
  writeFixture(folder);
  const std::size_t limit = 64 * 1024 * 1024;
  // Reading a catalog of the whole 64 MB takes a sanitized build far too
  // long: there only the refusal, which reads no further, is tried.
  std::vector<std::size_t> sizes{limit + 1};
  if (!kSanitizedBuild) sizes.insert(sizes.begin(), limit);
  for (std::size_t size : sizes) {
    std::string po = "msgctxt \"0003\"\nmsgid \"Bye\\n\"\nmsgstr \"Ade\\n\"\n";
    po.append(size - po.size() - 1, '#');
    po += '\n';
    folder.write("big.po", po);
    folder.write("tmp/.keep", "");
    ::setenv("TMPDIR", folder.file("tmp").c_str(), 1);
    RunResult run =
        underFault(folder, {"--stdin", folder.file("big.po")}, PO2KVAT_PROGRAM, {"--template", "game.txt", "-"});
    ::unsetenv("TMPDIR");
    if (size == limit) {
      EXPECT_EQ(run.status, 0) << run.errors;
      EXPECT_EQ(run.errors, toolLines("\n<stdin>: 1 translated message, 1 untranslated message."));
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.output, "");
      EXPECT_EQ(run.errors, toolLines("\n<stdin>: more than 64 MB, more than a catalog of the texts a compiled file "
                                      "holds can be; give the PO file of one program's texts"));
    }
    EXPECT_EQ(leftIn(folder, "tmp"), std::set<std::string>{".keep"}) << size;
  }
}

// libgettextpo's allocations end the process themselves when memory runs
// out, with the library's own message and status 1 (its public interface
// takes no handler for it): the copy of the standard input it was reading
// and the temporary file beside the output go all the same, and the old
// output stays.
TEST(PoToolsWithoutMemory, InTheLibraryLeaveNothingBehind) {
  if (kSanitizedBuild) GTEST_SKIP() << "the sanitizers' runtime cannot run under an address space limit";
  ScratchFolder folder;
  writeFixture(folder);
  // 40 MB in one msgstr, which the library holds whole, under a limit of
  // 32 MB of address space, of which the program itself takes some 10.
  folder.write("big.po", "msgctxt \"0003\"\nmsgid \"Bye\\n\"\nmsgstr \"" + std::string(40000000, 'x') + "\"\n");
  folder.write("out.txt", "old output");
  folder.write("tmp/.keep", "");
  std::set<std::string> before = folder.entries();
  ::setenv("TMPDIR", folder.file("tmp").c_str(), 1);
  RunResult run = underFault(folder, {"--stdin", folder.file("big.po")}, "/bin/sh",
                             {"-c", "ulimit -v 32000 && exec \"$0\" \"$@\"", PO2KVAT_PROGRAM, "--template",
                              "game.txt", "-o", "out.txt", "-"});
  ::unsetenv("TMPDIR");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, std::string(PO2KVAT_PROGRAM) + ": memory exhausted\n");
  EXPECT_EQ(folder.read("out.txt"), "old output");
  EXPECT_EQ(folder.entries(), before);
  EXPECT_EQ(leftIn(folder, "tmp"), std::set<std::string>{".keep"});
}

// kvat2po's PO text for the standard output fails in its private file on a
// full disk: the message names what the user asked for, never that file.
TEST(Kvat2poOnAFullDisk, TellsThePoFileForTheStandardOutput) {
  ScratchFolder folder;
  writeFixture(folder);
  RunResult run = underFault(folder, {"--fsize", "10"}, KVAT2PO_PROGRAM, {"game.txt"});
  EXPECT_EQ(run.errors, toolLines("\n FATAL Error: can't write the PO file for the standard output"));
}

// The private folder of the PO text is made only under a temporary folder
// that no one else can change, nor any folder above it (sticky ones aside):
// another user could rename the new folder away and put one of theirs in
// its place. Otherwise the run fails before anything is written, and says
// what to do.
TEST(Kvat2poTemporaryFolder, IsUsedOnlyWhereNoOneElseCanChangeIt) {
  namespace fs = std::filesystem;
  struct FolderCase {
    const char* what;
    const char* temporary;  // TMPDIR, in the scratch folder
    std::function<bool(const ScratchFolder&)> prepare;  // false: the host cannot make the case
    bool used;
  };
  const FolderCase cases[] = {
      {"the user's own", "own", [](const ScratchFolder&) { return true; }, true},
      {"sticky, all may write",
       "sticky",
       [](const ScratchFolder& s) {
         fs::permissions(s.file("sticky"), fs::perms::all | fs::perms::sticky_bit);
         return true;
       },
       true},
      {"all may write, not sticky",
       "open",
       [](const ScratchFolder& s) {
         fs::permissions(s.file("open"), fs::perms::all);
         return true;
       },
       false},
      {"the group may write",
       "group",
       [](const ScratchFolder& s) {
         fs::permissions(s.file("group"), fs::perms::owner_all | fs::perms::group_all);
         return true;
       },
       false},
      {"the user's own below one that all may write",
       "open/own",
       [](const ScratchFolder& s) {
         fs::create_directory(s.file("open/own"));
         fs::permissions(s.file("open"), fs::perms::all);
         return true;
       },
       false},
      {"another user's", "theirs",
       [](const ScratchFolder& s) { return host_expectations::giveToAnotherUser(s.file("theirs")); }, false},
  };
  for (const FolderCase& c : cases) {
    ScratchFolder folder;
    writeFixture(folder);
    folder.write("out.pot", "the old file");
    ScratchFolder temporary;
    fs::create_directory(temporary.file(fs::path(c.temporary).begin()->string()));
    if (!c.prepare(temporary)) continue;
    std::vector<std::string> environment = {"TMPDIR=" + temporary.file(c.temporary)};
    for (char** entry = environ; *entry != nullptr; ++entry) {
      if (std::string(*entry).rfind("TMPDIR=", 0) != 0) environment.push_back(*entry);
    }
    std::set<std::string> before = folder.entries();
    RunResult run = runTool(KVAT2PO_PROGRAM, {"-o", "out.pot", "game.txt"}, folder.path(), environment);
    EXPECT_EQ(run.status, c.used ? 0 : 1) << c.what << run.errors;
    EXPECT_EQ(folder.entries(), before) << c.what;
    EXPECT_TRUE(fs::is_empty(temporary.file(c.temporary))) << c.what;
    if (c.used) {
      EXPECT_EQ(run.errors, "") << c.what;
      EXPECT_NE(folder.read("out.pot"), "the old file") << c.what;
    } else {
      EXPECT_EQ(run.errors, toolLines("\n FATAL Error: the temporary folder " + temporary.file(c.temporary) +
                                    " is not used: another user could change it or a folder above it; set TMPDIR "
                                    "to a folder of your own"))
          << c.what;
      EXPECT_EQ(folder.read("out.pot"), "the old file") << c.what;
    }
  }
}

// A signal that ends the process while the PO file stands written in the
// private folder (the build of kvat2po that raises it then): the process
// ends by that signal, the folder and the file are gone, and the old output
// file stays as it was.
TEST(Kvat2poSignalled, LeavesNoPrivateFolderBehind) {
  for (int signalNumber : {SIGTERM, SIGUSR1, SIGALRM, SIGRTMAX}) {
    ScratchFolder folder;
    writeFixture(folder);
    folder.write("out.pot", "the old file");
    ScratchFolder temporary;
    std::vector<std::string> environment = {"TMPDIR=" + temporary.path().string(),
                                            "KVAT_SIGNAL_WHILE_WRITTEN=" + std::to_string(signalNumber)};
    for (char** entry = environ; *entry != nullptr; ++entry) {
      if (std::string(*entry).rfind("TMPDIR=", 0) != 0) environment.push_back(*entry);
    }
    std::set<std::string> before = folder.entries();
    RunResult run = test_support::runUnderFault(FAULT_RUNNER, folder, {}, KVAT2PO_SIGNALLED_PROGRAM,
                                                {"-o", "out.pot", "game.txt"}, environment);
    EXPECT_EQ(run.status, 128 + signalNumber) << signalNumber << run.errors;
    EXPECT_EQ(temporary.entries(), std::set<std::string>{}) << signalNumber;
    EXPECT_EQ(folder.entries(), before) << signalNumber;
    EXPECT_EQ(folder.read("out.pot"), "the old file") << signalNumber;
  }
}

}  // namespace
