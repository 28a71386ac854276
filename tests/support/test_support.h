// Helpers shared by the unit and end-to-end tests: scratch folders, file
// bytes, reference files built from records, and runs of the built programs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace test_support {

// A fresh empty folder under the system's temporary folder, removed with
// everything in it at the end of its scope.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The full name of `name` inside the folder, as a string.
  std::string file(const std::string& name) const;
  // Writes `bytes` as the file `name` (folders above it are made).
  void write(const std::string& name, const std::string& bytes) const;
  // The bytes of the file `name`; empty when it does not exist.
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
  // The names of the entries directly in the folder.
  std::set<std::string> entries() const;

 private:
  std::filesystem::path path_;
};

// Takes from everyone the right to make or remove entries in `folder` (the
// folder that takes no new file: it may still be read and entered, by
// others too) while it lives, and gives the folder its former rights back
// at the end of its scope, also when an assertion ends the test early.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(std::filesystem::path folder);
  ~ReadOnlyFolder();
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

 private:
  std::filesystem::path folder_;
  std::filesystem::perms before_;
};

// The first of `path` and the folders above it that users other than their
// owners may not enter (no search permission for others), nearest first;
// empty when they may enter them all.
std::filesystem::path firstFolderClosedToOthers(const std::filesystem::path& path);

// Why users other than this process's could not make folders in the
// temporary folder that the programs use on POSIX hosts (TMPDIR where it is
// a full name, else /tmp): a folder on its way closed to them, or no right
// to write in it; empty when they can.
std::string whyOthersCannotUseTheTemporaryFolder();

// A copy of a program that every user may start, for runs as another user:
// the build may lie in a folder closed to them (a checkout in a private
// folder). The copy stands in a scratch folder of its own under the system's
// temporary folder, open to all, and goes with it at the end of its scope.
class SharedProgram {
 public:
  explicit SharedProgram(const std::string& program);

  // The copy's full name.
  std::string path() const;
  // Why a user other than this process's could not start the copy (a folder
  // on its way closed to others, or a copy that failed); empty when any
  // user can.
  const std::string& obstacle() const { return obstacle_; }

 private:
  ScratchFolder folder_;
  std::string name_;
  std::string obstacle_;
};

// One reference record: text number and the three limits.
struct Record {
  std::int16_t textNumber;
  std::int16_t maxChars;
  std::int16_t maxLineLength;
  std::int16_t maxLines;
};

// The bytes of a reference file whose record k is records[k].
std::string referenceFile(const std::vector<Record>& records);

// The bytes of a reference file that requires exactly the given texts: each
// record stands at the position of its text number, the others are zero.
std::string referenceFor(const std::vector<Record>& required);

// The example of two texts, 1 and 3: the source, the reference file that
// requires both, and the compiled file they make.
inline const std::string kExampleSource =
    "any comment\n[0001:010:005:002]\nHello\nWorld[End]\n\n[0003:003:003:002]\nBye\n[End]\n";
inline const std::string kExampleReference = referenceFor({{1, 10, 5, 2}, {3, 3, 3, 2}});
inline const std::string kExampleCompiled("\x12\0Hello\nWorld\0\0Bye\n\0", 20);

// Console text as it reaches the output: every LF as CR LF.
std::string console(const std::string& text);

// Console text as a tool writes its messages: the LF that leads each line
// ends it instead, and no empty line is left.
std::string toolLines(const std::string& text);

// The banner of kvat as its console text holds it (LF line ends, before
// console()) and as the error log holds it.
inline const std::string kConsoleBanner = "\nbrenk - Quastell Tarnwolde    Vellicor Compiler   Version 1.03\n";
inline const std::string kLogBanner = "\r\nbrenk - Quastell Tarnwolde    Vellicor Compiler   Version 1.03\r\n";

// Joins lines, ending each with `lineEnd`.
std::string lines(std::initializer_list<std::string> texts, const std::string& lineEnd = "\n");

// What a run of a program left: its exit status, its standard output and
// its standard error (without what a coverage build's runtime adds to it when
// the program's profile cannot be written).
struct RunResult {
  int status;
  std::string output;
  std::string errors;
};

// Runs the program `program` with `arguments` in `folder`, with this
// process's environment or, when `environment` is not empty, with exactly
// those "NAME=value" entries.
RunResult runTool(const std::string& program, const std::vector<std::string>& arguments,
                  const std::filesystem::path& folder, const std::vector<std::string>& environment = {});

// The fault runner's exit status when it could not set up the fault or
// start the program.
inline constexpr int kFaultNotSetUp = 125;

// A standard output that takes nothing, as the fault runner's options.
struct OutputFault {
  const char* name;
  std::vector<std::string> options;
};

// Every such output: a full device, a closed stream (also with the standard
// input closed, so that the first file the program opens takes the number 0
// and the next 1), a pipe whose reader has gone.
inline const std::vector<OutputFault> kOutputFaults = {
    {"Full", {"--stdout", "/dev/full"}},
    {"Closed", {"--close-stdout"}},
    {"ClosedWithoutInput", {"--close-stdin", "--close-stdout"}},
    {"PipeWithoutReader", {"--broken-pipe"}},
};

// Runs `program` with `arguments` in `folder` through the fault runner
// `runner`, which first sets up the fault its options `fault` name, with the
// environment as runTool takes it. A run whose fault could not be set up
// fails the test then, with what the runner said went wrong.
RunResult runUnderFault(const std::string& runner, const ScratchFolder& folder, const std::vector<std::string>& fault,
                        const std::string& program, const std::vector<std::string>& arguments,
                        const std::vector<std::string>& environment = {});

}  // namespace test_support
