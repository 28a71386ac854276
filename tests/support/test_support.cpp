/*
 * Gives tests their folders, their file bytes and their runs of programs. The folder classes do
 * their work in constructors and undo it in destructors, so a test cleans up however its scope
 * ends. Each run goes through runTool, which has runProgram send both output streams to temporary
 * files and reads them once the program has ended; runUnderFault only puts a runner and its
 * options in front. The byte and text builders are plain functions without shared state.
 */
#include "tests/support/test_support.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <utility>

#include <gtest/gtest.h>

#include "tests/support/process.h"

namespace test_support {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() {
  static std::atomic<unsigned> counter{0};
  std::random_device entropy;
  for (;;) {
    std::ostringstream name;
    name << "kvat-test-" << entropy() << '-' << counter++;
    path_ = fs::temp_directory_path() / name.str();
    std::error_code error;
    // create_directory returns false for a folder that already exists, so leaving the loop means
    // this object made the folder and owns it alone. Another try gets a new name, since the
    // counter has moved on.
    if (fs::create_directory(path_, error)) break;
  }
}

ScratchFolder::~ScratchFolder() {
  // Errors go into `error` and are dropped, because a filesystem exception must not leave a
  // destructor.
  std::error_code error;
  // Tests take rights away, from the folder itself too; give them back so
  // that everything can go (for the superuser they never bind).
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
  for (auto it = fs::recursive_directory_iterator(path_, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    // This has to come before increment(), which steps down into the folder the iterator stands
    // on: one without read and search rights could not be listed.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
  }
  fs::remove_all(path_, error);
}

// `before_` is read from `folder_`, as the parameter has been moved from by then; this relies on
// `folder_` being declared first in the class.
ReadOnlyFolder::ReadOnlyFolder(fs::path folder)
    : folder_(std::move(folder)), before_(fs::status(folder_).permissions()) {
  std::error_code error;
  // Without perm_options the given rights replace the old ones, so the folder ends as 0555
  // whatever it had: 0720 loses both write rights, and others gain reading and entering.
  fs::permissions(folder_,
                  fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec,
                  error);
  if (error) ADD_FAILURE() << "could not take the right to make files from " << folder_ << ": " << error.message();
}

ReadOnlyFolder::~ReadOnlyFolder() {
  std::error_code error;
  fs::permissions(folder_, before_, error);
  // ADD_FAILURE marks the test as failed and goes on; gtest's fatal assertions cannot be used in a
  // constructor or destructor.
  if (error) ADD_FAILURE() << "could not give " << folder_ << " its rights back: " << error.message();
}

// `name` must be relative: operator/ lets an absolute name replace the folder.
std::string ScratchFolder::file(const std::string& name) const { return (path_ / name).string(); }

void ScratchFolder::write(const std::string& name, const std::string& bytes) const {
  fs::path target = path_ / name;
  fs::create_directories(target.parent_path());
  // Binary mode keeps line ends as given on hosts that would translate them. The stream closes on
  // return, so a program started afterwards finds the bytes in the file.
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ScratchFolder::read(const std::string& name) const {
  // A file that cannot be opened yields no characters, so a missing file and an empty one look
  // alike here; exists() tells them apart.
  std::ifstream in(path_ / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool ScratchFolder::exists(const std::string& name) const { return fs::exists(path_ / name); }

std::set<std::string> ScratchFolder::entries() const {
  std::set<std::string> names;
  // Subfolders count as entries but are not entered: after write("a/b", ...) the set holds "a".
  for (const auto& entry : fs::directory_iterator(path_)) names.insert(entry.path().filename().string());
  return names;
}

fs::path firstFolderClosedToOthers(const fs::path& path) {
  // An absolute path without "." and ".." lets parent_path() climb one real step at a time.
  fs::path folder = fs::absolute(path).lexically_normal();
  for (;;) {
    std::error_code error;
    fs::perms permissions = fs::status(folder, error).permissions();
    // A folder whose status cannot be read counts as closed. For /tmp/x/y with y 0755 and x 0700,
    // y passes and /tmp/x is returned.
    if (error || (permissions & fs::perms::others_exec) == fs::perms::none) return folder;
    // The root is its own parent, which ends the climb with nothing found.
    if (folder == folder.parent_path()) return {};
    folder = folder.parent_path();
  }
}

std::string whyOthersCannotUseTheTemporaryFolder() {
  const char* variable = std::getenv("TMPDIR");
  // An unset, empty or relative TMPDIR falls back to /tmp.
  fs::path temporary = variable != nullptr && *variable == '/' ? variable : "/tmp";
  // Making a folder takes the search right on the whole way down, but the write right only on the
  // last folder.
  if (!firstFolderClosedToOthers(temporary).empty() ||
      (fs::status(temporary).permissions() & fs::perms::others_write) == fs::perms::none) {
    return "other users may not make folders in the temporary folder " + temporary.string();
  }
  return "";
}

namespace {

// rwxr-xr-x
constexpr fs::perms kOpenToAll = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec;

}  // namespace

// `folder_` is declared before `name_`, so both exist when the body first calls path(). Failures
// are kept in `obstacle_` instead of thrown, so a caller has to look at obstacle() before relying
// on the copy.
SharedProgram::SharedProgram(const std::string& program) : name_(fs::path(program).filename().string()) {
  std::error_code error;
  fs::copy_file(program, path(), error);
  // Each step runs only if the one before it worked, so `error` keeps the first failure.
  if (!error) fs::permissions(path(), kOpenToAll, error);
  if (!error) fs::permissions(folder_.path(), kOpenToAll, error);
  if (error) {
    obstacle_ = "cannot copy " + program + " to " + path() + ": " + error.message();
    return;
  }
  // The scratch folder itself was just opened, so a folder found here normally lies above it,
  // where this class changes no rights.
  fs::path closed = firstFolderClosedToOthers(folder_.path());
  if (!closed.empty()) {
    obstacle_ = "other users cannot reach the temporary folder: they may not enter " + closed.string();
  }
}

std::string SharedProgram::path() const { return folder_.file(name_); }

namespace {

// Low byte first, whatever the host's byte order: 18 gives 12 00. The unsigned copy keeps the
// shift from dragging in sign bits, so -2 gives FE FF.
void appendWord(std::string& bytes, std::int16_t value) {
  auto bits = static_cast<std::uint16_t>(value);
  bytes.push_back(static_cast<char>(bits & 0xFF));
  bytes.push_back(static_cast<char>(bits >> 8));
}

}  // namespace

// A word with the number of records comes first, then four words for each, so n records take 2 +
// 8n bytes. The count has to fit its 16-bit word.
std::string referenceFile(const std::vector<Record>& records) {
  std::string bytes;
  appendWord(bytes, static_cast<std::int16_t>(records.size()));
  for (const Record& record : records) {
    appendWord(bytes, record.textNumber);
    appendWord(bytes, record.maxChars);
    appendWord(bytes, record.maxLineLength);
    appendWord(bytes, record.maxLines);
  }
  return bytes;
}

// Text numbers serve as indexes and must not be negative. For texts 1 and 3 the list grows to 2
// and then 4 records, with 0 and 2 left zero, which makes 34 bytes. When a number comes twice, the
// later record wins.
std::string referenceFor(const std::vector<Record>& required) {
  std::vector<Record> records;
  for (const Record& record : required) {
    auto position = static_cast<std::size_t>(record.textNumber);
    if (records.size() <= position) records.resize(position + 1, Record{0, 0, 0, 0});
    records[position] = record;
  }
  return referenceFile(records);
}

std::string toolLines(const std::string& text) {
  std::string out;
  std::size_t start = 0;
  // The last piece needs no LF of its own: `end` becomes the text's size and `start` one more,
  // which ends the loop. "\nHello\n\nWorld" gives "Hello\nWorld\n".
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) out.append(text, start, end - start).push_back('\n');
    start = end + 1;
  }
  return out;
}

std::string console(const std::string& text) {
  std::string out;
  for (char c : text) {
    // A CR already there is not noticed: "\r\n" would become "\r\r\n", so `text` should have bare
    // LFs.
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string lines(std::initializer_list<std::string> texts, const std::string& lineEnd) {
  std::string joined;
  for (const std::string& text : texts) joined += text + lineEnd;
  return joined;
}

namespace {

// A file name for one run's captured stream, unique in this process and
// among processes.
fs::path captureFile(const char* stream) {
  // Only a name is made here; the file appears when runProgram opens it for the child.
  static std::atomic<unsigned> counter{0};
  return fs::temp_directory_path() / ("kvat-test-" + std::string(stream) + "-" + std::to_string(counter++) + "-" +
                                      std::to_string(std::random_device{}()));
}

// The bytes of `file`, which is then removed.
std::string takeCapture(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Windows does not remove a file that is still open.
  in.close();
  std::error_code error;
  fs::remove(file, error);
  return bytes;
}

// Drops what a coverage build's runtime adds to a program's standard error
// when it cannot write the program's profile at exit (a run as another user,
// under a file size limit): each complaint from its prefix to its line feed,
// wherever it begins. No program of ours writes these words.
std::string withoutProfilerComplaints(std::string errors) {
  for (const char* prefix : {"libgcov profiling error:", "profiling:"}) {
    // The search resumes at `at`, since erasing moves the following text there. "abcprofiling:
    // x\ndef" becomes "abcdef"; a complaint without a line feed goes up to the end.
    for (std::size_t at = errors.find(prefix); at != std::string::npos; at = errors.find(prefix, at)) {
      std::size_t end = errors.find('\n', at);
      errors.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    }
  }
  return errors;
}

}  // namespace

RunResult runTool(const std::string& program, const std::vector<std::string>& arguments, const fs::path& folder,
                  const std::vector<std::string>& environment) {
  // The captures stay out of `folder`, so a test that lists it sees no files of the harness.
  fs::path outputFile = captureFile("output");
  fs::path errorFile = captureFile("errors");
  // The arrays hold pointers into the callers' strings, which must stay unchanged until runProgram
  // returns.
  std::vector<const char*> argv{program.c_str()};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  std::vector<const char*> envp;
  for (const std::string& entry : environment) envp.push_back(entry.c_str());
  envp.push_back(nullptr);
  std::string folderName = folder.string();
  std::string outputName = outputFile.string();
  std::string errorName = errorFile.string();
  // An empty list means inheriting, so a run with no variables at all cannot be asked for.
  int status = runProgram(argv.data(), environment.empty() ? nullptr : envp.data(), folderName.c_str(),
                          outputName.c_str(), errorName.c_str());
  std::string output = takeCapture(outputFile);
  return {status, output, withoutProfilerComplaints(takeCapture(errorFile))};
}

RunResult runUnderFault(const std::string& runner, const ScratchFolder& folder, const std::vector<std::string>& fault,
                        const std::string& program, const std::vector<std::string>& arguments,
                        const std::vector<std::string>& environment) {
  // The runner's command line becomes its fault options, "--", the program and the program's
  // arguments, such as: --stdout /dev/full -- kvat game.txt.
  std::vector<std::string> all = fault;
  all.push_back("--");
  all.push_back(program);
  all.insert(all.end(), arguments.begin(), arguments.end());
  RunResult run = runTool(runner, all, folder.path(), environment);
  // Else the test would only see a status and messages no program of ours
  // gives, and not why.
  if (run.status == kFaultNotSetUp) {
    ADD_FAILURE() << "the fault runner could not set up the run of " << program << " (status " << kFaultNotSetUp
                  << "): " << (run.errors.empty() ? "it said nothing" : run.errors);
  }
  return run;
}

}  // namespace test_support
