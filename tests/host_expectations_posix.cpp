#include "tests/host_expectations.h"

#include <unistd.h>

namespace host_expectations {

const bool kFolderPermissionsGuardRemoval = true;
const bool kBareComspecTried = true;
const bool kScriptsArePrograms = true;

bool hasAllRights() { return ::geteuid() == 0; }

}  // namespace host_expectations
