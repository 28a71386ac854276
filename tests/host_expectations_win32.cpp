#include "tests/host_expectations.h"

namespace host_expectations {

// A file's own read-only attribute guards it here, not its folder.
const bool kFolderPermissionsGuardRemoval = false;
const bool kBareComspecTried = false;
const bool kScriptsArePrograms = false;

bool hasAllRights() { return false; }

}  // namespace host_expectations
