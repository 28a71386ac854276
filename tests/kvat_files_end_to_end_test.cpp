// kvat among the files that a user in a shared folder or a script may meet
// in the places of NAME.CER and NAME.CXT: links, FIFOs, devices, modes and
// umasks, folders that take no new file, names as long as the host allows.
// POSIX hosts, which have them all; runs as another user go through
// fault_runner.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <pwd.h>
#include <ostream>
#include <set>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using test_support::console;
using test_support::toolLines;
using test_support::kConsoleBanner;
using test_support::kExampleCompiled;
using test_support::kExampleReference;
using test_support::kExampleSource;
using test_support::kLogBanner;
using test_support::RunResult;
using test_support::runTool;
using test_support::ScratchFolder;
using test_support::SharedProgram;
namespace fs = std::filesystem;

const std::string kErrorSource = "[abc]\n";
const std::string kErrorLog = kLogBanner + "\r\n GAME.TXT (1) Error: Syntax error in line [abc]";
const std::string kVictim = "a file that must stay as it is";

std::string compiling() { return kConsoleBanner + "\ncompiling: GAME.TXT"; }

std::string errorRun() { return console(compiling() + "\n GAME.TXT(1): Error: Syntax error in line [abc]"); }

std::string success() {
  return console(compiling() +
                 "\n\n\nsuccessfully compiled, writing .CXT File: GAME.CXT"
                 "\n                              Textlength: 20 bytes\n\n");
}

// A project folder: game.txt (clean, or with one error) and game.ref.
struct Project {
  explicit Project(const std::string& source = kExampleSource) {
    folder.write("game.txt", source);
    folder.write("game.ref", kExampleReference);
  }


  fs::path at(const std::string& name) const { return folder.path() / name; }

  // Runs kvat (or `program`, a copy of it) on game.txt through fault_runner
  // with `options`.
  RunResult run(const std::vector<std::string>& options = {}, const std::string& program = KVAT_PROGRAM) const {
    return test_support::runUnderFault(FAULT_RUNNER, folder, options, program, {"game.txt"});
  }

  ScratchFolder folder;
};

fs::perms permissionsOf(const fs::path& path) { return fs::symlink_status(path).permissions(); }

void makeFifo(const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }

void makeWritableByAll(const fs::path& path) { fs::permissions(path, fs::perms::all & ~fs::perms::owner_exec &
                                                                         ~fs::perms::group_exec & ~fs::perms::others_exec); }

// What stands in the place of a file kvat writes, and what must stay.
struct Occupant {
  const char* name;
  std::function<void(const Project&, const std::string&)> prepare;  // puts it in the place named
};

void PrintTo(const Occupant& occupant, std::ostream* out) { *out << occupant.name; }

// A file outside the project folder's reach, holding kVictim: its link in
// the subfolder "keep".
void writeVictim(const Project& project) {
  project.folder.write("keep/victim", kVictim);
}

const Occupant kLinks[] = {
    {"SymbolicLink",
     [](const Project& p, const std::string& name) {
       writeVictim(p);
       fs::create_symlink("keep/victim", p.at(name));
     }},
    {"HardLink",
     [](const Project& p, const std::string& name) {
       writeVictim(p);
       fs::create_hard_link(p.at("keep/victim"), p.at(name));
     }},
    // A link is replaced whatever it leads to, if anywhere.
    {"LinkToAFifo",
     [](const Project& p, const std::string& name) {
       writeVictim(p);
       makeFifo(p.at("pipe"));
       fs::create_symlink("pipe", p.at(name));
     }},
    {"LinkToADevice",
     [](const Project& p, const std::string& name) {
       writeVictim(p);
       fs::create_symlink("/dev/null", p.at(name));
     }},
    {"LinkToItself",
     [](const Project& p, const std::string& name) {
       writeVictim(p);
       fs::create_symlink(name, p.at(name));
     }},
    {"LinkLoop",
     [](const Project& p, const std::string& name) {
       writeVictim(p);
       fs::create_symlink("loop", p.at(name));
       fs::create_symlink(name, p.at("loop"));
     }},
    {"DanglingLink",
     [](const Project& p, const std::string& name) {
       writeVictim(p);
       fs::create_symlink("keep/missing", p.at(name));
     }},
};

// A file kvat writes, and the run that writes it.
struct WrittenFile {
  const char* name;
  std::string source;
  int status;
  std::string output;
  std::string content;
};

void PrintTo(const WrittenFile& file, std::ostream* out) { *out << file.name; }

const WrittenFile kWrittenFiles[] = {
    {"GAME.CER", kErrorSource, 1, errorRun(), kErrorLog},
    {"GAME.CXT", kExampleSource, 0, success(), kExampleCompiled},
};

class KvatFileInPlaceOfALink : public testing::TestWithParam<std::tuple<WrittenFile, Occupant>> {};

TEST_P(KvatFileInPlaceOfALink, ReplacesTheLinkAndLeavesWhatItLinksTo) {
  const auto& [file, occupant] = GetParam();
  Project project(file.source);
  occupant.prepare(project, file.name);
  RunResult run = project.run();
  EXPECT_EQ(run.status, file.status);
  EXPECT_EQ(run.output, file.output);
  // Read only once it is a file: a link to a FIFO left in place would hang the read.
  ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(project.at(file.name))));
  EXPECT_EQ(project.folder.read(file.name), file.content);
  EXPECT_EQ(project.folder.read("keep/victim"), kVictim);
  if (project.folder.exists("pipe")) {
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(project.at("pipe"))));
  }
  EXPECT_FALSE(project.folder.exists("keep/missing"));
}

INSTANTIATE_TEST_SUITE_P(Links, KvatFileInPlaceOfALink,
                         testing::Combine(testing::ValuesIn(kWrittenFiles), testing::ValuesIn(kLinks)),
                         [](const testing::TestParamInfo<std::tuple<WrittenFile, Occupant>>& param) {
                           std::string file = std::get<0>(param.param).name;
                           return file.substr(file.size() - 3) + std::get<1>(param.param).name;
                         });

TEST(KvatLog, ALinkToTheSourceIsReplacedAndTheSourceStays) {
  Project project(kErrorSource);
  fs::create_symlink("game.txt", project.at("GAME.CER"));
  RunResult run = project.run();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, errorRun());
  EXPECT_EQ(project.folder.read("game.txt"), kErrorSource);
  EXPECT_EQ(project.folder.read("GAME.CER"), kErrorLog);
}

// The messages of a run: kvat's console on its standard output, a tool's
// messages on its standard error, beside nothing on its standard output.
std::string messagesOf(const std::string& program, const RunResult& run) {
  if (program == KVAT_PROGRAM) return run.output;
  return run.output.empty() ? run.errors : "standard output: " + run.output;
}

// A source name that leads to the file in the place of a file the run
// writes: that file is refused under its own name, and the source stays.
struct SourceInPlace {
  const char* name;
  const char* file;  // the file in whose place the source stands
  std::string program;
  std::vector<std::string> arguments;
  std::string source;
  std::string output;
};

void PrintTo(const SourceInPlace& c, std::ostream* out) { *out << c.name; }

class SourceThatIsTheOutput : public testing::TestWithParam<SourceInPlace> {};

TEST_P(SourceThatIsTheOutput, IsNeverWritten) {
  const SourceInPlace& c = GetParam();
  Project project(c.source);
  fs::rename(project.at("game.txt"), project.at(c.file));
  fs::create_symlink(c.file, project.at("game.txt"));
  std::set<std::string> before = project.folder.entries();
  RunResult run = runTool(c.program, c.arguments, project.folder.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(messagesOf(c.program, run), c.output);
  EXPECT_EQ(project.folder.read(c.file), c.source);
  EXPECT_EQ(project.folder.entries(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SourceThatIsTheOutput,
    testing::Values(SourceInPlace{"KvatLog", "GAME.CER", KVAT_PROGRAM, {"game.txt"}, kErrorSource,
                                  console(compiling() + "\n FATAL Error: unable to open GAME.CER")},
                    SourceInPlace{"KvatCompiledFile", "GAME.CXT", KVAT_PROGRAM, {"game.txt"}, kExampleSource,
                                  success() + console("\n FATAL Error: unable to open file GAME.CXT")},
                    SourceInPlace{"KvatrefReferenceFile", "game.ref", KVATREF_PROGRAM, {"--force", "game.txt"},
                                  kExampleSource, toolLines("\n FATAL Error: unable to open file GAME.REF")}),
    [](const testing::TestParamInfo<SourceInPlace>& param) { return std::string(param.param.name); });

// A source that is a FIFO is read once: the compiled file is told from it by
// the file it has open, so the run never waits for a second writer.
TEST(KvatCompiledFile, ASourceThatIsAFifoIsReadOnce) {
  Project project;
  fs::remove(project.at("game.txt"));
  makeFifo(project.at("game.txt"));
  std::thread writer([&project] {
    int handle = ::open(project.at("game.txt").c_str(), O_WRONLY | O_CLOEXEC);
    if (handle < 0) return;
    EXPECT_EQ(::write(handle, kExampleSource.data(), kExampleSource.size()),
              static_cast<ssize_t>(kExampleSource.size()));
    ::close(handle);
  });
  RunResult run = runTool("/usr/bin/timeout", {"10", KVAT_PROGRAM, "game.txt"}, project.folder.path());
  // A writer still waiting for a reader goes on once one opens.
  int unblock = ::open(project.at("game.txt").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  writer.join();
  if (unblock >= 0) ::close(unblock);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, success());
  EXPECT_EQ(project.folder.read("GAME.CXT"), kExampleCompiled);
}

const Occupant kNoFiles[] = {
    {"Fifo", [](const Project& p, const std::string& name) { makeFifo(p.at(name)); }},
    {"Folder", [](const Project& p, const std::string& name) { fs::create_directory(p.at(name)); }},
};

class KvatLogInPlaceOfNoFile : public testing::TestWithParam<Occupant> {};

TEST_P(KvatLogInPlaceOfNoFile, IsRefusedAtOnce) {
  Project project(kErrorSource);
  GetParam().prepare(project, "GAME.CER");
  std::set<std::string> before = project.folder.entries();
  fs::file_type type = fs::symlink_status(project.at("GAME.CER")).type();
  RunResult run = project.run();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, console(compiling() + "\n FATAL Error: unable to open GAME.CER"));
  EXPECT_EQ(fs::symlink_status(project.at("GAME.CER")).type(), type);
  EXPECT_EQ(project.folder.entries(), before);
}

INSTANTIATE_TEST_SUITE_P(Names, KvatLogInPlaceOfNoFile, testing::ValuesIn(kNoFiles),
                         [](const testing::TestParamInfo<Occupant>& param) { return std::string(param.param.name); });

// The modes of new files: 0666 less the umask, for the compiled file and the
// log alike.
class KvatNewFiles : public testing::TestWithParam<std::pair<const char*, fs::perms>> {};

TEST_P(KvatNewFiles, TakeTheModeTheUmaskGives) {
  const auto& [mask, mode] = GetParam();
  Project clean;
  ASSERT_EQ(clean.run({"--umask", mask}).status, 0);
  EXPECT_EQ(permissionsOf(clean.at("GAME.CXT")), mode);
  Project failing(kErrorSource);
  ASSERT_EQ(failing.run({"--umask", mask}).status, 1);
  EXPECT_EQ(permissionsOf(failing.at("GAME.CER")), mode);
}

INSTANTIATE_TEST_SUITE_P(
    Masks, KvatNewFiles,
    testing::Values(std::pair{"022", static_cast<fs::perms>(0644)}, std::pair{"002", static_cast<fs::perms>(0664)},
                    std::pair{"077", static_cast<fs::perms>(0600)}),
    [](const testing::TestParamInfo<std::pair<const char*, fs::perms>>& param) {
      return "Umask" + std::string(param.param.first);
    });

TEST(KvatCompiledFile, AReplacedFileKeepsItsPermissionsButNoSetIdOrStickyBit) {
  Project project;
  project.folder.write("GAME.CXT", "old");
  ASSERT_EQ(::chmod(project.at("GAME.CXT").c_str(), 07751), 0);
  ASSERT_EQ(project.run().status, 0);
  EXPECT_EQ(project.folder.read("GAME.CXT"), kExampleCompiled);
  EXPECT_EQ(permissionsOf(project.at("GAME.CXT")), static_cast<fs::perms>(0751));
}

TEST(KvatCompiledFile, ALinkToASetIdProgramBecomesAPlainFile) {
  Project project;
  project.folder.write("keep/program", kVictim);
  ASSERT_EQ(::chmod(project.at("keep/program").c_str(), 06755), 0);
  fs::create_symlink("keep/program", project.at("GAME.CXT"));
  ASSERT_EQ(project.run().status, 0);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(project.at("GAME.CXT"))));
  EXPECT_EQ(project.folder.read("GAME.CXT"), kExampleCompiled);
  EXPECT_EQ(permissionsOf(project.at("GAME.CXT")), static_cast<fs::perms>(0755));
  EXPECT_EQ(project.folder.read("keep/program"), kVictim);
  EXPECT_EQ(permissionsOf(project.at("keep/program")), static_cast<fs::perms>(06755));
}

// Deciding whether NAME.CXT may be written opens nothing in its place for
// writing: the host reports every file opened for writing and closed again.
struct WatchedTarget {
  const char* name;
  bool fifo;  // a FIFO with a reader, else a regular file
  bool linked;  // reached through a symbolic link named GAME.CXT
};

void PrintTo(const WatchedTarget& target, std::ostream* out) { *out << target.name; }

// Whether the inotify instance `events` has seen a file opened for writing
// closed (it also reports the removal of a replaced file, which is no fault).
bool closedAfterWriting(int events) {
  alignas(inotify_event) char buffer[8192];
  ssize_t got = ::read(events, buffer, sizeof buffer);
  for (ssize_t at = 0; at < got;) {
    const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
    if ((event->mask & IN_CLOSE_WRITE) != 0) return true;
    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
  }
  return false;
}

class KvatProbe : public testing::TestWithParam<WatchedTarget> {};

TEST_P(KvatProbe, OpensNothingForWriting) {
  const WatchedTarget& target = GetParam();
  Project project;
  fs::path watched = project.at(target.linked ? "watched" : "GAME.CXT");
  if (target.fifo) {
    makeFifo(watched);
  } else {
    project.folder.write(watched.filename().string(), "old");
  }
  if (target.linked) fs::create_symlink("watched", project.at("GAME.CXT"));
  int reader = target.fifo ? ::open(watched.c_str(), O_RDONLY | O_NONBLOCK) : -1;
  int events = ::inotify_init1(IN_NONBLOCK);
  ASSERT_GE(events, 0);
  ASSERT_GE(::inotify_add_watch(events, watched.c_str(), IN_CLOSE_WRITE), 0);

  RunResult run = project.run();
  EXPECT_FALSE(closedAfterWriting(events)) << "the place of GAME.CXT was opened for writing";
  ::close(events);
  if (reader >= 0) ::close(reader);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, success());
  ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(project.at("GAME.CXT"))));
  EXPECT_EQ(project.folder.read("GAME.CXT"), kExampleCompiled);
}

INSTANTIATE_TEST_SUITE_P(Targets, KvatProbe,
                         testing::Values(WatchedTarget{"File", false, false}, WatchedTarget{"LinkToAFile", false, true},
                                         WatchedTarget{"LinkToAFifo", true, true}),
                         [](const testing::TestParamInfo<WatchedTarget>& param) {
                           return std::string(param.param.name);
                         });

TEST(KvatCompiledFile, NamesOfAnyLengthTheHostAcceptsWork) {
  // 255 bytes, the longest name a folder entry may have here.
  const std::string stem(251, 'g');
  ScratchFolder folder;
  folder.write(stem + ".txt", kExampleSource);
  folder.write(stem + ".ref", kExampleReference);
  const std::string upper(251, 'G');
  RunResult run = runTool(KVAT_PROGRAM, {stem + ".txt"}, folder.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, console(kConsoleBanner + "\ncompiling: " + upper + ".TXT" +
                                "\n\n\nsuccessfully compiled, writing .CXT File: " + upper + ".CXT" +
                                "\n                              Textlength: 20 bytes\n\n"));
  EXPECT_EQ(folder.read(upper + ".CXT"), kExampleCompiled);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 3);
}

// In a folder that takes no new file, run by a user who may not write the
// folder, the writable regular files in the places of the log and the
// compiled file are written in place; nothing else is.
struct InPlaceCase {
  const char* name;
  std::string source;
  std::function<void(const Project&)> prepare;  // the files in place, before the folder is closed
  std::vector<std::string> options;             // more options of fault_runner
  int status;
  std::string output;
  std::string log;       // what GAME.CER holds afterwards
  std::string compiled;  // what GAME.CXT holds afterwards
};

void PrintTo(const InPlaceCase& c, std::ostream* out) { *out << c.name; }

class KvatInAFolderThatTakesNoNewFile : public testing::TestWithParam<InPlaceCase> {};

TEST_P(KvatInAFolderThatTakesNoNewFile, WritesOnlyWritableRegularFilesInPlace) {
  const InPlaceCase& c = GetParam();
  Project project(c.source);
  writeVictim(project);
  makeWritableByAll(project.at("keep/victim"));
  c.prepare(project);
  std::set<std::string> before = project.folder.entries();
  test_support::ReadOnlyFolder readOnly(project.folder.path());
  // The superuser may write anywhere; the run is another user's then, who
  // starts a copy of kvat (the build may lie in a folder closed to others).
  SharedProgram kvat(KVAT_PROGRAM);
  if (::geteuid() == 0 && !kvat.obstacle().empty()) GTEST_SKIP() << kvat.obstacle();
  std::vector<std::string> options = c.options;
  options.insert(options.begin(), "--unprivileged");
  RunResult run = project.run(options, kvat.path());
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.output, c.output);
  EXPECT_EQ(project.folder.read("GAME.CER"), c.log);
  EXPECT_EQ(project.folder.read("GAME.CXT"), c.compiled);
  EXPECT_EQ(project.folder.read("keep/victim"), kVictim);
  EXPECT_EQ(project.folder.entries(), before);
}

void writableFile(const Project& project, const std::string& name, const std::string& bytes) {
  project.folder.write(name, bytes);
  makeWritableByAll(project.at(name));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KvatInAFolderThatTakesNoNewFile,
    testing::Values(
        InPlaceCase{"LogWithErrors", kErrorSource, [](const Project& p) { writableFile(p, "GAME.CER", "old log"); },
                    {}, 1, errorRun(), kErrorLog, ""},
        InPlaceCase{"LogWithOtherLink", kErrorSource,
                    [](const Project& p) { fs::create_hard_link(p.at("keep/victim"), p.at("GAME.CER")); }, {}, 1,
                    console(compiling() + "\n FATAL Error: unable to open GAME.CER"), kVictim, ""},
        // The log of a clean pass cannot be removed here; it is left empty.
        InPlaceCase{"CompiledFile", kExampleSource,
                    [](const Project& p) {
                      writableFile(p, "GAME.CER", "old log");
                      writableFile(p, "GAME.CXT", "old compiled file");
                    },
                    {}, 0, success(), "", kExampleCompiled},
        InPlaceCase{"CompiledFileWithOtherLink", kExampleSource,
                    [](const Project& p) {
                      writableFile(p, "GAME.CER", "old log");
                      fs::create_hard_link(p.at("keep/victim"), p.at("GAME.CXT"));
                    },
                    {}, 1, success() + console("\n FATAL Error: unable to open file GAME.CXT"), "", kVictim},
        InPlaceCase{"CompiledFileThroughALink", kExampleSource,
                    [](const Project& p) {
                      writableFile(p, "GAME.CER", "old log");
                      fs::create_symlink("keep/victim", p.at("GAME.CXT"));
                    },
                    {}, 1, success() + console("\n FATAL Error: unable to open file GAME.CXT"), "", kVictim},
        InPlaceCase{"CompiledFileOnAFullDisk", kExampleSource,
                    [](const Project& p) {
                      writableFile(p, "GAME.CER", "");
                      writableFile(p, "GAME.CXT", "old compiled file");
                    },
                    {"--fsize", "10"}, 1, success() + console("\n FATAL Error: can't write file GAME.CXT"), "",
                    kExampleCompiled.substr(0, 10)}),
    [](const testing::TestParamInfo<InPlaceCase>& param) { return std::string(param.param.name); });

// A shared folder where anyone may make files but only their owners may
// remove or rename over them (sticky, like /tmp). A file that another user
// put in the place of one the run writes, open to all, would let that user
// read what is written (texts, and source lines quoted in the log): it is
// refused under its own name and stays as it was, whoever runs the program;
// the caller's own file there is replaced as anywhere.
struct StickyCase {
  const char* name;
  const char* file;  // planted before the run, writable by all
  std::string program;
  std::vector<std::string> arguments;
  std::string source;
  bool othersFile;  // the file is another user's, else the caller's
  int status;
  std::string output;
  std::string content;  // what the file holds afterwards
};

void PrintTo(const StickyCase& c, std::ostream* out) { *out << c.name; }

class InASharedStickyFolder : public testing::TestWithParam<std::tuple<StickyCase, bool>> {};

TEST_P(InASharedStickyFolder, AnotherUsersFileIsNeverWritten) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser, to give files to another user";
  constexpr uid_t kOtherUser = 65533;
  const auto& [c, unprivileged] = GetParam();
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  uid_t caller = unprivileged ? nobody->pw_uid : 0;
  // nobody starts a copy of the program (the build may lie in a folder
  // closed to others).
  SharedProgram program(c.program);
  if (unprivileged && !program.obstacle().empty()) GTEST_SKIP() << program.obstacle();
  Project project(c.source);
  writableFile(project, c.file, "planted");
  uid_t owner = c.othersFile ? kOtherUser : caller;
  ASSERT_EQ(::lchown(project.at(c.file).c_str(), owner, owner), 0);
  fs::permissions(project.folder.path(), fs::perms::all | fs::perms::sticky_bit);
  std::set<std::string> before = project.folder.entries();
  std::vector<std::string> options;
  if (unprivileged) options.push_back("--unprivileged");
  RunResult run = test_support::runUnderFault(FAULT_RUNNER, project.folder, options,
                                              unprivileged ? program.path() : c.program, c.arguments);
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(messagesOf(c.program, run), c.output);
  EXPECT_EQ(project.folder.read(c.file), c.content);
  EXPECT_EQ(project.folder.entries(), before);
  if (c.othersFile) {
    struct stat info;
    ASSERT_EQ(::lstat(project.at(c.file).c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, kOtherUser);
    EXPECT_EQ(permissionsOf(project.at(c.file)), static_cast<fs::perms>(0666));
  }
}

const StickyCase kStickyCases[] = {
    {"Log", "GAME.CER", KVAT_PROGRAM, {"game.txt"}, kErrorSource, true, 1,
     console(compiling() + "\n FATAL Error: unable to open GAME.CER"), "planted"},
    // The log is begun before the pass, so a clean pass is refused as well.
    {"LogOfACleanPass", "GAME.CER", KVAT_PROGRAM, {"game.txt"}, kExampleSource, true, 1,
     console(compiling() + "\n FATAL Error: unable to open GAME.CER"), "planted"},
    {"CompiledFile", "GAME.CXT", KVAT_PROGRAM, {"game.txt"}, kExampleSource, true, 1,
     success() + console("\n FATAL Error: unable to open file GAME.CXT"), "planted"},
    {"ReferenceFile", "game.ref", KVATREF_PROGRAM, {"--force", "game.txt"}, kExampleSource, true, 1,
     toolLines("\n FATAL Error: unable to open file GAME.REF"), "planted"},
    {"CallersOwnCompiledFile", "GAME.CXT", KVAT_PROGRAM, {"game.txt"}, kExampleSource, false, 0, success(),
     kExampleCompiled},
};

INSTANTIATE_TEST_SUITE_P(Cases, InASharedStickyFolder,
                         testing::Combine(testing::ValuesIn(kStickyCases), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<StickyCase, bool>>& param) {
                           return std::string(std::get<0>(param.param).name) +
                                  (std::get<1>(param.param) ? "AsNobody" : "AsTheSuperuser");
                         });

}  // namespace
