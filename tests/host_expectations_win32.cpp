#include "tests/host_expectations.h"

#include <filesystem>
#include <fstream>

namespace host_expectations {

// A file's own read-only attribute guards it here, not its folder.
const bool kFolderPermissionsGuardRemoval = false;
const bool kBareComspecTried = false;
const bool kStandInBesideProgramTried = false;
const char* const kImmutableFlagProgram = "";
const bool kSignalsEndInterpreters = false;
const char kPathListSeparator = ';';
const int kReadOnlyParameterFileStatus = 255;
const bool kLetterCaseTellsFilesApart = false;
const bool kBackslashAndColonSeparateFolders = true;
// Wine starts Linux programs too, so the Windows side must not name timeout.
const char* const kTimeLimitProgram = "";

bool makeFifo(const std::string&) { return false; }

bool hasAllRights() { return false; }

// Files carry no owner that the programs look at here.
bool giveToAnotherUser(const std::string&) { return false; }

bool readOnlyFilesRefuseWriting() { return true; }

// Scripts are no programs here: a copy of the fake interpreter program, with
// its orders in the file beside it (see fake_interpreter.cpp).
void makeFakeInterpreter(const std::string& name, const std::string& label, const std::string& record, int code) {
  namespace fs = std::filesystem;
  fs::create_directories(fs::path(name).parent_path());
  fs::copy_file(FAKE_INTERPRETER_PROGRAM, name, fs::copy_options::overwrite_existing);
  std::ofstream(name + ".fake", std::ios::binary) << record << '\n' << label << '\n' << code << '\n';
}

}  // namespace host_expectations
