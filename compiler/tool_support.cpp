/*
 * Handles the name a run is given: keeps its typed spelling for file lookup, upper-cases it, tests
 * whether it is already taken and shortens it for display; endRun settles the exit status.
 */
#include "compiler/tool_support.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "compiler/name_buffer.h"
#include "platform/console.h"
#include "platform/dos_name.h"

namespace {

constexpr std::size_t kShownNameLength = 100;

}  // namespace

// The setting is cleared in the destructor body, before spelling_ and its bytes are destroyed.
TypedNameInUse::~TypedNameInUse() { setTypedName(nullptr); }

bool TypedNameInUse::take(const char* argument) {
  std::size_t length = std::strlen(argument);
  if (!spelling_.reserve(length)) return false;
  std::memcpy(spelling_.data(), argument, length + 1);
  setTypedName(spelling_.data());
  return true;
}

void upperCaseName(char* name) {
  for (; *name != '\0'; ++name) {
    if (*name >= 'a' && *name <= 'z') *name = static_cast<char>(*name - 'a' + 'A');
  }
}

bool nameTaken(const char* name) {
  NameBuffer resolved;
  if (!resolved.reserve(std::strlen(name))) return true;
  resolveDosName(name, resolved.data());
  std::error_code error;
  std::filesystem::file_status status = std::filesystem::symlink_status(resolved.data(), error);
  // An absent name may set the error too, so only other failures count as taken here.
  if (error && status.type() != std::filesystem::file_type::not_found) return true;
  return std::filesystem::exists(status);
}

const char* shownName(const char* name) {
  std::size_t length = std::strlen(name);
  return length > kShownNameLength ? name + length - kShownNameLength : name;
}

int endRun(int status) { return consoleFlush() ? status : 1; }
