// kvat under the faults of the machine: files that cannot be opened, reads
// that fail, a log that the disk cannot hold, no free file handle, no
// memory, signals, and a standard output that takes nothing in the middle
// of a pass. Each ends with its promised outcome, and what stood on disk
// before is not lost. The faults every program that writes meets alike (a
// standard output that takes nothing, a full disk, a folder that takes no
// new file) are in write_faults_test.cpp. The faults are real ones, set
// up by fault_runner in the program's own process; only the two failing
// allocations come from builds of kvat with an allocation that fails.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using test_support::console;
using test_support::kConsoleBanner;
using test_support::kExampleCompiled;
using test_support::kExampleReference;
using test_support::kExampleSource;
using test_support::kLogBanner;
using test_support::lines;
using test_support::RunResult;
using test_support::ScratchFolder;
namespace fs = std::filesystem;

const std::string kOldCompiled = "old compiled file";
const std::string kOldLog = "old log";

std::string compiling() {
  return kConsoleBanner + "\ncompiling: GAME.TXT";
}

// A source with one error on each of `count` lines.
std::string sourceWithErrors(int count) {
  std::string source;
  for (int i = 0; i < count; ++i) source += "[not a header " + std::to_string(i) + "]\n";
  return source;
}

// The folder of a project that compiled before: its source, its reference
// file, and the compiled file and log of an earlier run.
struct Project {
  Project(const std::string& source = kExampleSource, const std::string& reference = kExampleReference) {
    folder.write("game.txt", source);
    folder.write("game.ref", reference);
    folder.write("GAME.CXT", kOldCompiled);
    folder.write("GAME.CER", kOldLog);
  }


  // Runs `program` on `source` through fault_runner with the fault `options`.
  RunResult runUnder(const std::vector<std::string>& options, const std::string& program = KVAT_PROGRAM,
                     const std::string& source = "game.txt") const {
    return test_support::runUnderFault(FAULT_RUNNER, folder, options, program, {source});
  }

  ScratchFolder folder;
};

// A fault that ends the run before the error log is created.
struct EarlyFault {
  const char* name;
  std::function<void(const ScratchFolder&)> prepare;  // puts the fault in place
  std::vector<std::string> options;                   // of fault_runner
  const char* program;
  std::string message;  // what follows the "compiling:" line
  const char* allocation = nullptr;  // the allocation that fails (KVAT_FAILING_ALLOCATION), for the test build
};

// Sets KVAT_FAILING_ALLOCATION for the programs this test starts while it
// lives; null leaves it unset.
class FailingAllocation {
 public:
  explicit FailingAllocation(const char* which) {
    if (which != nullptr) ::setenv("KVAT_FAILING_ALLOCATION", which, 1);
  }
  ~FailingAllocation() { ::unsetenv("KVAT_FAILING_ALLOCATION"); }
  FailingAllocation(const FailingAllocation&) = delete;
  FailingAllocation& operator=(const FailingAllocation&) = delete;
};

void PrintTo(const EarlyFault& fault, std::ostream* out) { *out << fault.name; }

void replaceByFolder(const ScratchFolder& folder, const std::string& name) {
  fs::remove(folder.path() / name);
  fs::create_directory(folder.path() / name);
}

// Puts a link to `target` named `name` in the place of the file `old`.
void replaceByLink(const ScratchFolder& folder, const std::string& old, const std::string& name,
                   const std::string& target) {
  fs::remove(folder.path() / old);
  fs::create_symlink(target, folder.path() / name);
}

// Reads of this file fail at once: they read the reading process's memory
// from address 0, which is never mapped.
const std::string kUnreadable = "/proc/self/mem";

void unreadableReference(const ScratchFolder& folder) { replaceByLink(folder, "game.ref", "GAME.REF", kUnreadable); }

class KvatEarlyFault : public testing::TestWithParam<EarlyFault> {};

// A sanitized build's runtime takes handles of its own while the program
// runs (to check an object's type, to report): a limit on handles meets it
// before it meets the program.
constexpr bool kSanitizedBuild = KVAT_SANITIZED_BUILD;

TEST_P(KvatEarlyFault, EndsWithItsMessageAndTouchesNothing) {
  const EarlyFault& fault = GetParam();
  if (kSanitizedBuild && !fault.options.empty() && fault.options[0] == "--nofile") {
    GTEST_SKIP() << "the sanitizers' runtime needs free handles of its own";
  }
  Project project;
  if (fault.prepare) fault.prepare(project.folder);
  std::set<std::string> before = project.folder.entries();
  if (fault.options.size() > 1 && fault.options[0] == "--terminal") before.insert(fault.options[1]);
  FailingAllocation failing(fault.allocation);
  RunResult run = project.runUnder(fault.options, fault.program);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, console(compiling() + fault.message));
  EXPECT_EQ(project.folder.read("GAME.CXT"), kOldCompiled);
  if (!fs::is_directory(project.folder.path() / "GAME.CER")) {
    EXPECT_EQ(project.folder.read("GAME.CER"), kOldLog);
  }
  EXPECT_EQ(project.folder.entries(), before);
}

// The reference file delivered up to its first record; the next read fails.
void referenceCutAfterOneRecord(const ScratchFolder& folder) {
  folder.write("cut.ref", kExampleReference.substr(0, 10));
  fs::remove(folder.path() / "game.ref");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, KvatEarlyFault,
    testing::Values(
        EarlyFault{"SourceIsAFolder", [](const ScratchFolder& f) { replaceByFolder(f, "game.txt"); }, {},
                   KVAT_PROGRAM, "\n FATAL Error: unable to open GAME.TXT"},
        EarlyFault{"ReferenceIsAFolder", [](const ScratchFolder& f) { replaceByFolder(f, "game.ref"); }, {},
                   KVAT_PROGRAM, "\n FATAL Error: unable to open GAME.REF"},
        EarlyFault{"LogIsAFolder", [](const ScratchFolder& f) { replaceByFolder(f, "GAME.CER"); }, {},
                   KVAT_PROGRAM, "\n FATAL Error: unable to open GAME.CER"},
        // Three handles are the standard ones; the fourth is the source's.
        EarlyFault{"NoHandleForTheReference", nullptr, {"--nofile", "4"}, KVAT_PROGRAM,
                   "\n FATAL Error: unable to open GAME.REF"},
        EarlyFault{"ReferenceReadFailsAtOnce", unreadableReference, {}, KVAT_PROGRAM,
                   "\n FATAL Error: can't read file GAME.REF"},
        EarlyFault{"ReferenceReadFailsAfterTheFirstRecord", referenceCutAfterOneRecord,
                   {"--terminal", "GAME.REF", "cut.ref"}, KVAT_PROGRAM, "\n FATAL Error: can't read file GAME.REF"},
        EarlyFault{"NoMemoryForTheImage", nullptr, {}, KVAT_WITH_ALLOCATION_FAULTS,
                   "\n FATAL Error:  not enough memory", "zeroed:1"},
        EarlyFault{"NoMemoryForTheTable", nullptr, {}, KVAT_WITH_ALLOCATION_FAULTS,
                   "\n FATAL Error:  not enough memory", "zeroed:2"}),
    [](const testing::TestParamInfo<EarlyFault>& param) { return std::string(param.param.name); });

TEST(KvatFault, NoHandleForTheSourceKeepsEverythingAsItWas) {
  Project project;
  std::set<std::string> before = project.folder.entries();
  // A program that the system links as it loads needs a handle for that:
  // this is kvat linked statically where the host can link it so.
  RunResult run = project.runUnder({"--nofile", "3"}, KVAT_WITHOUT_LOADING);
  if (run.status == 127 && run.output.empty()) GTEST_SKIP() << "this build of kvat cannot start without a free handle";
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, console(compiling() + "\n FATAL Error: unable to open GAME.TXT"));
  EXPECT_EQ(project.folder.read("GAME.CXT"), kOldCompiled);
  EXPECT_EQ(project.folder.read("GAME.CER"), kOldLog);
  EXPECT_EQ(project.folder.entries(), before);
}

// A read of the source that fails ends the pass at once: nothing is compiled
// from a source that was not read to its end, and the log keeps what it holds.
TEST(KvatFault, ASourceReadThatFailsAtOnceEndsThePass) {
  Project project;
  replaceByLink(project.folder, "game.txt", "GAME.TXT", kUnreadable);
  RunResult run = project.runUnder({});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, console(compiling() + "\n FATAL Error: can't read file GAME.TXT"));
  EXPECT_EQ(project.folder.read("GAME.CXT"), kOldCompiled);
  EXPECT_EQ(project.folder.read("GAME.CER"), kLogBanner);
}

// The source reaches the compiler up to the first line of text 3, with or
// without an error before it; then its reads fail. What was read compiles
// into nothing.
struct MidReadFailure {
  const char* name;
  std::string source;              // delivered before the failure
  std::string errors;              // the console form of the errors before it
  std::string logEntries;
};

void PrintTo(const MidReadFailure& failure, std::ostream* out) { *out << failure.name; }

class KvatMidReadFailure : public testing::TestWithParam<MidReadFailure> {};

TEST_P(KvatMidReadFailure, EndsThePassThereAndWritesNothing) {
  const MidReadFailure& failure = GetParam();
  Project project;
  fs::remove(project.folder.path() / "game.txt");
  project.folder.write("cut.txt", failure.source);
  RunResult run = project.runUnder({"--terminal", "GAME.TXT", "cut.txt"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, console(compiling() + failure.errors + "\n FATAL Error: can't read file GAME.TXT"));
  EXPECT_EQ(project.folder.read("GAME.CXT"), kOldCompiled);
  EXPECT_EQ(project.folder.read("GAME.CER"), kLogBanner + failure.logEntries);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, KvatMidReadFailure,
    testing::Values(
        MidReadFailure{"AfterTextsWithoutErrors",
                       lines({"[0001:010:005:002]", "Hello", "World[End]", "[0003:003:003:002]", "Bye"}), "", ""},
        MidReadFailure{"AfterAnError",
                       lines({"[0001:010:005:002]", "Hello", "World[End]", "[bad]", "[0003:003:003:002]", "Bye"}),
                       "\n GAME.TXT(4): Error: Syntax error in line [bad]",
                       "\r\n GAME.TXT (4) Error: Syntax error in line [bad]"}),
    [](const testing::TestParamInfo<MidReadFailure>& param) { return std::string(param.param.name); });

TEST(KvatFault, ALogThatCannotBeWrittenWholeIsToldAndTheOldOneStays) {
  Project normal(sourceWithErrors(40));
  RunResult whole = normal.runUnder({});
  ASSERT_GT(normal.folder.read("GAME.CER").size(), 1000u);

  Project full(sourceWithErrors(40));
  std::set<std::string> before = full.folder.entries();
  RunResult run = full.runUnder({"--fsize", "500"});
  EXPECT_EQ(run.status, 1);
  // Every error still reaches the console; the lost log is told once.
  EXPECT_EQ(run.output, whole.output + console("\n FATAL Error: can't write file GAME.CER"));
  EXPECT_EQ(full.folder.read("GAME.CER"), kOldLog);
  EXPECT_EQ(full.folder.read("GAME.CXT"), kOldCompiled);
  EXPECT_EQ(full.folder.entries(), before);
}

// A signal that ends a process by default, while the new log is being
// written (the source is a FIFO that delivers nothing yet): the program ends
// by that signal, and leaves no temporary file; the old files stay.
struct EndingSignal {
  const char* name;
  int number;
};

void PrintTo(const EndingSignal& signal, std::ostream* out) { *out << signal.name; }

class KvatSignalled : public testing::TestWithParam<EndingSignal> {};

// Starts kvat on the project's source, made a FIFO that `writer` holds open
// for writing, with `disposition` for `signalNumber` whatever the tests were
// started with (nohup, or the background of a shell, ignores some), and
// returns once the log is begun and the pass waits for its first line.
void startWaitingKvat(const Project& project, int signalNumber, void (*disposition)(int), int& writer,
                      pid_t& child) {
  fs::path source = project.folder.path() / "game.txt";
  fs::remove(source);
  ASSERT_EQ(::mkfifo(source.c_str(), 0644), 0);
  std::set<std::string> before = project.folder.entries();
  // Held open for writing here, so that the program's open does not wait.
  writer = ::open(source.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int null = ::open("/dev/null", O_WRONLY);
    if (::chdir(project.folder.path().c_str()) != 0 || ::dup2(null, STDOUT_FILENO) < 0) ::_exit(125);
    // The signals that dump a core leave none in the project folder.
    rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    std::signal(signalNumber, disposition);
    sigset_t signalOnly;
    sigemptyset(&signalOnly);
    sigaddset(&signalOnly, signalNumber);
    ::sigprocmask(SIG_UNBLOCK, &signalOnly, nullptr);
    ::execl(KVAT_PROGRAM, KVAT_PROGRAM, "game.txt", static_cast<char*>(nullptr));
    ::_exit(125);
  }
  // The log is begun once there is a new entry, or the old log was touched.
  int status = 0;
  while (project.folder.entries() == before && project.folder.read("GAME.CER") == kOldLog) {
    ASSERT_NE(::waitpid(child, &status, WNOHANG), child) << "kvat ended before its log was begun";
    ::usleep(1000);
  }
}

TEST_P(KvatSignalled, EndsByTheSignalAndLeavesNoTemporaryFile) {
  Project project;
  int writer = -1;
  pid_t child = -1;
  ASSERT_NO_FATAL_FAILURE(startWaitingKvat(project, GetParam().number, SIG_DFL, writer, child));
  ::kill(child, GetParam().number);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(writer);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam().number) << status;
  EXPECT_EQ(project.folder.entries(), (std::set<std::string>{"GAME.CER", "GAME.CXT", "game.ref", "game.txt"}));
  EXPECT_EQ(project.folder.read("GAME.CER"), kOldLog);
  EXPECT_EQ(project.folder.read("GAME.CXT"), kOldCompiled);
}

// A signal the run was started to ignore (nohup's hang-up) stays ignored:
// the pass goes on to the end of the source and its log takes its place.
TEST(KvatFault, ASignalIgnoredAtTheStartStaysIgnored) {
  Project project;
  int writer = -1;
  pid_t child = -1;
  ASSERT_NO_FATAL_FAILURE(startWaitingKvat(project, SIGHUP, SIG_IGN, writer, child));
  ::kill(child, SIGHUP);
  const std::string line = "[abc]\n";
  EXPECT_EQ(::write(writer, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  ::close(writer);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(project.folder.entries(), (std::set<std::string>{"GAME.CER", "GAME.CXT", "game.ref", "game.txt"}));
  EXPECT_EQ(project.folder.read("GAME.CER"), kLogBanner + "\r\n GAME.TXT (1) Error: Syntax error in line [abc]");
  EXPECT_EQ(project.folder.read("GAME.CXT"), kOldCompiled);
}

// The faults of the program itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL) are
// handled alike, but a sanitized build reports them its own way.
INSTANTIATE_TEST_SUITE_P(Signals, KvatSignalled,
                         testing::Values(EndingSignal{"Interrupt", SIGINT}, EndingSignal{"Termination", SIGTERM},
                                         EndingSignal{"HangUp", SIGHUP}, EndingSignal{"Quit", SIGQUIT},
                                         EndingSignal{"User1", SIGUSR1}, EndingSignal{"User2", SIGUSR2},
                                         EndingSignal{"Alarm", SIGALRM}, EndingSignal{"VirtualAlarm", SIGVTALRM},
                                         EndingSignal{"Profiling", SIGPROF}, EndingSignal{"CpuLimit", SIGXCPU},
                                         EndingSignal{"Abort", SIGABRT}, EndingSignal{"Trap", SIGTRAP},
                                         EndingSignal{"BadSystemCall", SIGSYS}, EndingSignal{"Io", SIGIO},
                                         EndingSignal{"Power", SIGPWR}, EndingSignal{"RealTimeFirst", SIGRTMIN},
                                         EndingSignal{"RealTimeLast", SIGRTMAX}),
                         [](const testing::TestParamInfo<EndingSignal>& param) {
                           return std::string(param.param.name);
                         });

// No memory for one of the buffers of a name too long for the inline ones.
// The project stands in 30 folders, so that every name is over 300
// characters long.
struct NameFault {
  const char* name;
  int allocation;       // which of the run's name buffers cannot be had
  const char* message;  // what follows the "compiling:" line; {} stands for the folders
};

void PrintTo(const NameFault& fault, std::ostream* out) { *out << fault.name; }

std::string deepFolders() {
  std::string folders;
  for (int i = 0; i < 30; ++i) folders += "FOLDER_" + std::to_string(10 + i) + "/";
  return folders;
}

class KvatWithoutNameMemory : public testing::TestWithParam<NameFault> {
 protected:
  KvatWithoutNameMemory() {
    project.folder.write(folders + "GAME.TXT", kExampleSource);
    project.folder.write(folders + "GAME.REF", kExampleReference);
    project.folder.write(folders + "GAME.CXT", kOldCompiled);
  }

  RunResult run() const {
    std::string allocation = "name:" + std::to_string(GetParam().allocation);
    FailingAllocation failing(allocation.c_str());
    return project.runUnder({}, KVAT_WITH_ALLOCATION_FAULTS, folders + "GAME.TXT");
  }

  std::string shown(const std::string& message) const {
    std::string text = kConsoleBanner + "\ncompiling: " + folders +
                       "GAME.TXT" + message;
    for (std::size_t at; (at = text.find("{}")) != std::string::npos;) text.replace(at, 2, folders);
    return console(text);
  }

  const std::string folders = deepFolders();
  Project project;
};

TEST_P(KvatWithoutNameMemory, EndsWithItsMessageAndKeepsTheOldFiles) {
  RunResult result = run();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output, shown(GetParam().message));
  EXPECT_EQ(project.folder.read(folders + "GAME.CXT"), kOldCompiled);
}

INSTANTIATE_TEST_SUITE_P(
    Buffers, KvatWithoutNameMemory,
    testing::Values(NameFault{"TypedName", 1, "\n FATAL Error:  not enough memory"},
                    NameFault{"SourceName", 2, "\n FATAL Error: unable to open {}GAME.TXT"},
                    NameFault{"ReferenceName", 3, "\n FATAL Error:  not enough memory"},
                    NameFault{"ReferenceFileName", 4, "\n FATAL Error: unable to open {}GAME.REF"},
                    NameFault{"LogName", 5, "\n FATAL Error:  not enough memory"},
                    NameFault{"LogFileName", 6, "\n FATAL Error: unable to open {}GAME.CER"},
                    NameFault{"CompiledName", 8, "\n FATAL Error:  not enough memory"},
                    NameFault{"CompiledFileName", 9,
                              "\n\n\nsuccessfully compiled, writing .CXT File: {}GAME.CXT\n"
                              "                              Textlength: 20 bytes\n\n"
                              "\n FATAL Error: unable to open file {}GAME.CXT"}),
    [](const testing::TestParamInfo<NameFault>& param) { return std::string(param.param.name); });

// The old log cannot be removed after a clean pass: no failure of the run,
// the old log stays as it was and the new one never takes its place.
class KvatWithoutMemoryToRemoveTheLog : public KvatWithoutNameMemory {};

TEST_P(KvatWithoutMemoryToRemoveTheLog, CompilesAndLeavesTheOldLog) {
  project.folder.write(folders + "GAME.CER", kOldLog);
  RunResult result = run();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, shown("\n\n\nsuccessfully compiled, writing .CXT File: {}GAME.CXT\n"
                                 "                              Textlength: 20 bytes\n\n"));
  EXPECT_EQ(project.folder.read(folders + "GAME.CXT"), kExampleCompiled);
  EXPECT_EQ(project.folder.read(folders + "GAME.CER"), kOldLog);
}

INSTANTIATE_TEST_SUITE_P(Buffers, KvatWithoutMemoryToRemoveTheLog, testing::Values(NameFault{"LogRemoval", 7, ""}),
                         [](const testing::TestParamInfo<NameFault>& param) { return std::string(param.param.name); });

// A standard output that takes nothing fails the run; the files are written
// as in any other run.
class KvatWithoutConsole : public testing::TestWithParam<test_support::OutputFault> {};

TEST_P(KvatWithoutConsole, FailsTheRunButWritesEveryFile) {
  Project clean;
  EXPECT_EQ(clean.runUnder(GetParam().options).status, 1);
  EXPECT_EQ(clean.folder.read("GAME.CXT"), kExampleCompiled);
  EXPECT_FALSE(clean.folder.exists("GAME.CER"));

  // More messages than the console holds back, so that it writes (and fails)
  // in the middle of the pass, while the log is open.
  Project normal(sourceWithErrors(1500));
  normal.runUnder({});
  Project faulty(sourceWithErrors(1500));
  EXPECT_EQ(faulty.runUnder(GetParam().options).status, 1);
  EXPECT_EQ(faulty.folder.read("GAME.CER"), normal.folder.read("GAME.CER"));
  EXPECT_EQ(faulty.folder.read("GAME.CXT"), kOldCompiled);
}

INSTANTIATE_TEST_SUITE_P(Outputs, KvatWithoutConsole, testing::ValuesIn(test_support::kOutputFaults),
                         [](const testing::TestParamInfo<test_support::OutputFault>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
