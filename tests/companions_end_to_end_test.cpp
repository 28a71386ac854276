// parclear and scrclear as programs: exit statuses, console bytes and the
// files they leave, in scratch folders. scrclear meets fake interpreters
// (made as the host allows) that note which copy of them ran, with which
// arguments and environment, and end with a chosen code.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/host_expectations.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using test_support::RunResult;
using test_support::runTool;
using test_support::ScratchFolder;
using test_support::SharedProgram;

const std::string kParclear = PARCLEAR_PROGRAM;
const std::string kScrclear = SCRCLEAR_PROGRAM;
const std::string kStandIn = STAND_IN_PROGRAM;  // empty where the host has an interpreter of its own
// Where a copy of scrclear in the scratch folder's "bin" looks for the stand-in.
const std::string kStandInOfCopy =
    fs::path("bin/" STAND_IN_FROM_PROGRAM).lexically_normal().generic_string();

const std::string kChattr = host_expectations::kImmutableFlagProgram;  // empty: none
const std::string kSetpriv = "/usr/bin/setpriv";

// Content given to the files the parclear tests put down. Tests that expect par.xxx to survive
// read it back, so a file that was emptied or rewritten is told apart from one left alone.
constexpr char kParameters[] = "NAME=DEMO.TXT\r\n";
constexpr char kClearScreen[] = "\x1b[H\x1b[2J\x1b[3J";

// Every file below the folder, by its name relative to it.
std::set<std::string> filesIn(const ScratchFolder& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
    // Folders are left out, so an empty one never shows in a comparison. The generic form has '/'
    // on every host, which lets expected names such as "sub/par.xxx" be written one way.
    if (!entry.is_directory()) names.insert(fs::relative(entry.path(), folder.path()).generic_string());
  }
  return names;
}

// ---- parclear ----

struct ParclearCase {
  const char* what;
  // Names relative to the scratch folder; each file gets kParameters as its content.
  std::vector<std::string> before;
  std::vector<std::string> arguments;
  // The exact set of files left, so both a file wrongly removed and one wrongly added fail the
  // case.
  std::set<std::string> after;
};

// Each case fills a new folder, runs parclear with that folder as its current one and compares the
// whole set of files afterwards. The status is 0 whether or not there was a file to remove, so the
// file set is what tells the two apart.
TEST(Parclear, RemovesOnlyTheCurrentFoldersFileAndPrintsNothing) {
  const ParclearCase cases[] = {
      {"absent: nothing changes", {"par.xxx.bak", "par.xx", "sub/par.xxx"}, {}, {"par.xxx.bak", "par.xx", "sub/par.xxx"}},
      {"present: removed, neighbours and another folder's copy stay",
       {"par.xxx", "notes.txt", "sub/par.xxx"},
       {},
       {"notes.txt", "sub/par.xxx"}},
      {"listed in capitals: the same file", {"PAR.XXX", "notes.txt"}, {}, {"notes.txt"}},
      {"arguments, file names among them, are ignored",
       {"par.xxx", "notes.txt", "sub/par.xxx"},
       {"notes.txt", "sub/par.xxx", "/?"},
       {"notes.txt", "sub/par.xxx"}},
      {"options other than --help and --version are ignored", {"par.xxx"}, {"-h", "--help"}, {}},
      {"so is --help after another argument", {"par.xxx"}, {"--HELP", "--help"}, {}},
  };
  for (const ParclearCase& c : cases) {
    ScratchFolder folder;
    // Names such as "sub/par.xxx" rely on write to make the folder that is missing.
    for (const std::string& name : c.before) folder.write(name, kParameters);
    RunResult result = runTool(kParclear, c.arguments, folder.path());
    EXPECT_EQ(result.status, 0) << c.what;
    EXPECT_EQ(result.output, "") << c.what;
    EXPECT_EQ(filesIn(folder), c.after) << c.what;
  }
}

// Asked for help or the version, either program answers on the standard
// output and does nothing else: par.xxx stays, no interpreter runs.
TEST(Companions, HelpAndVersionAnswerAndDoNothingElse) {
  struct Case {
    std::string program;
    std::string argument;
    std::string output;  // the whole of it for --help, its first line for --version
  };
  const Case cases[] = {
      {kParclear, "--help",
       "usage: parclear\n"
       "       removes par.xxx from the current folder when it can be opened;\n"
       "       arguments are ignored; a first --help or --version is answered\n"},
      {kParclear, "--version", "parclear " KVAT_RELEASE "\n"},
      {kScrclear, "--help",
       "usage: scrclear\n"
       "       clears the screen: the command interpreter (COMSPEC, else command.com)\n"
       "       runs cls; arguments are ignored; a first --help or --version is answered\n"},
      {kScrclear, "--version", "scrclear " KVAT_RELEASE "\n"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    folder.write("par.xxx", kParameters);
    // A working interpreter is put where COMSPEC points, so a scrclear that went on to clear the
    // screen would leave "record" behind. Its code is 0, so the status alone would not show that
    // it ran; the missing record does.
    host_expectations::makeFakeInterpreter(folder.file("command.com"), "command.com", folder.file("record"), 0);
    std::vector<std::string> environment{"COMSPEC=" + folder.file("command.com")};
    RunResult result = runTool(c.program, {c.argument}, folder.path(), environment);
    EXPECT_EQ(result.status, 0) << c.program << " " << c.argument;
    // For --version the output is cut to the length of the expected first line, so later lines may
    // change freely. Output shorter than that is left whole and then fails the comparison.
    std::string shown = c.argument == "--help" ? result.output : result.output.substr(0, c.output.size());
    EXPECT_EQ(shown, c.output) << c.program << " " << c.argument;
    EXPECT_EQ(folder.read("par.xxx"), kParameters) << c.program << " " << c.argument;
    EXPECT_FALSE(folder.exists("record")) << c.program << " " << c.argument;
  }
}

// The presence test opens without waiting for a writer; a parclear that waited
// would be ended by the time limit (status 124).
TEST(Parclear, AFifoOfThatNameCountsAsAFileAndIsRemoved) {
  ScratchFolder folder;
  const std::string timeLimit = host_expectations::kTimeLimitProgram;
  if (timeLimit.empty() || !fs::exists(timeLimit)) GTEST_SKIP() << "no program to put a time limit on a run";
  if (!host_expectations::makeFifo(folder.file("par.xxx"))) GTEST_SKIP() << "no FIFOs here";
  folder.write("notes.txt", kParameters);

  // Nobody opens the FIFO for writing, so an open for reading that waits would never return. The
  // limit program takes the time first and then the program to run, and passes on the status of a
  // run that ends in time, which is why 0 is expected here.
  RunResult result = runTool(timeLimit, {"60", kParclear}, folder.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(filesIn(folder), std::set<std::string>{"notes.txt"});
}

// rw-r--r--
constexpr fs::perms kReadable = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read;
// rwxr-xr-x
constexpr fs::perms kOpenToAll = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec;

// What a failed removal must look like: the status is 255, which is -1 cut to 8 bits, nothing is
// printed, and the file still has its content. `name` is relative to the scratch folder, not to
// the folder that parclear ran in.
void expectRefused(const RunResult& result, const ScratchFolder& folder, const std::string& name) {
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(folder.read(name), kParameters);
}

TEST(Parclear, ARemovalThatTheFolderForbidsEndsWith255) {
  if (!host_expectations::kFolderPermissionsGuardRemoval) GTEST_SKIP() << "folder permissions do not guard files here";
  // The superuser may remove files whatever the folder's permissions say, so with all rights the
  // removal would succeed and prove nothing. The rights are then given up for the run of parclear
  // alone; the test keeps its own to set up the folder.
  bool dropRights = host_expectations::hasAllRights();
  if (dropRights && !fs::exists(kSetpriv)) GTEST_SKIP() << "all rights, and no " << kSetpriv << " to give them up";

  ScratchFolder scratch;
  scratch.write("locked/par.xxx", kParameters);
  // Run as "nobody", who starts a copy of parclear (the build may lie in a
  // folder closed to others) and must be able to read the file.
  SharedProgram shared(kParclear);
  // Without rights to give up, parclear is run directly with no arguments. Otherwise the program
  // becomes setpriv, and parclear's copy moves to the end of its arguments.
  std::string program = kParclear;
  std::vector<std::string> arguments;
  if (dropRights) {
    if (!shared.obstacle().empty()) GTEST_SKIP() << shared.obstacle();
    program = kSetpriv;
    // Both the user and the group change, and the supplementary groups are dropped, so that no
    // remaining group membership lets the new user write to the folder. The last argument is the
    // program that setpriv starts.
    arguments = {"--reuid=65534", "--regid=65534", "--clear-groups", shared.path()};
    // The new user needs to pass through the scratch folder to reach "locked".
    fs::permissions(scratch.path(), kOpenToAll);
    // A par.xxx that cannot be opened counts as absent to parclear, so without read permission for
    // others the run would not get as far as the removal that this test is about.
    fs::permissions(scratch.file("locked/par.xxx"), kReadable);
  }
  // Locked last, since par.xxx had to be written into the folder first. Being declared after
  // `scratch`, it is destroyed before it, while the folder still exists.
  test_support::ReadOnlyFolder locked(scratch.file("locked"));

  expectRefused(runTool(program, arguments, scratch.file("locked")), scratch, "locked/par.xxx");
}

TEST(Parclear, AFileWithoutWritePermissionGivesTheHostsResult) {
  ScratchFolder scratch;
  scratch.write("par.xxx", kParameters);
  // The write permission is taken from owner, group and others; the read permission stays, so the
  // file can still be opened for reading.
  fs::permissions(scratch.file("par.xxx"), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  RunResult result = runTool(kParclear, {}, scratch.path());
  // Hosts differ here: some let the folder's permissions decide about a removal, others refuse to
  // remove a file that is read-only. The expected status therefore comes from the host's own
  // expectations.
  EXPECT_EQ(result.status, host_expectations::kReadOnlyParameterFileStatus);
  EXPECT_EQ(result.output, "");
  // Ties the file to the status whichever result the host gives: it must still be there when the
  // status is 255 and be gone otherwise.
  EXPECT_EQ(scratch.exists("par.xxx"), result.status == 255);
}

TEST(Parclear, RemovingAnImmutableFileEndsWith255) {
  ScratchFolder scratch;
  scratch.write("par.xxx", kParameters);
  // The order of the conditions matters: the program must be named and present before it is run.
  // The last condition also does the work, since running it sets the flag; past this block par.xxx
  // is immutable.
  if (kChattr.empty() || !fs::exists(kChattr) || runTool(kChattr, {"+i", "par.xxx"}, scratch.path()).status != 0) {
    GTEST_SKIP() << "no immutable files here (no chattr, no right to set the flag, or a file system without it)";
  }
  // The flag must go again, or the scratch folder could not be removed.
  struct MadeMutableAtTheEnd {
    const ScratchFolder& scratch;
    // Runs on every way out of the test, failed expectations included. The object is declared
    // after `scratch`, so this happens before the scratch folder's own destructor.
    ~MadeMutableAtTheEnd() { runTool(kChattr, {"-i", "par.xxx"}, scratch.path()); }
  } mutableAtTheEnd{scratch};

  expectRefused(runTool(kParclear, {}, scratch.path()), scratch, "par.xxx");
}

// ---- scrclear ----

enum class Kind {
  kInterpreter,  // a fake interpreter that ends with `code`
  kNotRunnable,  // marked executable, but no program
  // Holds a script that would end with 0, so if it were run after all, the status would be 0 and
  // not the expected 255.
  kNotExecutable,
  kFolder,
};

struct Entry {
  const char* name;  // relative to the scratch folder
  Kind kind;
  // Used for kInterpreter alone; the other kinds never get to end with a code.
  int code = 0;
};

struct ClearCase {
  const char* what;
  std::vector<Entry> entries;
  const char* comspec;  // nullptr: unset; '@' stands for the scratch folder
  const char* path;     // likewise; ':' stands for the host's list separator
  std::vector<std::string> arguments;
  int status;
  // Must be spelled exactly as the entry's name, because the fake interpreter records the name it
  // was given when it was made.
  const char* ran;  // the interpreter that must have run; nullptr: none
};

// Copies the text character by character, replacing the two placeholders. With the scratch folder
// /tmp/s and the separator ';', "@/p1:@/p2" becomes "/tmp/s/p1;/tmp/s/p2". Inserted text is not
// looked at again, so a ':' within the folder's own path stays as it is. The text must not be
// null; callers leave out an unset variable before they get here.
std::string expand(const char* text, const ScratchFolder& scratch) {
  std::string expanded;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == '@') {
      expanded += scratch.path().string();
    } else if (*c == ':') {
      expanded += host_expectations::kPathListSeparator;
    } else {
      expanded += *c;
    }
  }
  return expanded;
}

// A fake interpreter notes its name, its arguments and KVAT_MARK, each
// followed by '|', in the file "record".
void makeEntry(const ScratchFolder& scratch, const Entry& entry) {
  switch (entry.kind) {
    case Kind::kInterpreter:
      // Every interpreter of a case writes to the same record, so the name noted in it is what
      // tells them apart.
      host_expectations::makeFakeInterpreter(scratch.file(entry.name), entry.name, scratch.file("record"), entry.code);
      break;
    case Kind::kNotRunnable:
      scratch.write(entry.name, "cls\r\n");
      // The permissions say that the file may be run while its content is no program, so the
      // failure comes from the attempt to start it and not from a permission check.
      fs::permissions(scratch.file(entry.name), kOpenToAll);
      break;
    case Kind::kNotExecutable:
      scratch.write(entry.name, "#!/bin/sh\nexit 0\n");
      break;
    case Kind::kFolder:
      // Makes the parent folders too, which "cwd/command.com" or a nested name may need.
      fs::create_directories(scratch.file(entry.name));
      break;
  }
}

// The cases run a copy of scrclear in the scratch folder's "bin", so that
// the stand-in it finds last is one the case made, or none.
TEST(Scrclear, RunsClsThroughTheInterpreterThatTheSearchFinds) {
  // What a COMSPEC of "dos/shell" leads to when that file has no extension: the file itself where
  // the host tries bare names, otherwise the search goes on to the current folder. The matching
  // codes in the case below are 10 and 3.
  const char* bareFound = host_expectations::kBareComspecTried ? "dos/shell" : "cwd/command.com";
  const bool standInTried = host_expectations::kStandInBesideProgramTried;
  // Within a case the interpreters have different codes, so the status and the record both show
  // which one ran. In the first case 42 is the one COMSPEC names, 3 would mean the current
  // folder's and 4 the one on PATH.
  const ClearCase cases[] = {
      {"COMSPEC names an interpreter: it runs and its code is passed on",
       {{"dos/shell.com", Kind::kInterpreter, 42}, {"cwd/command.com", Kind::kInterpreter, 3},
        {"p1/command.com", Kind::kInterpreter, 4}},
       "@/dos/shell.com", "@/p1", {}, 42, "dos/shell.com"},
      {"COMSPEC names a missing file: the current folder's command.com before PATH's",
       {{"cwd/command.com", Kind::kInterpreter, 0}, {"p1/command.com", Kind::kInterpreter, 4}},
       "@/dos/none.com", "@/p1", {}, 0, "cwd/command.com"},
      {"COMSPEC names a missing folder: likewise",
       {{"cwd/command.com", Kind::kInterpreter, 3}, {"p1/command.com", Kind::kInterpreter, 4}},
       "@/nowhere/shell.com", "@/p1", {}, 3, "cwd/command.com"},
      {"COMSPEC unset: the first PATH folder that has one",
       {{"p1", Kind::kFolder}, {"p2/command.com", Kind::kInterpreter, 5}, {"p3/command.com", Kind::kInterpreter, 6}},
       nullptr, "@/p1:@/p2:@/p3", {}, 5, "p2/command.com"},
      {"a folder named command.com is no interpreter",
       {{"cwd/command.com", Kind::kFolder}, {"p1/command.com", Kind::kInterpreter, 7}},
       nullptr, "@/p1", {}, 7, "p1/command.com"},
      {"a COMSPEC name without extension: .com first",
       {{"dos/shell.com", Kind::kInterpreter, 8}, {"dos/shell.exe", Kind::kInterpreter, 9},
        {"dos/shell", Kind::kInterpreter, 10}},
       "@/dos/shell", nullptr, {}, 8, "dos/shell.com"},
      {"a COMSPEC name without extension: .exe next",
       {{"dos/shell.exe", Kind::kInterpreter, 9}, {"dos/shell", Kind::kInterpreter, 10}},
       "@/dos/shell", nullptr, {}, 9, "dos/shell.exe"},
      {"a COMSPEC name without extension: as it stands where programs have none",
       {{"dos/shell", Kind::kInterpreter, 10}, {"cwd/command.com", Kind::kInterpreter, 3}},
       "@/dos/shell", nullptr, {}, host_expectations::kBareComspecTried ? 10 : 3, bareFound},
      {"COMSPEC in other letter case names the same file",
       {{"dos/shell.com", Kind::kInterpreter, 11}},
       "@/DOS/Shell.COM", nullptr, {}, 11, "dos/shell.com"},
      {"arguments are ignored: the interpreter gets /c cls",
       {{"cwd/command.com", Kind::kInterpreter, 0}},
       nullptr, nullptr, {"/c", "dir", "extra"}, 0, "cwd/command.com"},
      {"no interpreter anywhere: 255",
       {{"p1", Kind::kFolder}},
       "@/dos/none.com", "@/p1", {}, 255, nullptr},
      {"nothing else: the stand-in with the program's private files",
       {{"p1", Kind::kFolder}, {kStandInOfCopy.c_str(), Kind::kInterpreter, 12}},
       "@/dos/none.com", "@/p1", {}, standInTried ? 12 : 255, standInTried ? kStandInOfCopy.c_str() : nullptr},
      {"PATH before the stand-in",
       {{"p1/command.com", Kind::kInterpreter, 4}, {kStandInOfCopy.c_str(), Kind::kInterpreter, 12}},
       nullptr, "@/p1", {}, 4, "p1/command.com"},
      {"COMSPEC names a file that is no program: 255, no fall-back",
       {{"dos/shell.com", Kind::kNotRunnable}, {"cwd/command.com", Kind::kInterpreter, 3},
        {"p1/command.com", Kind::kInterpreter, 4}},
       "@/dos/shell.com", "@/p1", {}, 255, nullptr},
      {"COMSPEC names a file that may not be run: 255, no fall-back",
       {{"dos/shell.com", Kind::kNotExecutable}, {"cwd/command.com", Kind::kInterpreter, 3}},
       "@/dos/shell.com", nullptr, {}, 255, nullptr},
  };
  for (const ClearCase& c : cases) {
    ScratchFolder scratch;
    // Made for every case, because it is the run's current folder even when the case puts nothing
    // into it.
    fs::create_directory(scratch.file("cwd"));
    for (const Entry& entry : c.entries) makeEntry(scratch, entry);
    fs::create_directory(scratch.file("bin"));
    // Keeps the program's own file name, and with it any extension the host needs to run it.
    const std::string scrclear = scratch.file("bin/" + fs::path(kScrclear).filename().string());
    fs::copy_file(kScrclear, scrclear);
    std::vector<std::string> environment{"KVAT_MARK=passed"};
    // A null pointer adds no variable at all, since an empty value would be a different state from
    // an unset one.
    if (c.comspec != nullptr) environment.push_back("COMSPEC=" + expand(c.comspec, scratch));
    if (c.path != nullptr) environment.push_back("PATH=" + expand(c.path, scratch));

    RunResult result = runTool(scrclear, c.arguments, scratch.file("cwd"), environment);
    EXPECT_EQ(result.status, c.status) << c.what;
    // The fake interpreters write to their record and not to the console, so any output here would
    // come from scrclear itself, also when it finds nothing to run.
    EXPECT_EQ(result.output, "") << c.what;
    // A run of dos/shell.com must leave "dos/shell.com|/c|cls|passed|": "passed" is the value of
    // KVAT_MARK and shows that the environment reached the interpreter. When none ran there is no
    // record, and reading it is expected to give an empty string.
    EXPECT_EQ(scratch.read("record"), c.ran != nullptr ? std::string(c.ran) + "|/c|cls|passed|" : "") << c.what;
  }
}

// A command.com in the current folder runs only when no one but the caller
// and the superuser could have put it there or changed it; otherwise it is
// passed over as if absent, and PATH's runs. The cases give files to another
// user, which needs a host with owners of files and the superuser's rights.
TEST(Scrclear, PassesOverAnInterpreterSomeoneElseCouldHavePlanted) {
  {
    // The attempt is made on a throwaway file because the outcome depends on the host and on the
    // rights of the user running the tests. The block ends the probe folder before the cases
    // start.
    ScratchFolder probe;
    probe.write("file", "");
    if (!host_expectations::giveToAnotherUser(probe.file("file"))) {
      GTEST_SKIP() << "files cannot be given to another user here";
    }
  }
  struct PlantedCase {
    const char* what;
    std::function<void(const ScratchFolder&)> prepare;  // on cwd/command.com and cwd
    // Also decides the expected code: 4 for p1/command.com, 3 for the one in cwd.
    const char* ran;
  };
  // Mode 1777, as shared temporary folders have: anyone may add files, but a file can be removed
  // or renamed only by its owner, the folder's owner or the superuser.
  constexpr fs::perms kSticky = fs::perms::all | fs::perms::sticky_bit;
  // ASSERT_TRUE returns from this lambda alone. A failure marks the test as failed, but the case
  // still runs on.
  auto giveAway = [](const ScratchFolder& scratch, const char* name) {
    ASSERT_TRUE(host_expectations::giveToAnotherUser(scratch.file(name))) << name;
  };
  const PlantedCase cases[] = {
      {"the caller's own, in a folder no one else may write", [](const ScratchFolder&) {}, "cwd/command.com"},
      {"the caller's own, in a sticky folder",
       [&](const ScratchFolder& s) { fs::permissions(s.file("cwd"), kSticky); }, "cwd/command.com"},
      {"another user's, in a sticky folder",
       [&](const ScratchFolder& s) {
         fs::permissions(s.file("cwd"), kSticky);
         giveAway(s, "cwd/command.com");
       },
       "p1/command.com"},
      {"another user's link to the caller's program, in a sticky folder",
       [&](const ScratchFolder& s) {
         // A link cannot be created under a name that is taken, so the file made by the loop goes
         // first.
         fs::remove(s.file("cwd/command.com"));
         // The target is read from the link's folder, so it leads from cwd to p0/command.com,
         // which belongs to the caller and ends with 5. Looking at the target's owner alone would
         // accept it; the link's owner has to count as well.
         fs::create_symlink("../p0/command.com", s.file("cwd/command.com"));
         fs::permissions(s.file("cwd"), kSticky);
         giveAway(s, "cwd/command.com");
       },
       "p1/command.com"},
      {"the caller's with a second name, in a sticky folder",
       [&](const ScratchFolder& s) {
         // Gives the same file a second name in p0. In a folder open to all, the caller's
         // ownership of a file does not show who put that name there, since another user may have
         // linked an existing file into it; more than one name is therefore enough to pass it
         // over.
         fs::create_hard_link(s.file("cwd/command.com"), s.file("p0/second"));
         fs::permissions(s.file("cwd"), kSticky);
       },
       "p1/command.com"},
      {"the caller's, writable by all",
       [](const ScratchFolder& s) { fs::permissions(s.file("cwd/command.com"), fs::perms::all); }, "p1/command.com"},
      {"the caller's, in a folder all may write",
       [](const ScratchFolder& s) { fs::permissions(s.file("cwd"), fs::perms::all); }, "p1/command.com"},
      {"the caller's, in another user's folder", [&](const ScratchFolder& s) { giveAway(s, "cwd"); },
       "p1/command.com"},
  };
  for (const PlantedCase& c : cases) {
    ScratchFolder scratch;
    const std::string record = scratch.file("record");
    host_expectations::makeFakeInterpreter(scratch.file("cwd/command.com"), "cwd/command.com", record, 3);
    host_expectations::makeFakeInterpreter(scratch.file("p0/command.com"), "p0/command.com", record, 5);
    host_expectations::makeFakeInterpreter(scratch.file("p1/command.com"), "p1/command.com", record, 4);
    // Comes after the interpreters are made, because the preparations change, replace or link
    // those files. It must precede the run, which sees the folder as they leave it.
    c.prepare(scratch);
    // PATH lists p1 and not p0, so p0's interpreter can be reached through the planted link and in
    // no other way.
    RunResult result =
        runTool(kScrclear, {}, scratch.file("cwd"), {"KVAT_MARK=passed", "PATH=" + scratch.file("p1")});
    // A status of 5 would mean that the link into p0 was followed, and it matches neither expected
    // value.
    EXPECT_EQ(result.status, std::string(c.ran) == "p1/command.com" ? 4 : 3) << c.what;
    EXPECT_EQ(scratch.read("record"), std::string(c.ran) + "|/c|cls|passed|") << c.what;
  }
}

// The rule holds wherever a relative name leads, and in the current folder
// however PATH names it: another user's command.com in a sticky folder that
// all may write is passed over, the caller's own runs.
TEST(Scrclear, HoldsTheRuleWhereverARelativeNameOrAnyNameOfTheCurrentFolderLeads) {
  {
    ScratchFolder probe;
    probe.write("file", "");
    if (!host_expectations::giveToAnotherUser(probe.file("file"))) {
      GTEST_SKIP() << "files cannot be given to another user here";
    }
  }
  struct ReachCase {
    const char* what;
    const char* comspec;  // nullptr: unset; '@' stands for the scratch folder
    const char* path;     // likewise; ':' stands for the host's list separator
    // Relative to the scratch folder, not to cwd where scrclear runs: PATH's ".." leads from cwd
    // up to the scratch folder itself, hence plain "command.com" in that case.
    const char* planted;  // the other user's interpreter, in a sticky folder
  };
  const ReachCase cases[] = {
      {"PATH lists '.'", nullptr, ".:@/p1", "cwd/command.com"},
      {"PATH lists './'", nullptr, "./:@/p1", "cwd/command.com"},
      {"PATH lists '..'", nullptr, "..:@/p1", "command.com"},
      {"PATH lists a relative folder", nullptr, "sub:@/p1", "cwd/sub/command.com"},
      {"PATH lists the current folder by its absolute name", nullptr, "@/cwd:@/p1", "cwd/command.com"},
      {"PATH lists the current folder through another name", nullptr, "@/alias:@/p1", "cwd/command.com"},
      {"a relative COMSPEC", "command", "@/p1", "cwd/command.com"},
      {"a relative COMSPEC with folders", "sub/command.com", "@/p1", "cwd/sub/command.com"},
  };
  constexpr fs::perms kSticky = fs::perms::all | fs::perms::sticky_bit;
  for (const ReachCase& c : cases) {
    // Each name is tried with both owners. The run with the caller's own file proves that the
    // search does reach it, so that passing over the other user's is due to the owner and not to a
    // name that leads nowhere.
    for (bool givenAway : {true, false}) {
      ScratchFolder scratch;
      const std::string record = scratch.file("record");
      fs::create_directories(scratch.file("cwd/sub"));
      // The link's target is relative to the scratch folder. "@/alias" is thus the current folder
      // under a path that differs as text, and comparing names would not recognize it.
      fs::create_directory_symlink("cwd", scratch.file("alias"));
      host_expectations::makeFakeInterpreter(scratch.file(c.planted), c.planted, record, 3);
      host_expectations::makeFakeInterpreter(scratch.file("p1/command.com"), "p1/command.com", record, 4);
      // The folder that holds it is sticky and open to all.
      fs::permissions(fs::path(scratch.file(c.planted)).parent_path(), kSticky);
      if (givenAway) {
        // Here the assertion stands in the test's own body, so a failure ends the whole test and
        // the remaining cases do not run.
        ASSERT_TRUE(host_expectations::giveToAnotherUser(scratch.file(c.planted))) << c.what;
      }
      std::vector<std::string> environment{"KVAT_MARK=passed", "PATH=" + expand(c.path, scratch)};
      if (c.comspec != nullptr) environment.push_back("COMSPEC=" + expand(c.comspec, scratch));
      RunResult result = runTool(kScrclear, {}, scratch.file("cwd"), environment);
      // The one on PATH has code 4 and the planted one code 3, in step with the status expected
      // below.
      const std::string ran = givenAway ? "p1/command.com" : c.planted;
      EXPECT_EQ(result.status, givenAway ? 4 : 3) << c.what << (givenAway ? ", another user's" : ", the caller's");
      EXPECT_EQ(scratch.read("record"), ran + "|/c|cls|passed|") << c.what;
    }
  }
}

TEST(Scrclear, ClearsTheScreenThroughTheStandInOnPath) {
  if (kStandIn.empty()) GTEST_SKIP() << "the host has an interpreter of its own";
  ScratchFolder folder;
  std::string path = "PATH=" + folder.path().string() + ":" + fs::path(kStandIn).parent_path().string();
  RunResult result = runTool(kScrclear, {}, folder.path(), {path});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, kClearScreen);
}

TEST(Scrclear, ClearsTheScreenFromTheBuildTreeWithNothingOnPath) {
  if (kStandIn.empty()) GTEST_SKIP() << "the host has an interpreter of its own";
  ScratchFolder folder;
  RunResult result = runTool(kScrclear, {}, folder.path(), {"PATH=" + folder.path().string()});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, kClearScreen);
}

TEST(Scrclear, ClearsTheScreenThroughTheHostsOwnInterpreter) {
  if (!kStandIn.empty()) GTEST_SKIP() << "the host has no interpreter of its own";
  const char* comspec = std::getenv("COMSPEC");
  ASSERT_NE(comspec, nullptr);
  ScratchFolder folder;
  // The bytes that clear the screen are the host's own affair, so they are taken from a direct run
  // and not written down here.
  RunResult own = runTool(comspec, {"/c", "cls"}, folder.path());
  ASSERT_EQ(own.status, 0);
  // Were these arguments passed on, the interpreter would list the folder instead of clearing the
  // screen, and the output would differ from the direct run.
  RunResult result = runTool(kScrclear, {"/c", "dir"}, folder.path());
  EXPECT_EQ(result.status, own.status);
  EXPECT_EQ(result.output, own.output);
}

TEST(Scrclear, AnInterpreterEndedByASignalGives128PlusItsNumber) {
  if (!host_expectations::kSignalsEndInterpreters) GTEST_SKIP() << "no signals here";
  ScratchFolder folder;
  // The shell sends the signal to itself, $$ being its own process number. The exit 0 is reached
  // only if the signal did not end it, and would then show as a wrong status.
  folder.write("command.com", "#!/bin/sh\nkill -TERM $$\nexit 0\n");
  fs::permissions(folder.file("command.com"), kOpenToAll);
  RunResult result = runTool(kScrclear, {}, folder.path(), {"PATH=" + folder.path().string()});
  // SIGTERM is 15, which gives 143. That fits in 8 bits, so the cut that scrclear makes to its
  // result leaves it unchanged.
  EXPECT_EQ(result.status, 128 + 15);
  EXPECT_EQ(result.output, "");
}

TEST(StandInInterpreter, KnowsSlashCClsAndNothingElse) {
  if (kStandIn.empty()) GTEST_SKIP() << "the host has an interpreter of its own";
  struct Call {
    // The arguments without the program's name: {"/c", "cls"} reaches main as an argc of 3, the
    // only count it accepts.
    std::vector<std::string> arguments;
    int status;
    std::string output;
  };
  const Call calls[] = {
      {{"/c", "cls"}, 0, kClearScreen},
      {{"/C", "CLS"}, 0, kClearScreen},
      {{"/c", "dir"}, 1, ""},
      {{"/c", "cls", "/?"}, 1, ""},
      {{"/c"}, 1, ""},
      {{"cls"}, 1, ""},
      {{}, 1, ""},
  };
  ScratchFolder folder;
  for (const Call& call : calls) {
    RunResult result = runTool(kStandIn, call.arguments, folder.path());
    std::string shown = testing::PrintToString(call.arguments);
    EXPECT_EQ(result.status, call.status) << shown;
    // The refusals print their message on the standard error, so an empty output here holds only
    // as long as runTool collects the standard output alone.
    EXPECT_EQ(result.output, call.output) << shown;
  }
}

}  // namespace
