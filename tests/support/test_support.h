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

// Runs `program` with `arguments` in `folder` through the fault runner
// `runner`, which first sets up the fault its options `fault` name.
RunResult runUnderFault(const std::string& runner, const ScratchFolder& folder, const std::vector<std::string>& fault,
                        const std::string& program, const std::vector<std::string>& arguments);

}  // namespace test_support
