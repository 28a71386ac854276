#include "cli/tool_support.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "cli/message.h"
#include "platform/allocation.h"
#include "platform/console.h"
#include "platform/dos_name.h"
#include "platform/name_buffer.h"
#include "platform/path_name.h"
#include "platform/signals.h"
#include "platform/temporary_marks.h"

namespace {

constexpr std::size_t kShownNameLength = 100;

}  // namespace

TypedNameInUse::~TypedNameInUse() { setTypedName(nullptr); }

bool TypedNameInUse::take(const char* argument) {
  std::size_t length = std::strlen(argument);
  if (!spelling_.reserve(length)) return false;
  std::memcpy(spelling_.data(), argument, length + 1);
  setTypedName(spelling_.data());
  return true;
}

void RunName::take(char* argument) {
  typedKept_ = typed_.take(argument);
  upperCaseName(argument);
  name_ = argument;
}

bool RunName::accept(const NameRules& rules) const {
  std::size_t length = std::strlen(name_);
  // The derived names replace the last three characters: of the file's own
  // name, never of a folder above it.
  if (length - fileNameStart(name_) < 3) {
    printMessage("\n FATAL Error: %s %s too short (3 characters at least)", {rules.kind, name_});
    return false;
  }
  if (rules.refuseCompiledFileName && name_[length - 3] == 'C') {
    printMessage(rules.compiledFileMessage, {name_});
    return false;
  }
  if (rules.ownOutputEnd != nullptr && std::strcmp(name_ + length - 3, rules.ownOutputEnd) == 0) {
    printMessage("\n FATAL Error: %s would be overwritten by its own output", {name_});
    return false;
  }
  if (!typedKept_) {
    printMessage(kNotEnoughMemory, {});
    return false;
  }
  return true;
}

void* allocateForRun(std::size_t count, std::size_t size) {
  void* block = allocateZeroed(count, size);
  if (block == nullptr) printMessage(kNotEnoughMemory, {});
  return block;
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
  if (error && status.type() != std::filesystem::file_type::not_found) return true;
  return std::filesystem::exists(status);
}

const char* shownName(const char* name) {
  std::size_t length = std::strlen(name);
  return length > kShownNameLength ? name + length - kShownNameLength : name;
}

int endRun(int status) {
  finishMessageLines();
  return consoleFlush() ? status : 1;
}

ToolStart startTool(int argc, char** argv, const ProgramAbout& program, std::span<ToolOption> options) {
  consoleClaimStandardStreams();
  ignoreWriteSignals();
  ToolStart start{parseToolCommandLine(argc, argv, program, options), std::nullopt};
  if (start.commandLine.outcome == CommandLineOutcome::answered) start.finished = endRun(0);
  if (start.commandLine.outcome == CommandLineOutcome::refused ||
      start.commandLine.outcome == CommandLineOutcome::unanswered) {
    start.finished = endRun(1);
  }
  return start;
}

namespace {

// False until the run has returned, in whatever way.
bool runReturned = false;

// A library that ends the process itself (libgettextpo when its memory runs
// out, after its own message) leaves no temporary behind and loses no
// message of the run told before. A run that returned has ended its own way.
void endLeftToALibrary() {
  if (runReturned) return;
  removeMarkedTemporaries();
  finishMessageLines();
  consoleFlush();
}

}  // namespace

int runWithinMemory(ProgramRun run, int argc, char** argv) {
  std::atexit(endLeftToALibrary);
  int status = 1;
  try {
    status = run(argc, argv);
  } catch (const std::bad_alloc&) {
    // Whatever was being written is abandoned: no temporary stays behind.
    removeMarkedTemporaries();
    printMessage(kNotEnoughMemory, {});
    status = endRun(1);
  }
  runReturned = true;
  return status;
}
