/*
 * Gives the POSIX answers to the questions the end-to-end tests ask about their host. The
 * constants are plain choices, while the answers about rights follow the effective user: root may
 * remove and write regardless of permissions. The helpers make FIFOs, change owners and write fake
 * interpreters.
 */
#include "tests/host_expectations.h"

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace host_expectations {

const bool kFolderPermissionsGuardRemoval = true;
const bool kBareComspecTried = true;
const bool kStandInBesideProgramTried = true;
const char* const kImmutableFlagProgram = "/usr/bin/chattr";
const bool kSignalsEndInterpreters = true;
const char kPathListSeparator = ':';
const int kReadOnlyParameterFileStatus = 0;
const bool kLetterCaseTellsFilesApart = true;
const bool kBackslashAndColonSeparateFolders = false;
const char* const kTimeLimitProgram = "/usr/bin/timeout";

bool makeFifo(const std::string& name) { return ::mkfifo(name.c_str(), 0600) == 0; }

bool hasAllRights() { return ::geteuid() == 0; }

bool giveToAnotherUser(const std::string& name) {
  constexpr uid_t kOtherUser = 65533;
  // Without root the call is not tried. lchown changes a link itself, not its target.
  return hasAllRights() && ::lchown(name.c_str(), kOtherUser, kOtherUser) == 0;
}

bool readOnlyFilesRefuseWriting() { return !hasAllRights(); }

// A shell script does it here.
void makeFakeInterpreter(const std::string& name, const std::string& label, const std::string& record, int code) {
  namespace fs = std::filesystem;
  fs::create_directories(fs::path(name).parent_path());
  // The label and record stand in single quotes, so neither may contain one. The temporary stream
  // closes before the permissions are set.
  std::ofstream(name, std::ios::binary) << "#!/bin/sh\nprintf '%s|' '" << label << "' \"$@\" \"$KVAT_MARK\" >> '" << record
                                        << "'\nexit " << code << "\n";
  fs::permissions(name, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
}

}  // namespace host_expectations
