#include <cstdlib>
#include <cstring>
#include <windows.h>

#include "platform/command.h"

int startInterpreter(const char* interpreter, const char* command) {
  // CreateProcess may write into the command line, so it gets a copy.
  char line[2 * kMaxInterpreterName];
  std::size_t nameLength = std::strlen(interpreter);
  std::size_t commandLength = std::strlen(command);
  if (nameLength + commandLength + 7 > sizeof line) return -1;
  char* out = line;
  *out++ = '"';
  std::memcpy(out, interpreter, nameLength);
  out += nameLength;
  std::memcpy(out, "\" /c ", 5);
  out += 5;
  std::memcpy(out, command, commandLength + 1);

  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(interpreter, line, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    return -1;
  }
  CloseHandle(process.hThread);
  DWORD code = 0;
  bool ended = WaitForSingleObject(process.hProcess, INFINITE) == WAIT_OBJECT_0 &&
               GetExitCodeProcess(process.hProcess, &code) != 0;
  CloseHandle(process.hProcess);
  return ended ? static_cast<int>(code & 0xFF) : -1;
}

const CommandSearchRules& kHostSearchRules = kDosSearchRules;

bool isExistingFile(const char* name) {
  DWORD attributes = GetFileAttributesA(name);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Files here carry no owner and mode bits of that kind: nothing is held
// against an interpreter, as on DOS.
bool placementFacts(const char*, PlacementFacts& facts) {
  facts.known = false;
  return true;
}

// COMSPEC names the host's own interpreter.
const char* standInInterpreter() { return nullptr; }

const char* const* processEnvironment() { return _environ; }
